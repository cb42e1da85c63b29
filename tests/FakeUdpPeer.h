/*
 * Gives tests a UDP socket bound to the loopback address. The constructor binds to port 0 and
 * reads back the port the system chose. receive waits with poll before a single recvfrom, and
 * sendTo sends one datagram to a given address.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

// A game server stand-in: a UDP socket on 127.0.0.1 with an ephemeral port. Receiving
// waits at most the time it is given.
class FakeUdpPeer {
public:
    struct Datagram {
        std::vector<uint8_t> bytes;
        sockaddr_in sender{};
    };

    FakeUdpPeer()
    {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Port 0 in the bind asks the system for a free port, and getsockname then writes that
        // port into address.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("fake peer cannot bind");
        port_ = ntohs(address.sin_port);
    }
    ~FakeUdpPeer() { ::close(fd_); }
    // Copying is deleted so that each socket is closed exactly once.
    FakeUdpPeer(const FakeUdpPeer&) = delete;
    FakeUdpPeer& operator=(const FakeUdpPeer&) = delete;

    uint16_t port() const { return port_; }

    std::optional<Datagram> receive(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
    {
        pollfd entry{fd_, POLLIN, 0};
        // poll returns 0 on timeout and a negative value on error; both give nothing.
        if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
            return std::nullopt;
        Datagram datagram;
        // 65536 bytes hold any UDP payload, and the buffer is cut to the received size afterwards.
        datagram.bytes.resize(65536);
        socklen_t length = sizeof datagram.sender;
        ssize_t got = ::recvfrom(fd_, datagram.bytes.data(), datagram.bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&datagram.sender), &length);
        if (got < 0)
            return std::nullopt;
        datagram.bytes.resize(static_cast<size_t>(got));
        return datagram;
    }

    void sendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes)
    {
        ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};
