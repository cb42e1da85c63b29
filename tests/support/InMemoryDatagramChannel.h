#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "IDatagramChannel.h"

// Shared state of two in-process channel ends; the test keeps it to look inside, to
// close the link or to give an end diagnostics after the ends have been handed over.
struct InMemoryLink {
    std::deque<std::vector<uint8_t>> inbox[2];
    std::optional<TransportDiagnostics> diagnostics[2];
    uint64_t datagramsSent[2] = {0, 0};
    bool closed = false;
};

// One end of an in-process datagram link: whole datagrams, in order, never lost. Pair it
// with ImpairedDatagramChannel for a bad network.
class InMemoryDatagramChannel : public IDatagramChannel {
public:
    InMemoryDatagramChannel(std::shared_ptr<InMemoryLink> link, int side) : link_(std::move(link)), side_(side) {}

    bool send(const uint8_t* data, size_t length) override
    {
        if (link_->closed || data == nullptr || length == 0)
            return false;
        link_->inbox[1 - side_].emplace_back(data, data + length);
        ++link_->datagramsSent[side_];
        return true;
    }

    void receive(std::function<void(const uint8_t*, size_t)> onDatagram) override
    {
        if (link_->closed || !onDatagram)
            return;
        std::deque<std::vector<uint8_t>> arrived;
        arrived.swap(link_->inbox[side_]);
        for (const std::vector<uint8_t>& datagram : arrived)
            onDatagram(datagram.data(), datagram.size());
    }

    bool isOpen() override { return !link_->closed; }

    std::optional<TransportDiagnostics> diagnostics() override { return link_->diagnostics[side_]; }

private:
    std::shared_ptr<InMemoryLink> link_;
    int side_;
};

struct InMemoryChannelPair {
    std::unique_ptr<IDatagramChannel> client;
    std::unique_ptr<IDatagramChannel> server;
    std::shared_ptr<InMemoryLink> link;
};

// Side 0 is the client's end, side 1 the server's.
inline InMemoryChannelPair makeInMemoryChannelPair()
{
    auto link = std::make_shared<InMemoryLink>();
    return {std::make_unique<InMemoryDatagramChannel>(link, 0), std::make_unique<InMemoryDatagramChannel>(link, 1),
            link};
}
