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

#include "LoopbackSocket.h"
#include "TestBudget.h"

// A game server stand-in: a UDP socket on 127.0.0.1 with an ephemeral port. Receiving
// waits at most the time it is given.
class FakeUdpPeer {
public:
    struct Datagram {
        std::vector<uint8_t> bytes;
        sockaddr_in sender{};
    };

    FakeUdpPeer() : socket_(SOCK_DGRAM) {}

    uint16_t port() const { return socket_.port(); }

    std::optional<Datagram> receive(std::chrono::milliseconds timeout = testBudget)
    {
        pollfd entry{socket_.fd(), POLLIN, 0};
        // A timeout or a poll error both yield nullopt.
        if (::poll(&entry, 1, static_cast<int>(timeout.count())) <= 0)
            return std::nullopt;
        Datagram datagram;
        // A 65536-byte buffer holds any UDP payload whole. It is shrunk to the received length
        // afterwards.
        datagram.bytes.resize(65536);
        socklen_t length = sizeof datagram.sender;
        ssize_t got = ::recvfrom(socket_.fd(), datagram.bytes.data(), datagram.bytes.size(), 0,
                                 reinterpret_cast<sockaddr*>(&datagram.sender), &length);
        if (got < 0)
            return std::nullopt;
        datagram.bytes.resize(static_cast<size_t>(got));
        return datagram;
    }

    // The send result is ignored. Replies usually go to a Datagram's sender.
    void sendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes)
    {
        ::sendto(socket_.fd(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

private:
    LoopbackSocket socket_;
};
