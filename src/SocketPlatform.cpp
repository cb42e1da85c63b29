/*
 * Wraps POSIX calls for IPv4 stream and datagram sockets: creation, options, name resolution,
 * non-blocking connect, and send and receive that retry on EINTR. Error codes stay raw errno
 * values, and the is-helpers sort them into the cases callers react to. startUp only sets a
 * process-wide flag and registers an exit handler that clears it. SocketBase owns one handle and
 * closes it on close() or destruction.
 */
#include "SocketPlatform.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace SocketPlatform {

namespace {

std::atomic<bool> started{false};
std::once_flag exitHandlerOnce;

void shutdownSockets()
{
    started = false;
}

}  // namespace

void startUp()
{
    // Later calls return here; if two threads race past this check, call_once still registers the
    // exit handler just once.
    if (started)
        return;
    // POSIX sockets need no library start-up; the flag keeps the once-only shape and
    // lets the exit handler mark the end.
    std::call_once(exitHandlerOnce, [] { std::atexit(shutdownSockets); });
    started = true;
}

int lastError()
{
    return errno;
}

std::string lastSocketErrorText()
{
    return std::to_string(lastError());
}

bool isWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

bool isConnectInProgress(int error)
{
    // Any of these means a non-blocking connect has not failed yet; waitWritable and pendingError
    // settle the outcome.
    return error == EINPROGRESS || error == EALREADY || isWouldBlock(error);
}

bool isConnectionLost(int error)
{
    return error == ECONNRESET || error == ECONNABORTED || error == EPIPE;
}

bool isDatagramPeerGone(int error)
{
    return error == ECONNREFUSED || error == ECONNRESET;
}

Handle createStreamSocket()
{
    // SOCK_CLOEXEC keeps the socket from passing into programs started with exec.
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
}

Handle createDatagramSocket()
{
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
}

bool setNonBlocking(Handle handle)
{
    int flags = ::fcntl(handle, F_GETFL, 0);
    // The flags are read first so that setting O_NONBLOCK keeps the others; either fcntl failing
    // yields false.
    return flags != -1 && ::fcntl(handle, F_SETFL, flags | O_NONBLOCK) != -1;
}

bool setNoDelay(Handle handle)
{
    int on = 1;
    return ::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0;
}

void closeSocket(Handle handle)
{
    ::close(handle);
}

void shutdownBoth(Handle handle)
{
    ::shutdown(handle, SHUT_RDWR);
}

namespace {

// Address holds host byte order, so both fields are swapped to network order here.
sockaddr_in toSocketAddress(const Address& address)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_port = htons(address.port);
    native.sin_addr.s_addr = htonl(address.ipv4);
    return native;
}

}  // namespace

std::optional<Address> resolveIPv4(const std::string& host, uint16_t port, SocketKind kind)
{
    in_addr parsed{};
    if (::inet_pton(AF_INET, host.c_str(), &parsed) == 1)
        return Address{ntohl(parsed.s_addr), port};

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = kind == SocketKind::Stream ? SOCK_STREAM : SOCK_DGRAM;
    addrinfo* results = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &results) != 0 || results == nullptr)
        return std::nullopt;
    std::optional<Address> found;
    // Only the first result is used; the length check guards the cast to sockaddr_in.
    if (results->ai_addr != nullptr && results->ai_addrlen >= sizeof(sockaddr_in))
        found = Address{ntohl(reinterpret_cast<const sockaddr_in*>(results->ai_addr)->sin_addr.s_addr), port};
    ::freeaddrinfo(results);
    return found;
}

int connectTo(Handle handle, const Address& address)
{
    const sockaddr_in native = toSocketAddress(address);
    if (::connect(handle, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0)
        return 0;
    return errno;
}

WaitResult waitWritable(Handle handle, int timeoutMs)
{
    pollfd entry{};
    entry.fd = handle;
    entry.events = POLLOUT;
    int ready;
    do
        ready = ::poll(&entry, 1, timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        return WaitResult::Failed;
    if (ready == 0)
        return WaitResult::NotReady;
    // An error or invalid-descriptor flag wins over writability.
    if (entry.revents & (POLLERR | POLLNVAL))
        return WaitResult::Error;
    return WaitResult::Ready;
}

int pendingError(Handle handle)
{
    int error = 0;
    socklen_t length = sizeof error;
    // A failing query returns its own errno, so a non-zero result does not tell which of the two
    // failed.
    if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

std::ptrdiff_t sendBytes(Handle handle, const void* data, size_t length)
{
    ssize_t sent;
    do
        sent = ::send(handle, data, length, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

std::ptrdiff_t receiveBytes(Handle handle, void* buffer, size_t capacity)
{
    ssize_t received;
    do
        received = ::recv(handle, buffer, capacity, 0);
    while (received < 0 && errno == EINTR);
    return received;
}

SocketBase::~SocketBase()
{
    if (handle_ != invalidHandle)
        closeSocket(handle_);
}

void SocketBase::close()
{
    if (handle_ != invalidHandle)
        closeSocket(handle_);
    // Resetting the handle keeps the destructor from closing it a second time.
    handle_ = invalidHandle;
    open_ = false;
}

}  // namespace SocketPlatform
