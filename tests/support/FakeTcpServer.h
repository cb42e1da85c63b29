#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "TestBudget.h"

// A lobby server stand-in on 127.0.0.1 with an ephemeral port. It accepts one client;
// every call waits at most the time it is given, so a test never hangs on it.
class FakeTcpServer {
public:
    FakeTcpServer();
    ~FakeTcpServer();
    FakeTcpServer(const FakeTcpServer&) = delete;
    FakeTcpServer& operator=(const FakeTcpServer&) = delete;

    uint16_t port() const { return port_; }
    bool accept(std::chrono::milliseconds timeout = testBudget);
    bool send(const std::vector<uint8_t>& bytes);
    // Up to count bytes, fewer when the timeout passes or the client closes first.
    std::vector<uint8_t> receive(size_t count, std::chrono::milliseconds timeout = testBudget);
    void closeConnection();
    // Ends the stream towards the client after what was sent; the connection stays open.
    void endStream();
    // Every byte sent, and the stream's end once ended, is acknowledged by the client's end,
    // so that the client's next read may take all of it.
    bool delivered() const;

private:
    int listener_ = -1;
    int connection_ = -1;
    uint16_t port_ = 0;
};

// A port on 127.0.0.1 on which nothing listens (of the given socket type).
uint16_t unusedLocalPort(int socketType);

// Calls step until it returns true or the limit passes; true when it succeeded.
bool pollUntil(const std::function<bool()>& step, std::chrono::milliseconds limit = testBudget);
