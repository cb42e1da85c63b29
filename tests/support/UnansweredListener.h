#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

#include "LoopbackSocket.h"

// A listener on 127.0.0.1 that never accepts, with its queue of waiting connections full:
// it drops further connection requests, so a connect to it stays under way.
class UnansweredListener {
public:
    UnansweredListener()
    {
        if (::listen(listener_.fd(), 0) != 0)
            throw std::runtime_error("cannot listen");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(listener_.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(queued_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot fill the listener's queue");
    }
    ~UnansweredListener() { ::close(queued_); }
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    uint16_t port() const { return listener_.port(); }

private:
    LoopbackSocket listener_{SOCK_STREAM};
    int queued_ = ::socket(AF_INET, SOCK_STREAM, 0);
};
