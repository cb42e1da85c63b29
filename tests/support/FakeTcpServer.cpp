#include "FakeTcpServer.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace {

bool waitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd entry{fd, events, 0};
    // A timeout (0) and a poll error (-1) both count as not ready.
    return ::poll(&entry, 1, static_cast<int>(timeout.count())) > 0;
}

sockaddr_in loopback(uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // With port 0, bind lets the kernel choose a free ephemeral port.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

uint16_t boundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    // The port arrives in network byte order, so it is converted before being returned.
    return ntohs(address.sin_port);
}

}  // namespace

FakeTcpServer::FakeTcpServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    // Binding to port 0 and listening with a backlog of 4 happen before the chosen port is read
    // back.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 4) != 0)
        throw std::runtime_error("fake server cannot listen");
    port_ = boundPort(listener_);
}

FakeTcpServer::~FakeTcpServer()
{
    closeConnection();
    ::close(listener_);
}

bool FakeTcpServer::accept(std::chrono::milliseconds timeout)
{
    if (!waitFor(listener_, POLLIN, timeout))
        return false;
    // Only the most recently accepted socket is kept in connection_.
    connection_ = ::accept(listener_, nullptr, nullptr);
    return connection_ >= 0;
}

bool FakeTcpServer::send(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a peer that has closed fail with an error instead of
        // raising SIGPIPE. The loop is needed because one send may write only part of the buffer.
        ssize_t sent = ::send(connection_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        // On failure, some bytes may already have gone out.
        if (sent <= 0)
            return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

std::vector<uint8_t> FakeTcpServer::receive(size_t count, std::chrono::milliseconds timeout)
{
    std::vector<uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < count) {
        // The remaining time is recomputed on each pass, so several reads together stay within the
        // timeout. For example, a 100 ms timeout with the first read done at 30 ms leaves 70 ms
        // for the next wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !waitFor(connection_, POLLIN, left))
            break;
        uint8_t chunk[4096];
        // Each read asks for at most the bytes still missing, so nothing beyond count is taken
        // from the stream.
        ssize_t got = ::recv(connection_, chunk, std::min(sizeof chunk, count - bytes.size()), 0);
        // A return of 0 means the client closed its end. The bytes collected so far are returned.
        if (got <= 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

// A half-close: the client reads end-of-stream after the sent bytes, while this side can still
// receive.
void FakeTcpServer::endStream()
{
    ::shutdown(connection_, SHUT_WR);
}

bool FakeTcpServer::delivered() const
{
    int unacknowledged = 0;
    // On Linux, SIOCOUTQ reports the bytes in the send queue that the peer has not yet
    // acknowledged. A failing ioctl counts as not delivered.
    return ::ioctl(connection_, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

void FakeTcpServer::closeConnection()
{
    // Resetting to -1 makes a second call, such as the one in the destructor, harmless.
    if (connection_ >= 0)
        ::close(connection_);
    connection_ = -1;
}

uint16_t unusedLocalPort(int socketType)
{
    int fd = ::socket(AF_INET, socketType, 0);
    sockaddr_in address = loopback(0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot find a free port");
    // The socket is closed right after this, so nothing is bound to the returned port.
    uint16_t port = boundPort(fd);
    ::close(fd);
    return port;
}

bool pollUntil(const std::function<bool()>& step, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // step runs at least once, even with a zero limit, and is retried every millisecond.
    while (!step()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
