#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "IDatagramChannel.h"

// How badly the network treats datagrams, in percent; shared so that a test can change
// it (a burst of loss) after the channel has been handed over.
struct Impairment {
    uint32_t dropPercent = 0;
    uint32_t duplicatePercent = 0;
    uint32_t reorderPercent = 0;
};

// Wraps a channel and, seeded and therefore repeatable, drops, duplicates and holds back
// what is sent through it. A held datagram goes out after one to three later sends or
// receive calls, behind datagrams sent after it.
class ImpairedDatagramChannel : public IDatagramChannel {
public:
    ImpairedDatagramChannel(std::unique_ptr<IDatagramChannel> inner, uint64_t seed,
                            std::shared_ptr<Impairment> impairment)
        : inner_(std::move(inner)), state_(seed), impairment_(std::move(impairment))
    {
    }

    bool send(const uint8_t* data, size_t length) override
    {
        tick();
        if (data == nullptr || length == 0 || !inner_->isOpen())
            return inner_->send(data, length);
        if (chance(impairment_->dropPercent))
            return true;
        int copies = chance(impairment_->duplicatePercent) ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            if (chance(impairment_->reorderPercent))
                held_.push_back({std::vector<uint8_t>(data, data + length), 1 + static_cast<int>(next() % 3)});
            else
                inner_->send(data, length);
        }
        return true;
    }

    void receive(std::function<void(const uint8_t*, size_t)> onDatagram) override
    {
        tick();
        inner_->receive(std::move(onDatagram));
    }

    bool isOpen() override { return inner_->isOpen(); }

    std::optional<TransportDiagnostics> diagnostics() override { return inner_->diagnostics(); }

private:
    struct Held {
        std::vector<uint8_t> bytes;
        int ticksLeft;
    };

    // splitmix64: the same sequence on every platform, unlike the standard distributions.
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    bool chance(uint32_t percent) { return next() % 100 < percent; }

    void tick()
    {
        std::vector<Held> stillHeld;
        for (Held& h : held_) {
            if (--h.ticksLeft <= 0)
                inner_->send(h.bytes.data(), h.bytes.size());
            else
                stillHeld.push_back(std::move(h));
        }
        held_.swap(stillHeld);
    }

    std::unique_ptr<IDatagramChannel> inner_;
    uint64_t state_;
    std::shared_ptr<Impairment> impairment_;
    std::vector<Held> held_;
};
