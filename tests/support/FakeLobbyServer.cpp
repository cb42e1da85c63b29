#include "FakeLobbyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <set>
#include <stdexcept>

#include "WireWriter.h"

namespace {

// A VERSION below this gets a CONNECTION_RESPONSE of 0 rather than the nonce.
constexpr uint32_t minimumClientVersion = 1008;

// Reads the client's messages with the server's own little-endian reader; every read
// fails on a shortfall.
class WireReader {
public:
    // The reader only borrows the buffer, so the bytes must outlive it.
    WireReader(const uint8_t* data, size_t size) : data_(data), left_(size) {}

    bool u8(uint8_t& v) { return little(v); }
    bool u16(uint16_t& v) { return little(v); }
    // The two bytes are read as unsigned and then reinterpreted, so FF FF yields -1;
    // handleLobbyMessage relies on that to read "leave room".
    bool i16(int16_t& v)
    {
        uint16_t raw = 0;
        if (!little(raw))
            return false;
        v = static_cast<int16_t>(raw);
        return true;
    }
    bool u32(uint32_t& v) { return little(v); }
    bool u64(uint64_t& v) { return little(v); }
    bool boolean(bool& v)
    {
        uint8_t raw = 0;
        if (!u8(raw))
            return false;
        v = raw != 0;
        return true;
    }
    // Reads a u64 count, then that many bytes; a count larger than what remains fails, although
    // the 8 count bytes have already been consumed.
    bool sized(std::vector<uint8_t>& out)
    {
        uint64_t n = 0;
        if (!u64(n) || n > left_)
            return false;
        out.assign(data_, data_ + n);
        data_ += n;
        left_ -= n;
        return true;
    }
    // The bytes are copied as they are, with no check on their encoding.
    bool text(std::string& out)
    {
        std::vector<uint8_t> bytes;
        if (!sized(bytes))
            return false;
        out.assign(bytes.begin(), bytes.end());
        return true;
    }

private:
    // Builds the value from the lowest byte up: the bytes 34 12 give the u16 0x1234. On a
    // shortfall the position stays where it was.
    template <typename T>
    bool little(T& v)
    {
        if (left_ < sizeof(T))
            return false;
        uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<uint64_t>(data_[i]) << (8 * i);
        v = static_cast<T>(value);
        data_ += sizeof(T);
        left_ -= sizeof(T);
        return true;
    }

    const uint8_t* data_;
    size_t left_;
};

// Field order: port offset flag and value, started, participants, disconnected flags. Only these
// four fields go on the wire; reported and recordId stay on the server.
void writeRunningGame(WireWriter& w, const FakeLobbyServer::Running& running)
{
    w.boolean(running.portOffset.has_value());
    if (running.portOffset)
        w.u16(*running.portOffset);
    w.boolean(running.started);
    w.u64(running.participants.size());
    for (uint16_t p : running.participants)
        w.u16(p);
    w.u64(running.disconnected.size());
    for (bool d : running.disconnected)
        w.boolean(d);
}

// The four per-member arrays each carry their own count, and they stay the same length because
// joinRoom and leaveRoom change all of them together.
void writeRoom(WireWriter& w, const FakeLobbyServer::Room& room)
{
    w.text(room.description).u16(room.minPlayers).u16(room.maxPlayers).sized(room.gameConfig);
    w.boolean(room.allowRepeatedPlayerIds).boolean(room.allowGuests);
    w.u64(room.members.size());
    for (uint16_t m : room.members)
        w.u16(m);
    w.u64(room.requestedSlot.size());
    for (int16_t s : room.requestedSlot)
        w.i16(s);
    w.u64(room.assignedSlot.size());
    for (uint16_t s : room.assignedSlot)
        w.u16(s);
    w.u64(room.ready.size());
    for (bool r : room.ready)
        w.boolean(r);
    w.u64(room.startStamp);
    w.boolean(room.running.has_value());
    if (room.running)
        writeRunningGame(w, *room.running);
    w.boolean(room.lastResultsIndex.has_value());
    if (room.lastResultsIndex)
        w.u16(*room.lastResultsIndex);
}

// Ids and results are length-prefixed blobs and names are text, each list with its count first.
void writeGameRecord(WireWriter& w, const GameRecord& record)
{
    w.sized(record.gameConfig).boolean(record.completed).u64(record.time);
    w.u64(record.ids.size());
    for (const auto& id : record.ids)
        w.sized(id);
    w.u64(record.names.size());
    for (const auto& name : record.names)
        w.text(name);
    w.u64(record.slots.size());
    for (uint16_t slot : record.slots)
        w.u16(slot);
    w.u64(record.reportedResults.size());
    for (const auto& result : record.reportedResults)
        w.sized(result);
}

}  // namespace

FakeLobbyServer::FakeLobbyServer(FakeLobbySettings settings)
    : settings_(std::move(settings)), nextToken_(settings_.firstToken)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Any failed setup call throws, so a constructed server is always listening.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::fcntl(listener_, F_SETFL, O_NONBLOCK) != 0)
        throw std::runtime_error("fake lobby server cannot listen");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Setting the lowest bit keeps the state nonzero; a xorshift state of zero would only ever
    // produce zeros.
    randomState_ = std::random_device{}() | 1u;
    deadline_ = std::chrono::steady_clock::now() + settings_.lifetime;
}

// stop() joins the thread first, so no step can run while the sockets are being closed.
FakeLobbyServer::~FakeLobbyServer()
{
    stop();
    for (size_t i = 0; i < connections_.size(); ++i)
        if (connections_[i].fd >= 0)
            ::close(connections_[i].fd);
    ::close(listener_);
}

// Call this at most once: assigning to a thread_ that is still joinable would terminate the
// program.
void FakeLobbyServer::startThread()
{
    thread_ = std::thread([this] { threadMain(); });
}

void FakeLobbyServer::stop()
{
    stopRequested_ = true;
    if (thread_.joinable())
        thread_.join();
}

// The last step after the loop either closes every connection, once the lifetime is over, or gets
// out output queued since the previous pass after a stop.
void FakeLobbyServer::threadMain()
{
    while (!stopRequested_ && !expired()) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    step();
}

bool FakeLobbyServer::expired() const
{
    return std::chrono::steady_clock::now() >= deadline_;
}

void FakeLobbyServer::step()
{
    std::lock_guard lock(mutex_);
    stepLocked();
}

// Connections are never removed: a closed one keeps its slot with fd -1, so connection indices
// held by players, Received entries and tests stay valid. Reading every socket before flushing any
// means replies queued during this step go out in the same step.
void FakeLobbyServer::stepLocked()
{
    if (expired()) {
        for (size_t i = 0; i < connections_.size(); ++i)
            if (connections_[i].fd >= 0)
                closeLocked(i);
        return;
    }
    acceptNew();
    for (size_t i = 0; i < connections_.size(); ++i)
        readFrom(i);
    for (size_t i = 0; i < connections_.size(); ++i)
        flush(i);
}

// Accepts until accept fails, normally with EAGAIN on the non-blocking listener. TCP_NODELAY lets
// each small frame leave immediately instead of being held back by Nagle's algorithm.
void FakeLobbyServer::acceptNew()
{
    for (;;) {
        int fd = ::accept(listener_, nullptr, nullptr);
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        Connection connection;
        connection.fd = fd;
        connections_.push_back(std::move(connection));
    }
}

// Drains the socket until it would block. End of stream or a real error is only noted here, so
// complete messages that already arrived are still handled before the connection closes.
void FakeLobbyServer::readFrom(size_t index)
{
    if (connections_[index].fd < 0)
        return;
    bool peerClosed = false;
    for (;;) {
        uint8_t chunk[4096];
        ssize_t got = ::recv(connections_[index].fd, chunk, sizeof chunk, 0);
        if (got > 0) {
            connections_[index].in.insert(connections_[index].in.end(), chunk, chunk + got);
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            peerClosed = true;
        break;
    }
    size_t position = 0;
    // Re-checked on each pass because handleMessage may close this connection. The buffer is then
    // left as it is, since nothing more will be read from it.
    while (connections_[index].fd >= 0) {
        const std::vector<uint8_t>& in = connections_[index].in;
        if (in.size() - position < 4)
            break;
        // Big-endian length: 00 00 01 02 announces a 258-byte message after the prefix.
        const size_t n = (size_t{in[position]} << 24) | (size_t{in[position + 1]} << 16) |
            (size_t{in[position + 2]} << 8) | size_t{in[position + 3]};
        if (in.size() - position - 4 < n)
            break;
        // The message is copied out, so the handler gets a buffer that nothing else changes.
        std::vector<uint8_t> message(in.begin() + static_cast<std::ptrdiff_t>(position + 4),
                                     in.begin() + static_cast<std::ptrdiff_t>(position + 4 + n));
        position += 4 + n;
        handleMessage(index, message.data(), message.size());
    }
    if (connections_[index].fd < 0)
        return;
    // The consumed bytes are erased once at the end; a partial message stays at the front until
    // the rest arrives.
    connections_[index].in.erase(connections_[index].in.begin(),
                                 connections_[index].in.begin() + static_cast<std::ptrdiff_t>(position));
    if (peerClosed)
        closeLocked(index);
}

// Sending stops at the first split point past what has already been sent. With points {10, 20} and
// 30 queued bytes, one step sends bytes 0–9, the next 10–19, and the one after that the rest, so
// the client sees the data in pieces. Points are taken in the order they are listed.
void FakeLobbyServer::flush(size_t index)
{
    Connection& c = connections_[index];
    if (c.fd < 0)
        return;
    size_t limit = c.out.size();
    for (size_t point : settings_.splitPoints) {
        if (point > c.sent) {
            limit = std::min(limit, point);
            break;
        }
    }
    while (c.sent < limit) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A short or
        // failed send leaves the remaining bytes for the next step.
        ssize_t sent = ::send(c.fd, c.out.data() + c.sent, limit - c.sent, MSG_NOSIGNAL);
        if (sent <= 0)
            break;
        c.sent += static_cast<size_t>(sent);
    }
    // Used by the handshake faults: the connection closes only after every queued byte has gone
    // out.
    if (c.closeWhenFlushed && c.sent == c.out.size())
        closeLocked(index);
}

// Safe to call twice. A logged-in player leaves their room and frees their number, which addPlayer
// may then hand to someone else, and the others see the change in a lobby state broadcast.
void FakeLobbyServer::closeLocked(size_t index)
{
    Connection& c = connections_[index];
    if (c.fd < 0)
        return;
    ::close(c.fd);
    c.fd = -1;
    if (c.player) {
        uint16_t player = *c.player;
        c.player.reset();
        leaveRoom(player);
        players_[player].reset();
        broadcastLobbyStateLocked();
    }
}

// Output for a closed connection is dropped, not queued.
void FakeLobbyServer::queueFrame(size_t connection, const std::vector<uint8_t>& message)
{
    if (connections_[connection].fd < 0)
        return;
    std::vector<uint8_t> bytes = framed(message);
    connections_[connection].out.insert(connections_[connection].out.end(), bytes.begin(), bytes.end());
}

// Every message, including one that is about to be rejected, is logged with its type byte and body
// for tests to inspect. An empty message closes the connection.
void FakeLobbyServer::handleMessage(size_t connection, const uint8_t* data, size_t length)
{
    if (length == 0) {
        closeLocked(connection);
        return;
    }
    received_.push_back({connection, data[0], std::vector<uint8_t>(data + 1, data + length)});
    const auto type = static_cast<LobbyMessageType>(data[0]);
    Connection& c = connections_[connection];
    // The handshake stage selects the only type accepted. A connection given an early answer is
    // still at stage 1, so its lobby messages close it until its AUTH_REQUEST arrives.
    if (c.handshake == 0 && type == LobbyMessageType::VERSION)
        handleVersion(connection, data + 1, length - 1);
    else if (c.handshake == 1 && type == LobbyMessageType::AUTH_REQUEST)
        handleAuthRequest(connection, data + 1, length - 1);
    else if (c.handshake == 2 && c.player)
        handleLobbyMessage(*c.player, type, data + 1, length - 1);
    else
        closeLocked(connection);
}

// The server's VERSION is queued before any outcome, so the client sees it even when it is refused
// or cut off.
void FakeLobbyServer::handleVersion(size_t connection, const uint8_t* body, size_t length)
{
    WireReader in(body, length);
    uint32_t clientVersion = 0;
    if (!in.u32(clientVersion)) {
        closeLocked(connection);
        return;
    }
    Connection& c = connections_[connection];
    // A fixed nonce from the settings lets a test compute the expected login hash in advance.
    c.nonce = settings_.nonce.empty() ? randomBytes(16) : settings_.nonce;
    queueFrame(connection, WireWriter(LobbyMessageType::VERSION).u32(settings_.serverVersion).bytes());

    const std::vector<uint8_t> response =
        WireWriter(LobbyMessageType::CONNECTION_RESPONSE).u8(1).sized(c.nonce).bytes();
    // Fault: only VERSION goes out, and then the connection closes.
    if (settings_.fault == HandshakeFault::CloseAfterVersion) {
        c.closeWhenFlushed = true;
        return;
    }
    // Fault: the connection closes after the first 7 bytes of the framed response, in the middle
    // of a message.
    if (settings_.fault == HandshakeFault::CloseInsideConnectionResponse) {
        const std::vector<uint8_t> partial = framed(response);
        c.out.insert(c.out.end(), partial.begin(), partial.begin() + 7);
        c.closeWhenFlushed = true;
        return;
    }
    // A refusal leaves the connection open at stage 0.
    if (!settings_.acceptClientVersion || clientVersion < minimumClientVersion) {
        queueFrame(connection, WireWriter(LobbyMessageType::CONNECTION_RESPONSE).u8(0).bytes());
        return;
    }
    queueFrame(connection, response);
    c.handshake = 1;
    if (settings_.answerEagerly) {
        // The player number is given before the request that proves the account has
        // arrived; the request is checked when it comes.
        uint16_t player = addPlayer(connection, {}, "Player", false);
        queueFrame(connection, WireWriter(LobbyMessageType::AUTH_RESPONSE).u8(1).u16(7).u16(9).u16(player).bytes());
        c.eagerAnswered = true;
        if (settings_.announceAfterLogin)
            announceTo(connection);
    }
}

// The body is a length-prefixed id, followed by a u64 hash only when the id is non-empty; an empty
// id asks for a new guest account.
void FakeLobbyServer::handleAuthRequest(size_t connection, const uint8_t* body, size_t length)
{
    WireReader in(body, length);
    std::vector<uint8_t> id;
    std::optional<uint64_t> hash;
    uint64_t value = 0;
    if (!in.sized(id) || (!id.empty() && !in.u64(value))) {
        closeLocked(connection);
        return;
    }
    if (!id.empty())
        hash = value;

    Connection& c = connections_[connection];
    // For an early answer, the placeholder player is freed before login. addPlayer then reuses the
    // lowest free number, which must be the number already announced, or the connection closes.
    // Any failure here closes the connection instead of sending a refusal, and no guest
    // credentials are sent.
    if (c.eagerAnswered) {
        std::string reason;
        std::vector<uint8_t> secret;
        const uint16_t eagerPlayer = *c.player;
        c.player.reset();
        players_[eagerPlayer].reset();
        std::optional<uint16_t> player = login(connection, id, hash, reason, secret);
        if (!player || *player != eagerPlayer) {
            closeLocked(connection);
            return;
        }
        c.handshake = 2;
        return;
    }

    std::string reason;
    std::vector<uint8_t> secret;
    std::optional<uint16_t> player = login(connection, id, hash, reason, secret);
    if (!player) {
        // The connection stays open: the client ends the attempt itself.
        queueFrame(connection, WireWriter(LobbyMessageType::AUTH_RESPONSE).u8(0).text(reason).bytes());
        return;
    }
    // A new guest receives its id and secret before AUTH_RESPONSE, so it can log in again later.
    if (id.empty())
        queueFrame(connection,
                   WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized(players_[*player]->id).sized(secret).bytes());
    queueFrame(connection, WireWriter(LobbyMessageType::AUTH_RESPONSE).u8(1).u16(7).u16(9).u16(*player).bytes());
    c.handshake = 2;
    if (settings_.announceAfterLogin)
        announceTo(connection);
}

// A configured refusal overrides everything, guest requests included.
std::optional<uint16_t> FakeLobbyServer::login(size_t connection, const std::vector<uint8_t>& id,
                                               std::optional<uint64_t> hash, std::string& reason,
                                               std::vector<uint8_t>& guestSecretOut)
{
    if (settings_.refuseLoginReason) {
        reason = *settings_.refuseLoginReason;
        return std::nullopt;
    }
    // A guest becomes a real account: 8 random id bytes, a 16-byte secret stored both as its
    // password and in guestSecrets_, and a numbered name such as "Guest 1", then "Guest 2".
    if (id.empty()) {
        std::vector<uint8_t> guestId = randomBytes(8);
        guestSecretOut = randomBytes(16);
        guestSecrets_[guestId] = guestSecretOut;
        const std::string name = "Guest " + std::to_string(++guestCount_);
        accounts_[guestId] = {guestSecretOut, name};
        return addPlayer(connection, guestId, name, true);
    }
    // The hash must match this connection's own nonce. A returning guest keeps its guest flag,
    // because its id is still in guestSecrets_.
    auto account = accounts_.find(id);
    if (account == accounts_.end() || !hash ||
        *hash != expectedHash(connections_[connection].nonce, account->second.first)) {
        reason = "Invalid credentials";
        return std::nullopt;
    }
    return addPlayer(connection, id, account->second.second, guestSecrets_.count(id) != 0);
}

// Takes the lowest free player number, so 0, 1, 2 and then a freed 1 is reused before 3 is added.
// New players start outside any room.
uint16_t FakeLobbyServer::addPlayer(size_t connection, const std::vector<uint8_t>& id, const std::string& name,
                                    bool guest)
{
    size_t number = 0;
    while (number < players_.size() && players_[number])
        ++number;
    if (number == players_.size())
        players_.emplace_back();
    players_[number] = Player{connection, id, name, guest, -1};
    connections_[connection].player = static_cast<uint16_t>(number);
    return static_cast<uint16_t>(number);
}

// Lobby state and names go to every logged-in connection; results go to this connection only.
void FakeLobbyServer::announceTo(size_t connection)
{
    broadcastLobbyStateLocked();
    broadcastPlayerNames();
    sendGameResults(connection);
}

void FakeLobbyServer::handleLobbyMessage(uint16_t player, LobbyMessageType type, const uint8_t* body, size_t length)
{
    const size_t connection = players_[player]->connection;
    WireReader in(body, length);
    switch (type) {
    case LobbyMessageType::MOVE_TO_GAME_ROOM: {
        int16_t room = 0;
        if (!in.i16(room))
            break;
        // A negative room means leave. A move into a room that is missing, full, running or closed
        // to guests is ignored, yet the lobby state is still broadcast and the connection stays
        // open.
        if (room < 0) {
            leaveRoom(player);
        } else if (static_cast<size_t>(room) < rooms_.size() && rooms_[static_cast<size_t>(room)]) {
            const Room& target = *rooms_[static_cast<size_t>(room)];
            if (target.members.size() != target.maxPlayers && !target.running &&
                (target.allowGuests || !players_[player]->guest)) {
                leaveRoom(player);
                joinRoom(player, static_cast<uint16_t>(room));
            }
        }
        broadcastLobbyStateLocked();
        return;
    }
    case LobbyMessageType::SET_READY_STATE:
    case LobbyMessageType::MOVE_TO_SLOT: {
        bool ready = false;
        int16_t slot = 0;
        // One reader is picked by type, and a short body falls through to the closing path. A
        // player outside any room changes nothing but still causes a broadcast.
        if (type == LobbyMessageType::SET_READY_STATE ? !in.boolean(ready) : !in.i16(slot))
            break;
        if (players_[player]->room >= 0) {
            Room& room = *rooms_[static_cast<size_t>(players_[player]->room)];
            size_t member =
                static_cast<size_t>(std::find(room.members.begin(), room.members.end(), player) - room.members.begin());
            if (type == LobbyMessageType::SET_READY_STATE) {
                room.ready[member] = ready;
            } else {
                room.requestedSlot[member] = slot;
                assignSlots(room);
            }
        }
        broadcastLobbyStateLocked();
        return;
    }
    case LobbyMessageType::CREATE_GAME: {
        Room room;
        // The client sends description, config, minimum, maximum and the two flags, which is a
        // different order from the one writeRoom uses.
        if (!in.text(room.description) || !in.sized(room.gameConfig) || !in.u16(room.minPlayers) ||
            !in.u16(room.maxPlayers) || !in.boolean(room.allowRepeatedPlayerIds) || !in.boolean(room.allowGuests))
            break;
        room.startStamp = nextStamp_++;
        // The creator leaves their old room and becomes the first member of the new one, which
        // makes them the one allowed to start it.
        leaveRoom(player);
        const uint16_t index = placeRoom(std::move(room));
        joinRoom(player, index);
        broadcastLobbyStateLocked();
        return;
    }
    case LobbyMessageType::GAME_START: {
        uint64_t stamp = 0;
        if (!in.u64(stamp))
            break;
        startGame(player, stamp);
        return;
    }
    case LobbyMessageType::GAME_END: {
        std::vector<uint8_t> result;
        if (!in.sized(result))
            break;
        reportGameEnd(player, result);
        return;
    }
    case LobbyMessageType::CHANGE_NAME: {
        std::string name;
        if (!in.text(name))
            break;
        players_[player]->name = name;
        // The account name changes too, so a later login under the same id brings the new name
        // back.
        accounts_[players_[player]->id].second = name;
        broadcastPlayerNames();
        return;
    }
    case LobbyMessageType::KEEP_ALIVE:
        return;
    case LobbyMessageType::REQUEST_RECORDING: {
        uint16_t id = 0;
        if (!in.u16(id))
            break;
        auto found = recordings_.find(id);
        // An unknown id gets a SERVER_ERROR whose first byte is 0; the connection stays open.
        if (found == recordings_.end())
            queueFrame(connection,
                       WireWriter(LobbyMessageType::SERVER_ERROR).u8(0).text("Recording not found").bytes());
        else
            queueFrame(connection, WireWriter(LobbyMessageType::RECORDING_DATA).u16(id).sized(found->second).bytes());
        return;
    }
    case LobbyMessageType::UPLOAD_RECORDING: {
        std::vector<uint8_t> file;
        if (!in.sized(file))
            break;
        // Every upload is kept for tests. One sent during a running game also becomes the
        // recording for that game's record id, so REQUEST_RECORDING can return it.
        uploads_.push_back(file);
        int16_t room = players_[player]->room;
        if (room >= 0 && rooms_[static_cast<size_t>(room)]->running)
            recordings_[rooms_[static_cast<size_t>(room)]->running->recordId] = file;
        return;
    }
    default:
        break;
    }
    // A message this server does not take, or one that runs short: the client is broken.
    closeLocked(connection);
}

// The member is removed at the same index from all four parallel arrays, which keeps them aligned.
// In a running game the player is marked disconnected, so reportGameEnd stops waiting for them.
// The last member leaving frees the room slot for placeRoom to reuse.
void FakeLobbyServer::leaveRoom(uint16_t player)
{
    const int16_t index = players_[player]->room;
    if (index < 0)
        return;
    players_[player]->room = -1;
    Room& room = *rooms_[static_cast<size_t>(index)];
    auto found = std::find(room.members.begin(), room.members.end(), player);
    if (found != room.members.end()) {
        const auto member = found - room.members.begin();
        room.members.erase(found);
        room.requestedSlot.erase(room.requestedSlot.begin() + member);
        room.assignedSlot.erase(room.assignedSlot.begin() + member);
        room.ready.erase(room.ready.begin() + member);
    }
    if (room.running) {
        for (size_t p = 0; p < room.running->participants.size(); ++p)
            if (room.running->participants[p] == player)
                room.running->disconnected[p] = true;
    }
    if (room.members.empty())
        rooms_[static_cast<size_t>(index)].reset();
    else
        assignSlots(room);
}

// New members have no requested slot and are not ready; the room index is recorded so leaveRoom
// can find the room.
void FakeLobbyServer::joinRoom(uint16_t player, uint16_t index)
{
    Room& room = *rooms_[index];
    room.members.push_back(player);
    room.requestedSlot.push_back(-1);
    room.assignedSlot.push_back(0);
    room.ready.push_back(false);
    assignSlots(room);
    players_[player]->room = static_cast<int16_t>(index);
}

// Two passes. Requested slots go first, in member order, and the first member to ask for a slot
// gets it. Everyone else then takes the lowest free slot. Requests {2, 2, -1} give slots 2, 0 and
// 1.
void FakeLobbyServer::assignSlots(Room& room)
{
    std::set<uint16_t> taken;
    std::vector<bool> placed(room.members.size(), false);
    for (size_t m = 0; m < room.members.size(); ++m) {
        int16_t wanted = room.requestedSlot[m];
        if (wanted >= 0 && taken.insert(static_cast<uint16_t>(wanted)).second) {
            room.assignedSlot[m] = static_cast<uint16_t>(wanted);
            placed[m] = true;
        }
    }
    for (size_t m = 0; m < room.members.size(); ++m) {
        if (placed[m])
            continue;
        uint16_t slot = 0;
        while (taken.count(slot))
            ++slot;
        taken.insert(slot);
        room.assignedSlot[m] = slot;
    }
}

void FakeLobbyServer::startGame(uint16_t player, uint64_t stamp)
{
    const size_t connection = players_[player]->connection;
    const int16_t index = players_[player]->room;
    Room* room = index >= 0 ? &*rooms_[static_cast<size_t>(index)] : nullptr;
    const bool allReady = room && std::all_of(room->ready.begin(), room->ready.end(), [](bool r) { return r; });
    // Only the first member may start, with the room's current stamp, once every member is ready,
    // the room is not running and it has at least minPlayers members. Any failure sends a
    // SERVER_ERROR whose first byte is 0.
    if (!room || room->members.front() != player || stamp != room->startStamp || !allReady || room->running ||
        room->members.size() < room->minPlayers) {
        queueFrame(connection, WireWriter(LobbyMessageType::SERVER_ERROR).u8(0).text("Cannot start the game").bytes());
        return;
    }

    Running running;
    if (settings_.gameServerPort)
        running.portOffset = static_cast<uint16_t>(*settings_.gameServerPort - port_);
    running.started = settings_.gameStartedAtOnce;
    running.participants = room->members;
    running.disconnected.assign(room->members.size(), false);
    running.reported.assign(room->members.size(), false);
    // Records added through addGameRecord move this id along, because it counts every record held
    // so far.
    running.recordId = static_cast<uint16_t>(settings_.firstResultIndex + records_.size());

    GameRecord record;
    record.gameConfig = room->gameConfig;
    record.time = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    for (uint16_t member : room->members) {
        record.ids.push_back(players_[member]->id);
        record.names.push_back(players_[member]->name);
    }
    record.slots = room->assignedSlot;
    record.reportedResults.assign(room->members.size(), {});
    records_.push_back(std::move(record));
    room->running = std::move(running);
    // A new stamp means a second GAME_START carrying the old stamp is refused.
    room->startStamp = nextStamp_++;

    // Each member gets its own token, counting up in member order, and lastTokens_ keeps only this
    // game's tokens.
    lastTokens_.clear();
    for (uint16_t member : room->members) {
        lastTokens_[member] = nextToken_;
        queueFrame(players_[member]->connection, WireWriter(LobbyMessageType::GAME_START).u64(nextToken_++).bytes());
    }
    broadcastLobbyStateLocked();
}

// Ignored outside a running game. Only the first report from each participant counts, and any
// later one is dropped.
void FakeLobbyServer::reportGameEnd(uint16_t player, const std::vector<uint8_t>& result)
{
    const int16_t index = players_[player]->room;
    if (index < 0 || !rooms_[static_cast<size_t>(index)]->running)
        return;
    Running& running = *rooms_[static_cast<size_t>(index)]->running;
    for (size_t p = 0; p < running.participants.size(); ++p) {
        if (running.participants[p] == player && !running.reported[p]) {
            running.reported[p] = true;
            recordWithId(running.recordId).reportedResults[p] = result;
            break;
        }
    }
    // The game completes once every participant has either reported or been marked disconnected.
    // With three participants, one of them disconnected, two reports are enough.
    for (size_t p = 0; p < running.participants.size(); ++p)
        if (!running.reported[p] && !running.disconnected[p])
            return;
    completeGame(static_cast<uint16_t>(index));
}

// The room keeps the finished record's id, leaves the running state, and has every member unready
// again, so a new start needs fresh ready messages. Results go to each connection at stage 2 only.
void FakeLobbyServer::completeGame(uint16_t index)
{
    Room& room = *rooms_[index];
    recordWithId(room.running->recordId).completed = true;
    room.lastResultsIndex = room.running->recordId;
    room.running.reset();
    std::fill(room.ready.begin(), room.ready.end(), false);
    broadcastLobbyStateLocked();
    for (size_t c = 0; c < connections_.size(); ++c)
        if (connections_[c].fd >= 0 && connections_[c].handshake == 2)
            sendGameResults(c);
}

// Empty slots are reused lowest first, so room indices stay stable while other rooms come and go.
uint16_t FakeLobbyServer::placeRoom(Room room)
{
    size_t index = 0;
    while (index < rooms_.size() && rooms_[index])
        ++index;
    if (index == rooms_.size())
        rooms_.emplace_back();
    rooms_[index] = std::move(room);
    return static_cast<uint16_t>(index);
}

// Ids count on from firstResultIndex in 16 bits, as the client counts them.
GameRecord& FakeLobbyServer::recordWithId(uint16_t id)
{
    // The subtraction wraps in 16 bits: with firstResultIndex 65535, id 1 maps to index 2. at()
    // throws if there is no such record.
    return records_.at(static_cast<uint16_t>(id - static_cast<uint16_t>(settings_.firstResultIndex)));
}

// Only open connections that have a player receive it, including those that got an early answer.
void FakeLobbyServer::broadcastLobbyStateLocked()
{
    const std::vector<uint8_t> message = lobbyStateMessage();
    for (size_t c = 0; c < connections_.size(); ++c) {
        if (connections_[c].fd < 0 || !connections_[c].player)
            continue;
        queueFrame(c, message);
        // Every lobby state clears a client's running-game picture, so a player in a
        // running game gets it again at once.
        const int16_t index = players_[*connections_[c].player]->room;
        if (index >= 0 && rooms_[static_cast<size_t>(index)]->running)
            queueFrame(c, runningGameStateMessage(*rooms_[static_cast<size_t>(index)]->running));
    }
}

// Unlike a broadcast, this reaches only the members of that room.
void FakeLobbyServer::sendRunningGameState(uint16_t index)
{
    const Running& running = *rooms_[index]->running;
    for (uint16_t member : rooms_[index]->members)
        queueFrame(players_[member]->connection, runningGameStateMessage(running));
}

void FakeLobbyServer::broadcastPlayerNames()
{
    const std::vector<uint8_t> message = playerNamesMessage();
    for (size_t c = 0; c < connections_.size(); ++c)
        if (connections_[c].player)
            queueFrame(c, message);
}

void FakeLobbyServer::sendGameResults(size_t connection)
{
    queueFrame(connection, gameResultsMessage());
}

// Empty entries keep their place, so positions match player numbers and room indices.
std::vector<uint8_t> FakeLobbyServer::lobbyStateMessage() const
{
    WireWriter w(LobbyMessageType::LOBBY_STATE);
    w.u64(players_.size());
    for (const auto& player : players_) {
        w.boolean(player.has_value());
        if (player)
            w.sized(player->id).i16(player->room);
    }
    w.u64(rooms_.size());
    for (const auto& room : rooms_) {
        w.boolean(room.has_value());
        if (room)
            writeRoom(w, *room);
    }
    return w.bytes();
}

std::vector<uint8_t> FakeLobbyServer::runningGameStateMessage(const Running& running) const
{
    WireWriter w(LobbyMessageType::RUNNING_GAME_STATE);
    writeRunningGame(w, running);
    return w.bytes();
}

std::vector<uint8_t> FakeLobbyServer::playerNamesMessage() const
{
    WireWriter w(LobbyMessageType::PLAYER_NAMES);
    // The count covers only the players that exist, because empty entries are skipped in the list
    // that follows.
    size_t count = std::count_if(players_.begin(), players_.end(), [](const auto& p) { return p.has_value(); });
    w.u64(count);
    for (const auto& player : players_)
        if (player)
            w.sized(player->id).text(player->name).boolean(player->guest);
    return w.bytes();
}

// Every record is sent each time, with the index of the first one.
std::vector<uint8_t> FakeLobbyServer::gameResultsMessage() const
{
    WireWriter w(LobbyMessageType::GAME_RESULTS);
    w.u32(settings_.firstResultIndex).u64(records_.size());
    for (const GameRecord& record : records_)
        writeGameRecord(w, record);
    return w.bytes();
}

// The XXH3 64-bit hash of nonce, then secret, then the salt from the settings; the client must
// combine them in the same order.
uint64_t FakeLobbyServer::expectedHash(const std::vector<uint8_t>& nonce, const std::vector<uint8_t>& secret) const
{
    std::vector<uint8_t> input = nonce;
    input.insert(input.end(), secret.begin(), secret.end());
    input.insert(input.end(), settings_.loginSalt.begin(), settings_.loginSalt.end());
    return XXH3_64bits(input.data(), input.size());
}

// One xorshift step per byte, with each byte taken from bits 11 and up of the state.
std::vector<uint8_t> FakeLobbyServer::randomBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        randomState_ ^= randomState_ << 13;
        randomState_ ^= randomState_ >> 17;
        randomState_ ^= randomState_ << 5;
        b = static_cast<uint8_t>(randomState_ >> 11);
    }
    return bytes;
}

// The secret stored here is what expectedHash combines with the nonce at login.
void FakeLobbyServer::addAccount(const std::vector<uint8_t>& id, const std::vector<uint8_t>& secret,
                                 const std::string& name)
{
    std::lock_guard lock(mutex_);
    accounts_[id] = {secret, name};
}

void FakeLobbyServer::addGameRecord(const GameRecord& record)
{
    std::lock_guard lock(mutex_);
    records_.push_back(record);
}

uint16_t FakeLobbyServer::addRoom(const Room& room)
{
    std::lock_guard lock(mutex_);
    return placeRoom(room);
}

void FakeLobbyServer::addRecording(uint16_t recordId, const std::vector<uint8_t>& file)
{
    std::lock_guard lock(mutex_);
    recordings_[recordId] = file;
}

// Flushes at once, but split points still apply, and connection must be an index that exists.
void FakeLobbyServer::sendMessage(size_t connection, const std::vector<uint8_t>& message)
{
    std::lock_guard lock(mutex_);
    queueFrame(connection, message);
    flush(connection);
}

// Goes around the framing, so a test can send malformed or partial frames.
void FakeLobbyServer::sendRawBytes(size_t connection, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(mutex_);
    connections_[connection].out.insert(connections_[connection].out.end(), bytes.begin(), bytes.end());
    flush(connection);
}

// True only while the connection is open, everything queued has been handed to the kernel, and
// SIOCOUTQ reports nothing left in the socket's send queue.
bool FakeLobbyServer::delivered(size_t connection) const
{
    std::lock_guard lock(mutex_);
    const Connection& c = connections_[connection];
    int unacknowledged = 0;
    return c.fd >= 0 && c.sent == c.out.size() && ::ioctl(c.fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

void FakeLobbyServer::sendServerError(size_t connection, bool fatal, const std::string& text)
{
    std::lock_guard lock(mutex_);
    queueFrame(connection, WireWriter(LobbyMessageType::SERVER_ERROR).boolean(fatal).text(text).bytes());
    flush(connection);
}

void FakeLobbyServer::broadcastLobbyState()
{
    std::lock_guard lock(mutex_);
    broadcastLobbyStateLocked();
}

// The room must have a running game. Only that room's members receive the new state.
void FakeLobbyServer::markGameStarted(uint16_t room)
{
    std::lock_guard lock(mutex_);
    rooms_[room]->running->started = true;
    sendRunningGameState(room);
}

// No completion check runs here; the game completes on the next report that finds every other
// participant done.
void FakeLobbyServer::markDisconnected(uint16_t room, size_t participant)
{
    std::lock_guard lock(mutex_);
    rooms_[room]->running->disconnected[participant] = true;
    sendRunningGameState(room);
}

void FakeLobbyServer::closeConnection(size_t connection)
{
    std::lock_guard lock(mutex_);
    closeLocked(connection);
}

std::vector<FakeLobbyServer::Received> FakeLobbyServer::received() const
{
    std::lock_guard lock(mutex_);
    return received_;
}

size_t FakeLobbyServer::countReceived(LobbyMessageType type) const
{
    return countReceived(static_cast<uint8_t>(type));
}

// Takes a raw byte, so tests can also count types outside the enum.
size_t FakeLobbyServer::countReceived(uint8_t type) const
{
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(
        std::count_if(received_.begin(), received_.end(), [type](const Received& r) { return r.type == type; }));
}

std::vector<std::vector<uint8_t>> FakeLobbyServer::uploads() const
{
    std::lock_guard lock(mutex_);
    return uploads_;
}

// Returns a copy, and nullopt both for an index out of range and for an empty slot.
std::optional<FakeLobbyServer::Room> FakeLobbyServer::room(uint16_t index) const
{
    std::lock_guard lock(mutex_);
    return index < rooms_.size() ? rooms_[index] : std::nullopt;
}

std::vector<GameRecord> FakeLobbyServer::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

std::map<uint16_t, uint64_t> FakeLobbyServer::lastTokens() const
{
    std::lock_guard lock(mutex_);
    return lastTokens_;
}

std::optional<std::vector<uint8_t>> FakeLobbyServer::guestSecret(const std::vector<uint8_t>& id) const
{
    std::lock_guard lock(mutex_);
    auto found = guestSecrets_.find(id);
    if (found == guestSecrets_.end())
        return std::nullopt;
    return found->second;
}

// Closed connections are counted too, since their entries are never removed.
size_t FakeLobbyServer::connectionCount() const
{
    std::lock_guard lock(mutex_);
    return connections_.size();
}
