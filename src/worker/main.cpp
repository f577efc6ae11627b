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
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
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

// Replies and what G'MIC prints share standard output, so the program reads
// a run's messages in the order they came, all of them before the run's
// answer. G'MIC's messages to standard error join them; a reply is told
// apart by its mark.
void reply(const std::string &line)
{
    std::fputc(worker::ReplyMark, stdout);
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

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
    ::dup2(STDOUT_FILENO, STDERR_FILENO);

    gmic interpreter; // loads the command library once
    reply(std::string(worker::Ready) + ' ' + std::to_string(worker::ProtocolVersion) + ' ' +
          std::to_string(gmic_version));

    Inbox inbox;
    std::thread reader(readRequests, std::ref(inbox));
    while (const std::optional<Request> request = inbox.take()) {
        if (request->aborted) {
            inbox.finish();
            reply(std::string(worker::Done) + ' ' + request->id + ' ' + worker::Aborted);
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
        reply(std::string(worker::Done) + ' ' + request->id + ' ' + outcome);
    }
    reader.join();
    return 0;
}
