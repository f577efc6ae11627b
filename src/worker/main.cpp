// The G'MIC interpreter kept loaded for the preview and the batch. Loading
// the tool and its command library costs a few tenths of a second, far more
// than the effect on a pane-size picture or a small photo; this program pays
// it once and then runs one command line after another, as the command-line
// tool would run it.
//
// It links the G'MIC library and nothing of the program's, so that
// library's licence terms stay with this executable.

#include "protocol.h"
#include "requestreader.h"

#include <gmic.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

namespace {

struct Request
{
    std::string id;
    std::vector<std::string> arguments;
    bool aborted = false; // given up while it waited: answered without running
};

// Requests read from the program, and the abort flag of the one running.
class Inbox
{
public:
    void push(Request request)
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(std::move(request));
        m_changed.notify_one();
    }

    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_changed.notify_one();
    }

    // The next request, made the running one with its flag down; nothing
    // once the program has gone.
    std::optional<Request> take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_closed || !m_requests.empty(); });
        if (m_requests.empty())
            return std::nullopt;
        Request request = std::move(m_requests.front());
        m_requests.pop_front();
        m_running = request.id;
        std::atomic_ref(m_abort).store(false);
        return request;
    }

    void finish()
    {
        const std::lock_guard lock(m_mutex);
        m_running.clear();
    }

    // Raises the flag only for the run it names, so a late abort never
    // ends the next one. A request still waiting is marked instead, so it
    // is answered in its turn without running.
    void abort(const std::string &id)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_running.empty() && m_running == id) {
            std::atomic_ref(m_abort).store(true);
            return;
        }
        const auto waiting = std::find_if(m_requests.begin(), m_requests.end(),
                                          [&id](const Request &r) { return r.id == id; });
        if (waiting != m_requests.end())
            waiting->aborted = true;
    }

    // The interpreter polls this between steps and inside long loops.
    bool *abortFlag() { return &m_abort; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Request> m_requests;
    std::string m_running;
    bool m_abort = false;
    bool m_closed = false;
};

// The only writer of the program's channel, the worker's standard output as
// it was at start. G'MIC and the libraries it loads pictures with print to
// standard output and standard error, and a picture's own bytes (a colour
// profile's name in a decoder's warning) can be in what they print; so both
// now lead into a pipe of the worker's own, and what comes out of it is
// sent on as "message" lines, never at the start of one. Every line on the
// channel is one this class wrote whole.
class Channel
{
public:
    Channel()
    {
        m_program = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
        int printed[2];
        if (m_program < 0 || ::pipe2(printed, O_CLOEXEC) != 0)
            std::exit(1); // gone before "ready": the program uses the command-line tool
        ::dup2(printed[1], STDOUT_FILENO);
        ::dup2(printed[1], STDERR_FILENO);
        ::close(printed[1]);
        m_printed = printed[0];
        ::fcntl(m_printed, F_SETFL, O_NONBLOCK);
        m_relay = std::thread(&Channel::relay, this);
    }

    Channel(const Channel &) = delete;
    Channel &operator=(const Channel &) = delete;

    // What was printed but not yet sent goes first, so a run's messages
    // all come before its answer.
    void reply(const std::string &line)
    {
        // Not fflush(nullptr): that waits for standard input's lock, which
        // the reading thread holds while it waits for the program.
        std::fflush(stdout);
        std::fflush(stderr);
        const std::lock_guard lock(m_mutex);
        std::string bytes;
        relayPrinted(bytes);
        if (!m_partial.empty())
            frameMessage(bytes, std::exchange(m_partial, {}));
        frame(bytes, line);
        send(bytes);
    }

    // Once the last reply is out. The relay is not waited for: a program
    // G'MIC started may still hold the pipe open.
    [[noreturn]] static void end() { std::_Exit(0); }

private:
    void relay()
    {
        pollfd printed{m_printed, POLLIN, 0};
        for (;;) {
            if (::poll(&printed, 1, -1) < 0 && errno != EINTR)
                return;
            const std::lock_guard lock(m_mutex);
            std::string bytes;
            const bool open = relayPrinted(bytes);
            send(bytes);
            if (!open)
                return;
        }
    }

    // Frames the whole lines printed so far, and a line too long to wait
    // for in pieces, into `bytes`, to go to the program in one write (one
    // wake-up of its reader for all of them); false once nothing more can
    // be printed. The caller holds the lock: reads and sends go in the
    // order the bytes came.
    bool relayPrinted(std::string &bytes)
    {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(m_printed, buffer, sizeof buffer);
            if (got == 0)
                return false;
            if (got < 0)
                return errno == EAGAIN || errno == EINTR;
            m_partial.append(buffer, size_t(got));
            size_t from = 0;
            for (size_t end = m_partial.find('\n'); end != std::string::npos;
                 end = m_partial.find('\n', from)) {
                frameMessage(bytes, std::string_view(m_partial).substr(from, end - from));
                from = end + 1;
            }
            m_partial.erase(0, from);
            constexpr size_t Piece = worker::MaximumLine / 2;
            while (m_partial.size() > Piece) {
                frameMessage(bytes, std::string_view(m_partial).substr(0, Piece));
                m_partial.erase(0, Piece);
            }
            // A flood goes on as it comes, not gathered without bound.
            if (bytes.size() >= size_t(worker::MaximumLine)) {
                send(bytes);
                bytes.clear();
            }
        }
    }

    static void frameMessage(std::string &bytes, std::string_view text)
    {
        bytes += worker::ReplyMark;
        bytes += worker::Message;
        bytes += ' ';
        bytes += text;
        bytes += '\n';
    }

    static void frame(std::string &bytes, std::string_view line)
    {
        bytes += worker::ReplyMark;
        bytes += line;
        bytes += '\n';
    }

    void send(const std::string &bytes)
    {
        for (size_t sent = 0; sent < bytes.size();) {
            const ssize_t wrote = ::write(m_program, bytes.data() + sent, bytes.size() - sent);
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote <= 0)
                std::_Exit(1); // the program has gone
            sent += size_t(wrote);
        }
    }

    std::mutex m_mutex;    // one reader of the pipe and one writer of the channel at a time
    int m_program = -1;    // the channel
    int m_printed = -1;    // the pipe's end this reads
    std::string m_partial; // printed after the last line break
    std::thread m_relay;
};

// One line of text with its line breaks folded, short enough for a reply.
std::string oneLine(const char *text)
{
    std::string line(text ? text : "");
    if (line.size() > size_t(worker::MaximumLine / 2))
        line.resize(size_t(worker::MaximumLine / 2));
    for (char &c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    return line;
}

// The command line the tool builds from its arguments: each argument as it
// is, one holding a blank in double quotes.
std::string commandLine(const std::vector<std::string> &arguments)
{
    std::string line;
    for (const std::string &argument : arguments) {
        if (!line.empty())
            line += ' ';
        if (argument.find(' ') != std::string::npos)
            line += '"' + argument + '"';
        else
            line += argument;
    }
    return line;
}

void readRequests(Inbox &inbox)
{
    worker::readRequests(
        std::cin,
        [&inbox](worker::RunRequest request) {
            inbox.push({std::move(request.id), std::move(request.arguments)});
        },
        [&inbox](const std::string &id) { inbox.abort(id); });
    inbox.close();
}

} // namespace

int main()
{
    Channel channel;
    gmic interpreter; // loads the command library once
    channel.reply(std::string(worker::Ready) + ' ' + std::to_string(worker::ProtocolVersion) + ' ' +
                  std::to_string(gmic_version));

    Inbox inbox;
    std::thread reader(readRequests, std::ref(inbox));
    while (const std::optional<Request> request = inbox.take()) {
        if (request->aborted) {
            inbox.finish();
            channel.reply(std::string(worker::Done) + ' ' + request->id + ' ' + worker::Aborted);
            continue;
        }
        std::string outcome = worker::Ok;
        // What the command-line tool tells of a run, for the log.
        interpreter.verbosity = 1;
        try {
            gmic_list<float> images;
            gmic_list<char> names;
            interpreter.run(commandLine(request->arguments).c_str(), images, names, nullptr,
                            inbox.abortFlag());
        } catch (const gmic_exception &error) {
            outcome = std::string(worker::Failed) + ' ' + oneLine(error.what());
        }
        if (std::atomic_ref(*inbox.abortFlag()).load())
            outcome = worker::Aborted;
        inbox.finish();
        // The run's pictures are gone; hand their memory back, so a worker
        // that converted a few large photos does not hold it for the rest
        // of a long batch.
        ::malloc_trim(0);
        channel.reply(std::string(worker::Done) + ' ' + request->id + ' ' + outcome);
    }
    reader.join();
    Channel::end();
}
