#include "FakeGameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "GameDatagrams.h"

namespace {

constexpr uint8_t helloType = static_cast<uint8_t>(DatagramKind::hello);
constexpr uint8_t confirmType = static_cast<uint8_t>(DatagramKind::confirm);
constexpr uint8_t ordersType = static_cast<uint8_t>(DatagramKind::orders);
// The kind byte, the newest and acknowledged frames as 64-bit values, and one count byte: 1 + 8 +
// 8 + 1.
constexpr size_t headerSize = 18;
// The entry count is a single byte.
constexpr uint64_t maxEntries = 255;
// Matches cases 0 to 6 of malformedFrom's switch.
constexpr int malformedKinds = 7;

// The server writes its datagrams itself (GameDatagrams.h) and reads them byte by byte,
// so that a mistake in the client's codec cannot hide in a matching mistake here.
void setU64(std::vector<uint8_t>& out, size_t at, uint64_t v)
{
    // Little-endian: the lowest byte comes first.
    for (int i = 0; i < 8; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}

uint64_t getU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    return v;
}

// A good datagram bent into one of the shapes a client must ignore.
std::vector<uint8_t> malformedFrom(const std::vector<uint8_t>& good, int kind)
{
    std::vector<uint8_t> bad = good;
    // The header offsets: newest frame at byte 1, acknowledged frame at 9, entry count at 17.
    uint64_t newest = getU64(good.data() + 1);
    uint8_t count = good[17];
    switch (kind) {
    case 0:  // shorter than the header
        bad.resize(headerSize - 1);
        break;
    case 1:  // claims one entry more than it holds
        bad[17] = static_cast<uint8_t>(count + 1);
        break;
    case 2:  // the last entry runs past the end
        // Dropping the final byte leaves the last entry one byte short of its stated length.
        bad.pop_back();
        break;
    case 3:  // acknowledges frames never sent
        setU64(bad, 9, std::numeric_limits<uint64_t>::max() / 2);
        break;
    case 4:  // a newest frame that wraps the counters
        setU64(bad, 1, std::numeric_limits<uint64_t>::max());
        break;
    case 5:  // more new frames than entries
        setU64(bad, 1, newest + 5);
        break;
    default:  // entries for frames below zero
        // Naming count - 2 as the newest frame makes the count exceed newest + 1. With fewer than
        // two entries that cannot happen, so the datagram is cut below the header instead.
        setU64(bad, 1, count >= 2 ? count - 2u : 0);
        if (count < 2)
            bad.resize(headerSize - 1);
        break;
    }
    return bad;
}

// Milliseconds since a steady start; this is the time base threadMain passes to poll.
uint64_t steadyMs(std::chrono::steady_clock::time_point since)
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
}

}  // namespace

class FakeGameServer::Transport {
public:
    virtual ~Transport() = default;
    // Hands over every datagram that arrived with the number of its sender.
    virtual void receive(const std::function<void(int, const uint8_t*, size_t)>& onDatagram) = 0;
    virtual void send(int peer, const std::vector<uint8_t>& datagram, bool fromSecondSocket) = 0;
    virtual uint16_t port() const = 0;
};

class FakeGameServer::MemoryTransport : public FakeGameServer::Transport {
public:
    explicit MemoryTransport(std::vector<std::unique_ptr<IDatagramChannel>> channels) : channels_(std::move(channels))
    {
    }

    void receive(const std::function<void(int, const uint8_t*, size_t)>& onDatagram) override
    {
        // Channel i is peer i, and every channel is drained in index order on each call.
        for (size_t i = 0; i < channels_.size(); ++i)
            channels_[i]->receive(
                [&](const uint8_t* data, size_t length) { onDatagram(static_cast<int>(i), data, length); });
    }

    void send(int peer, const std::vector<uint8_t>& datagram, bool) override
    {
        channels_[static_cast<size_t>(peer)]->send(datagram.data(), datagram.size());
    }

    // No socket, so no port.
    uint16_t port() const override { return 0; }

    size_t size() const { return channels_.size(); }

private:
    std::vector<std::unique_ptr<IDatagramChannel>> channels_;
};

class FakeGameServer::UdpTransport : public FakeGameServer::Transport {
public:
    UdpTransport()
    {
        // All receiving, and the reported port, use the first socket. The second socket only
        // sends, and only when replies are set to come from it.
        socket_ = openBound();
        secondSocket_ = openBound();
        sockaddr_in address{};
        socklen_t size = sizeof(address);
        if (getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            closeAll();
            throw std::runtime_error("fake game server: getsockname failed");
        }
        // The port the system chose for the first socket, in host byte order.
        port_ = ntohs(address.sin_port);
    }

    ~UdpTransport() override { closeAll(); }

    void receive(const std::function<void(int, const uint8_t*, size_t)>& onDatagram) override
    {
        std::vector<uint8_t> buffer(65536);
        // Reads until recvfrom fails; on the nonblocking socket that ends the loop once the queue
        // is empty.
        for (;;) {
            sockaddr_in from{};
            socklen_t fromSize = sizeof(from);
            ssize_t n =
                recvfrom(socket_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n < 0)
                return;
            // Empty datagrams are skipped.
            if (n == 0)
                continue;
            onDatagram(peerOf(from), buffer.data(), static_cast<size_t>(n));
        }
    }

    void send(int peer, const std::vector<uint8_t>& datagram, bool fromSecondSocket) override
    {
        // peer must be a number that peerOf has handed out.
        const sockaddr_in& to = peers_[static_cast<size_t>(peer)];
        sendto(fromSecondSocket ? secondSocket_ : socket_, datagram.data(), datagram.size(), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }

    uint16_t port() const override { return port_; }

private:
    int openBound()
    {
        int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) {
            closeAll();
            throw std::runtime_error("fake game server: socket failed");
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port 0 lets the system pick a free port on the loopback address.
        address.sin_port = 0;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Nonblocking, so receive drains the queue without waiting.
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK) != 0) {
            ::close(fd);
            // Closes any socket opened earlier before throwing. The constructor then never
            // finishes, so the destructor will not run to close it.
            closeAll();
            throw std::runtime_error("fake game server: bind failed");
        }
        return fd;
    }

    int peerOf(const sockaddr_in& from)
    {
        // Peers are numbered by address and port in the order they first send; an unknown sender
        // gets the next number.
        for (size_t i = 0; i < peers_.size(); ++i)
            if (peers_[i].sin_addr.s_addr == from.sin_addr.s_addr && peers_[i].sin_port == from.sin_port)
                return static_cast<int>(i);
        peers_.push_back(from);
        return static_cast<int>(peers_.size() - 1);
    }

    void closeAll()
    {
        if (socket_ >= 0)
            ::close(socket_);
        if (secondSocket_ >= 0)
            ::close(secondSocket_);
        // Reset to -1 so that a later call closes nothing twice.
        socket_ = secondSocket_ = -1;
    }

    int socket_ = -1;
    int secondSocket_ = -1;
    uint16_t port_ = 0;
    std::vector<sockaddr_in> peers_;
};

FakeGameServer::FakeGameServer(FakeGameServerSettings settings, std::unique_ptr<Transport> transport)
    : settings_(settings), transport_(std::move(transport))
{
}

FakeGameServer::FakeGameServer(FakeGameServerSettings settings, std::vector<std::unique_ptr<IDatagramChannel>> channels)
    : FakeGameServer(settings, std::make_unique<MemoryTransport>(std::move(channels)))
{
    // A memory transport fixes one channel to each slot, so participants are created at once, with
    // peer i in slot i, instead of by hello.
    size_t count = static_cast<MemoryTransport&>(*transport_).size();
    if (count != static_cast<size_t>(settings_.numPlayers))
        throw std::runtime_error("fake game server: one channel per participant needed");
    participants_.resize(count);
    for (size_t i = 0; i < count; ++i)
        participants_[i].peer = static_cast<int>(i);
}

std::unique_ptr<FakeGameServer> FakeGameServer::listenOnLoopback(FakeGameServerSettings settings)
{
    // Binds both loopback sockets now; a test reads port() afterwards to aim its client.
    return std::unique_ptr<FakeGameServer>(new FakeGameServer(settings, std::make_unique<UdpTransport>()));
}

FakeGameServer::~FakeGameServer()
{
    // Stops the polling thread before the members it uses are destroyed.
    stop();
}

uint16_t FakeGameServer::port() const
{
    return transport_->port();
}

void FakeGameServer::poll(uint64_t nowMs)
{
    std::lock_guard lock(mutex_);
    pollLocked(nowMs);
}

void FakeGameServer::startThread()
{
    // Reset before the thread starts, so a server stopped earlier can poll again.
    stopRequested_ = false;
    thread_ = std::thread([this] { threadMain(); });
}

void FakeGameServer::stop()
{
    stopRequested_ = true;
    if (thread_.joinable())
        thread_.join();
}

void FakeGameServer::threadMain()
{
    auto start = std::chrono::steady_clock::now();
    // Ends on stop, or once the lifetime has passed; pollLocked also ignores times beyond the
    // lifetime.
    while (!stopRequested_ && steadyMs(start) <= settings_.lifetimeMs) {
        poll(steadyMs(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void FakeGameServer::setSilent(bool silent)
{
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

void FakeGameServer::withholdFrom(int participant, uint64_t firstWithheldFrame)
{
    std::lock_guard lock(mutex_);
    // From firstWithheldFrame on, frames are kept from that slot until releaseWithheld; earlier
    // frames still go out.
    withheldParticipant_ = participant;
    firstWithheldFrame_ = firstWithheldFrame;
}

void FakeGameServer::releaseWithheld()
{
    std::lock_guard lock(mutex_);
    // -1 matches no slot.
    withheldParticipant_ = -1;
}

void FakeGameServer::setSendMalformed(bool sendMalformed)
{
    std::lock_guard lock(mutex_);
    sendMalformed_ = sendMalformed;
}

void FakeGameServer::setReplyFromSecondSocket(bool fromSecond)
{
    std::lock_guard lock(mutex_);
    fromSecondSocket_ = fromSecond;
}

void FakeGameServer::setConfirmDelay(std::optional<uint64_t> confirmDelayMs)
{
    std::lock_guard lock(mutex_);
    // With nullopt, no confirm goes out.
    settings_.confirmDelayMs = confirmDelayMs;
}

std::vector<PackedFrameOrders> FakeGameServer::builtFrames() const
{
    std::lock_guard lock(mutex_);
    // A copy taken under the lock.
    return frames_;
}

int FakeGameServer::hellosReceived() const
{
    std::lock_guard lock(mutex_);
    return hellos_;
}

int FakeGameServer::participantCount() const
{
    std::lock_guard lock(mutex_);
    // Counts the slots that have a peer.
    return static_cast<int>(
        std::count_if(participants_.begin(), participants_.end(), [](const Participant& p) { return p.peer >= 0; }));
}

void FakeGameServer::pollLocked(uint64_t nowMs)
{
    // Past its lifetime the server neither reads nor answers.
    if (nowMs > settings_.lifetimeMs)
        return;
    // Datagrams are read first, so the frames built and sent in this poll include orders just
    // received.
    transport_->receive(
        [&](int peer, const uint8_t* data, size_t length) { handleDatagram(peer, data, length, nowMs); });
    buildFrames();
    for (size_t slot = 0; slot < participants_.size(); ++slot) {
        Participant& p = participants_[slot];
        if (p.peer < 0)
            continue;
        // A confirm not yet sent goes out once the delay has passed since the slot's first hello,
        // even without a new hello.
        if (p.firstHelloMs && !p.confirmSent && settings_.confirmDelayMs &&
            nowMs - *p.firstHelloMs >= *settings_.confirmDelayMs)
            sendConfirm(p);
        // Orders received since the last send trigger an immediate reply; otherwise each slot is
        // resent every resendIntervalMs.
        if (p.replyDue || nowMs - p.lastSentMs >= settings_.resendIntervalMs)
            sendFrames(static_cast<int>(slot), nowMs);
    }
}

void FakeGameServer::handleDatagram(int peer, const uint8_t* data, size_t length, uint64_t nowMs)
{
    if (length == 0)
        return;
    // Hellos are judged by token, before the sender has a slot.
    if (data[0] == helloType) {
        handleHello(peer, data, length, nowMs);
        return;
    }
    int slot = slotOfPeer(peer);
    // Orders from peers without a slot are dropped.
    if (data[0] == ordersType && slot >= 0)
        handleOrders(participants_[static_cast<size_t>(slot)], data, length);
}

void FakeGameServer::handleHello(int peer, const uint8_t* data, size_t length, uint64_t nowMs)
{
    // A hello is the kind byte followed by an eight-byte token.
    if (length != 9)
        return;
    const uint64_t token = getU64(data + 1);
    const std::vector<uint64_t>& tokens = settings_.participantTokens;
    const auto tokenPosition = std::find(tokens.begin(), tokens.end(), token);
    // Without a token list, the single shared token must match. With a list, the token must appear
    // in it, and its position becomes the slot.
    if (tokens.empty() ? token != settings_.token : tokenPosition == tokens.end())
        return;
    // Every accepted token is counted, including a repeat from a known peer or one whose slot is
    // already taken.
    ++hellos_;
    int slot = slotOfPeer(peer);
    if (slot < 0 && !tokens.empty()) {
        const auto wanted = static_cast<size_t>(tokenPosition - tokens.begin());
        // The list's length sets the slot count, so a later token can fill its slot while earlier
        // ones are still empty.
        if (participants_.size() < tokens.size())
            participants_.resize(tokens.size());
        // A second peer bearing the token of a held slot is ignored.
        if (participants_[wanted].peer >= 0)
            return;
        participants_[wanted].peer = peer;
        slot = static_cast<int>(wanted);
    } else if (slot < 0) {
        // Without tokens, slots fill in arrival order up to numPlayers.
        if (participants_.size() >= static_cast<size_t>(settings_.numPlayers))
            return;
        participants_.push_back({});
        participants_.back().peer = peer;
        slot = static_cast<int>(participants_.size() - 1);
    }
    Participant& p = participants_[static_cast<size_t>(slot)];
    if (!p.firstHelloMs)
        p.firstHelloMs = nowMs;
    // This does not check confirmSent, so every hello after the delay gets a confirm.
    if (settings_.confirmDelayMs && nowMs - *p.firstHelloMs >= *settings_.confirmDelayMs)
        sendConfirm(p);
}

void FakeGameServer::handleOrders(Participant& participant, const uint8_t* data, size_t length)
{
    // Uses the same layout the server sends: the header, then count entries, each a length byte
    // and that many bytes, newest frame first.
    if (length < headerSize)
        return;
    uint64_t newest = getU64(data + 1);
    uint64_t ack = getU64(data + 9);
    uint64_t count = data[17];
    std::vector<PlayerOrders> entries;
    size_t pos = headerSize;
    for (uint64_t i = 0; i < count; ++i) {
        // Stops at a missing length byte, or at an entry longer than the bytes left.
        if (pos >= length || length - pos - 1 < data[pos])
            return;
        entries.emplace_back(data + pos + 1, data + pos + 1 + data[pos]);
        pos += 1 + data[pos];
    }
    // Rejects an acknowledgement of frames not yet built, a newest frame whose successor would
    // wrap, and more entries than frames 0 to newest.
    if (ack > frames_.size() || newest == std::numeric_limits<uint64_t>::max() || count > newest + 1)
        return;
    uint64_t have = participant.orders.size();
    // For example, when holding 3 frames, newest 5 makes frames 3, 4 and 5 new, so at least three
    // entries are needed.
    uint64_t newFrames = newest >= have ? newest - have + 1 : 0;
    if (newFrames > count)
        return;
    participant.acknowledged = std::max(participant.acknowledged, ack);
    // entries[i] is frame newest - i, so counting down from newFrames - 1 appends the new frames
    // oldest first. Older entries repeat frames already held and are skipped.
    for (uint64_t i = newFrames; i-- > 0;)
        participant.orders.push_back(entries[i]);
    // Answered in this poll's send loop.
    participant.replyDue = true;
}

void FakeGameServer::buildFrames()
{
    // No frame is built until every slot exists.
    if (participants_.size() < static_cast<size_t>(settings_.numPlayers))
        return;
    for (;;) {
        size_t next = frames_.size();
        for (const Participant& p : participants_)
            if (p.orders.size() <= next)
                return;
        PackedFrameOrders frame;
        for (const Participant& p : participants_) {
            // Each participant's orders, in slot order, behind a one-byte length.
            frame.push_back(static_cast<uint8_t>(p.orders[next].size()));
            frame.insert(frame.end(), p.orders[next].begin(), p.orders[next].end());
        }
        frames_.push_back(std::move(frame));
    }
}

void FakeGameServer::sendConfirm(Participant& participant)
{
    // Marked sent even when silent, so pollLocked does not try again.
    participant.confirmSent = true;
    if (!silent_)
        transport_->send(participant.peer, {confirmType}, fromSecondSocket_);
}

void FakeGameServer::sendFrames(int slot, uint64_t nowMs)
{
    Participant& p = participants_[static_cast<size_t>(slot)];
    p.replyDue = false;
    p.lastSentMs = nowMs;
    uint64_t sendable = frames_.size();
    // A withheld slot sees only the frames below firstWithheldFrame.
    if (slot == withheldParticipant_)
        sendable = std::min(sendable, firstWithheldFrame_);
    // Without a frame there is no newest frame to name.
    if (silent_ || sendable == 0)
        return;

    // For example, with 10 frames sendable and 4 acknowledged, count is 6 and newest is 9, so
    // frames 9 down to 4 are sent. With every frame acknowledged, count is 0 and newest names the
    // last frame.
    uint64_t acknowledged = std::min(p.acknowledged, sendable);
    uint64_t count = std::min(sendable - acknowledged, maxEntries);
    uint64_t newest = count > 0 ? acknowledged + count - 1 : sendable - 1;

    std::vector<PackedFrameOrders> entries;
    for (uint64_t i = 0; i < count; ++i)
        entries.push_back(frames_[static_cast<size_t>(newest - i)]);
    // The second field acknowledges how many of this participant's orders the server holds.
    const std::vector<uint8_t> datagram = orderDatagram(newest, p.orders.size(), entries);
    // The bent copy goes first, cycling through the seven kinds on successive sends; the good
    // datagram follows it.
    if (sendMalformed_) {
        transport_->send(p.peer, malformedFrom(datagram, malformedKind_), fromSecondSocket_);
        malformedKind_ = (malformedKind_ + 1) % malformedKinds;
    }
    transport_->send(p.peer, datagram, fromSecondSocket_);
}

int FakeGameServer::slotOfPeer(int peer) const
{
    // Linear search; returns -1 when the peer has no slot.
    for (size_t i = 0; i < participants_.size(); ++i)
        if (participants_[i].peer == peer)
            return static_cast<int>(i);
    return -1;
}
