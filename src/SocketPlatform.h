#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The few socket calls the channels need, over POSIX sockets. Error codes are errno
// values; the helpers below name the conditions the channels react to.
namespace SocketPlatform {

using Handle = int;
inline constexpr Handle invalidHandle = -1;

// Once per process, before the first socket is made; an exit handler undoes it.
void startUp();

int lastError();
// The last error code in decimal, as the log lines show it.
std::string lastSocketErrorText();

bool isWouldBlock(int error);
bool isConnectInProgress(int error);
// The peer reset or aborted the connection, or it is gone (a send to it would fail).
bool isConnectionLost(int error);
// The peer of a connected datagram socket answered that nothing listens there.
bool isDatagramPeerGone(int error);

Handle createStreamSocket();
Handle createDatagramSocket();
bool setNonBlocking(Handle handle);
bool setNoDelay(Handle handle);
void closeSocket(Handle handle);
void shutdownBoth(Handle handle);

// An IPv4 address and port in host byte order; the socket headers stay inside this unit.
struct Address {
    uint32_t ipv4 = 0;
    uint16_t port = 0;
};

enum class SocketKind { Stream, Datagram };

// A dotted IPv4 address, else the first IPv4 result of resolving the name.
std::optional<Address> resolveIPv4(const std::string& host, uint16_t port, SocketKind kind);

// 0 when connected at once, else the error code.
int connectTo(Handle handle, const Address& address);

enum class WaitResult { Failed, NotReady, Ready, Error };
// Waits up to timeoutMs (0: only looks) for the socket to become writable.
WaitResult waitWritable(Handle handle, int timeoutMs);
// The pending error of a socket (SO_ERROR), or the error of querying it.
int pendingError(Handle handle);

// Neither raises SIGPIPE; both retry on interruption and return -1 with lastError set.
std::ptrdiff_t sendBytes(Handle handle, const void* data, size_t length);
std::ptrdiff_t receiveBytes(Handle handle, void* buffer, size_t capacity);

class SocketBase {
public:
    SocketBase() = default;
    SocketBase(const SocketBase&) = delete;
    SocketBase& operator=(const SocketBase&) = delete;
    virtual ~SocketBase();
    virtual void close();

protected:
    Handle handle_ = invalidHandle;
    bool open_ = false;
};

}  // namespace SocketPlatform
