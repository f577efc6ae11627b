#include "sessionbus.h"

#include <QList>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char AddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";

struct UnixSocket
{
    QByteArray path;
    bool abstract = false;
};

// The socket of one entry of a bus address ("unix:path=/run/user/1000/bus",
// values percent-escaped); none for the other kinds.
std::optional<UnixSocket> unixSocketOf(const QByteArray &entry)
{
    if (!entry.startsWith("unix:"))
        return std::nullopt;
    for (const QByteArray &pair : entry.mid(5).split(',')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = pair.left(equals);
        const QByteArray value = QByteArray::fromPercentEncoding(pair.mid(equals + 1));
        if (key == "path")
            return UnixSocket{value, false};
        if (key == "abstract")
            return UnixSocket{value, true};
        if (key == "runtime" && value == "yes") {
            const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
            if (folder.isEmpty())
                return std::nullopt;
            return UnixSocket{folder + "/bus", false};
        }
    }
    return std::nullopt;
}

enum class Greeting
{
    Answered,
    Silent,
    Unreachable,
};

// Waits for `events` on `fd` until `end`; whether they came.
bool waitFor(int fd, short events, Clock::time_point end)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, int(std::max<qint64>(0, left.count())));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

Greeting greet(const UnixSocket &socket, Clock::time_point end)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte and has no end mark.
    const std::size_t start = socket.abstract ? 1 : 0;
    const std::size_t size = std::size_t(socket.path.size());
    if (start + size + 1 > sizeof address.sun_path)
        return Greeting::Unreachable;
    std::memcpy(address.sun_path + start, socket.path.constData(), size);
    const auto length =
        socklen_t(offsetof(sockaddr_un, sun_path) + start + size + (socket.abstract ? 0 : 1));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return Greeting::Unreachable;
    const auto closed = [fd](Greeting greeting) {
        ::close(fd);
        return greeting;
    };
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) != 0) {
        // A full backlog: nobody takes the connection up.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return closed(Greeting::Unreachable);
        if (!waitFor(fd, POLLOUT, end))
            return closed(Greeting::Silent);
        int error = 0;
        socklen_t errorSize = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorSize) != 0 || error != 0)
            return closed(Greeting::Unreachable);
    }
    // What every client opens with: a zero byte, then the request to be
    // known as the process's user.
    const QByteArray hello =
        QByteArray(1, '\0') + "AUTH EXTERNAL " + QByteArray::number(::geteuid()).toHex() + "\r\n";
    if (::send(fd, hello.constData(), std::size_t(hello.size()), MSG_NOSIGNAL) != hello.size())
        return closed(Greeting::Unreachable);
    // Any reply, or the bus hanging up, is an answer; only silence is not.
    return closed(waitFor(fd, POLLIN, end) ? Greeting::Answered : Greeting::Silent);
}

} // namespace

bool sessionBusAnswers(const QByteArray &address, std::chrono::milliseconds deadline)
{
    const Clock::time_point end = Clock::now() + deadline;
    // Without an address the bus library looks in the runtime folder first.
    const QList<QByteArray> entries =
        address.isEmpty() ? QList<QByteArray>{"unix:runtime=yes"} : address.split(';');
    // The library takes the first entry it can connect to.
    for (const QByteArray &entry : entries) {
        if (entry.isEmpty())
            continue;
        const std::optional<UnixSocket> socket = unixSocketOf(entry);
        if (!socket)
            return true;
        switch (greet(*socket, end)) {
        case Greeting::Answered:
            return true;
        case Greeting::Silent:
            return false;
        case Greeting::Unreachable:
            break;
        }
    }
    return true;
}

QByteArray sessionBusAddress()
{
    return qgetenv(AddressVariable);
}

void forgetSessionBus()
{
    // An address of no known kind: the bus library refuses it at once.
    qputenv(AddressVariable, "disabled:");
}

} // namespace platform
