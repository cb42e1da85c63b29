#include "LockstepClient.h"

#include <algorithm>
#include <limits>
#include <span>
#include <stdexcept>
#include <vector>

#include "AssertCondition.h"
#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

constexpr size_t maxEntriesPerDatagram = 255;
constexpr size_t maxEntryBytes = 255;
// Server frames held but not yet played. A server that keeps to the exchange is never
// more than the delay frames ahead; beyond this its datagrams wait until frames are taken.
constexpr size_t maxWaitingFrames = 4096;

// Whether the bytes start with numPlayers entries of length byte and bytes.
bool holdsFrameOrders(std::span<const uint8_t> packed, int numPlayers)
{
    ByteReader in(packed);
    for (int p = 0; p < numPlayers; ++p) {
        uint8_t length = 0;
        std::span<const uint8_t> orders;
        if (!in.readU8(length) || !in.readView(length, orders))
            return false;
    }
    return true;
}

}  // namespace

// The sliding window in both directions: own frames until acknowledged, server frames
// until taken.
class LockstepClient::FrameStream {
public:
    FrameStream(int numPlayers, std::ostream& log) : numPlayers_(numPlayers), log_(log) {}

    void submit(const PlayerOrders& orders)
    {
        pending_.push_front(orders);
        ++produced_;
    }

    void dropAcknowledged()
    {
        while (pending_.size() > produced_ - acknowledgedCount_)
            pending_.pop_back();
    }

    // Builds the datagram of unacknowledged own frames; false when everything is
    // acknowledged. More than a datagram's worth waiting means the server misses the
    // oldest ones, so those go first.
    bool buildDatagram(std::vector<uint8_t>& out)
    {
        uint64_t unacknowledged = produced_ - acknowledgedCount_;
        if (unacknowledged == 0)
            return false;
        size_t count = static_cast<size_t>(std::min<uint64_t>(unacknowledged, maxEntriesPerDatagram));
        size_t first = static_cast<size_t>(unacknowledged) - count;
        uint64_t newestFrame = acknowledgedCount_ + count - 1;

        ByteWriter datagram;
        datagram.writeU8(static_cast<uint8_t>(DatagramKind::orders));
        datagram.writeU64(newestFrame);
        datagram.writeU64(receivedCount_);
        datagram.writeU8(static_cast<uint8_t>(count));
        for (size_t i = first; i < first + count; ++i) {
            const PlayerOrders& orders = pending_[i];
            datagram.writeU8(static_cast<uint8_t>(orders.size()));
            datagram.writeRaw(orders);
        }
        out = datagram.take();
        sentCount_ = std::max(sentCount_, newestFrame + 1);
        return true;
    }

    // A datagram that does not hold together is ignored as a whole, so nothing a
    // server sends can open a gap in the frames or move the acknowledgement past
    // what was sent.
    void handleDatagram(const uint8_t* data, size_t length, size_t framesWaitingElsewhere)
    {
        ByteReader in(data, length);
        uint8_t type = 0;
        uint64_t newestFrame = 0;
        uint64_t ack = 0;
        uint8_t count = 0;
        if (!in.readU8(type) || type != static_cast<uint8_t>(DatagramKind::orders) || !in.readU64(newestFrame) ||
            !in.readU64(ack) || !in.readU8(count))
            return;

        std::vector<std::span<const uint8_t>> entries(count);
        for (std::span<const uint8_t>& entry : entries) {
            uint8_t entryLength = 0;
            if (!in.readU8(entryLength) || !in.readView(entryLength, entry))
                return;
        }

        if (ack > sentCount_)
            return;
        if (newestFrame == std::numeric_limits<uint64_t>::max() || count > newestFrame + 1)
            return;

        uint64_t newFrames = newestFrame >= receivedCount_ ? newestFrame - receivedCount_ + 1 : 0;
        if (newFrames > count)
            return;
        if (newFrames > 0 && received_.size() + framesWaitingElsewhere + newFrames > maxWaitingFrames)
            return;
        for (size_t i = 0; i < newFrames; ++i)
            if (!holdsFrameOrders(entries[i], numPlayers_))
                return;

        if (ack > acknowledgedCount_) {
            if (acknowledgedCount_ == 0)
                log_ << "Server acknowledged some data" << std::endl;
            acknowledgedCount_ = ack;
        }
        if (newFrames > 0) {
            if (receivedCount_ == 0)
                log_ << "Started receiving data from server" << std::endl;
            for (size_t i = static_cast<size_t>(newFrames); i-- > 0;)
                received_.emplace_front(entries[i].begin(), entries[i].end());
            receivedCount_ = newestFrame + 1;
        }
    }

    // Moves the received frames, oldest first, to the back of ready.
    void takeReceived(std::deque<FrameOrders>& ready)
    {
        while (!received_.empty()) {
            ready.push_back(unpackFrameOrders(received_.back(), static_cast<size_t>(numPlayers_)));
            received_.pop_back();
        }
    }

private:
    int numPlayers_;
    std::ostream& log_;
    std::deque<PackedFrameOrders> received_;
    std::deque<PlayerOrders> pending_;
    uint64_t receivedCount_ = 0;
    uint64_t acknowledgedCount_ = 0;
    uint64_t produced_ = 0;
    uint64_t sentCount_ = 0;
};

LockstepClient::LockstepClient(std::unique_ptr<IDatagramChannel> channel, int numPlayers, int delayFrames,
                               std::ostream& log)
    : channel_(std::move(channel)), numPlayers_(numPlayers), delayFrames_(delayFrames)
{
    // Both come from the room's configuration; a packed frame holds at most 255 bytes and
    // without a delay frame no orders would ever be submitted.
    if (numPlayers < 1 || numPlayers > static_cast<int>(maxEntryBytes) || delayFrames < 1 || delayFrames > 255)
        throw std::runtime_error("Invalid lockstep game parameters");
    stream_ = std::make_unique<FrameStream>(numPlayers, log);
    for (int i = 0; i < delayFrames_; ++i)
        ready_.emplace_back(static_cast<size_t>(numPlayers_));
}

LockstepClient::~LockstepClient() = default;

void LockstepClient::communicate(FrameOrders& out)
{
    communicate_Internal(out);
}

void LockstepClient::communicateAfterEnd(FrameOrders& out)
{
    communicate_Internal(out);
}

void LockstepClient::submitLocalOrders(const PlayerOrders& orders)
{
    BV_ASSERT(orders.size() <= maxEntryBytes);
    stream_->submit(orders);
}

std::optional<TransportDiagnostics> LockstepClient::diagnostics()
{
    return channel_->diagnostics();
}

void LockstepClient::communicate_Internal(FrameOrders& out)
{
    channel_->receive(
        [this](const uint8_t* data, size_t length) { stream_->handleDatagram(data, length, ready_.size()); });
    if (!channel_->isOpen())
        throw std::runtime_error("Lost connection to server");

    stream_->dropAcknowledged();
    std::vector<uint8_t> datagram;
    if (stream_->buildDatagram(datagram))
        channel_->send(datagram.data(), datagram.size());
    if (!channel_->isOpen())
        throw std::runtime_error("Lost connection to server");

    stream_->takeReceived(ready_);
    out.clear();
    if (!ready_.empty()) {
        out = std::move(ready_.front());
        ready_.pop_front();
    }
}
