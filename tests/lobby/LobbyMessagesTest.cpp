/*
 * Checks the lobby message encoders and decoders against byte layouts written out by hand, and
 * checks the field decoders underneath them. The helpers cat, len and text build those layouts,
 * and messageCases builds one table of every message with a body. The first three tests walk that
 * table: each golden layout starts with the message's type byte, and the decoders are given only
 * the body after it. The remaining tests feed bodies that are cut short or carry oversized counts,
 * then check both the refusal and exactly which parts of a pre-filled target were overwritten and
 * which kept.
 */
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteReader.h"
#include "LobbyMessages.h"
#include "WireWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins hand-written pieces of a message.
Bytes cat(std::initializer_list<Bytes> pieces)
{
    Bytes bytes;
    // Pieces are appended in the order given, so a layout reads top to bottom in wire order.
    for (const Bytes& piece : pieces)
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    return bytes;
}

// A uint64 length or count as it stands on the wire.
Bytes len(uint8_t n)
{
    // The count goes in the low byte and the other seven bytes are zero, so this covers only
    // counts up to 255, little-endian; for example len(2) gives 02 00 00 00 00 00 00 00.
    return {n, 0, 0, 0, 0, 0, 0, 0};
}

Bytes text(const std::string& s)
{
    // Raw characters only, with no length prefix and no terminator; callers put len() in front
    // where the wire needs one.
    return Bytes(s.begin(), s.end());
}

// One message: its golden bytes written out by hand, what the encoder makes of a value,
// and a decoder that reads the body back and says whether it found that value.
struct MessageCase {
    // Printed with each failed expectation so the failing case can be identified.
    std::string name;
    // Starts with the type byte; the decoding tests strip that byte before reading the body.
    Bytes golden;
    Bytes encoded;
    // Returns whether the decoder succeeded and reports in matches whether it produced the
    // expected value; the two results are checked separately.
    std::function<bool(ByteReader&, bool& matches)> decode;
};

template <typename Value, typename Decode>
MessageCase messageCase(std::string name, LobbyMessageType type, const Bytes& body, Value value, Decode decode,
                        Bytes golden)
{
    // The expected value and the decoder are captured by copy. Each call decodes into a fresh
    // value-initialised Value, so nothing is carried over between calls.
    return {std::move(name), std::move(golden), makeLobbyMessage(type, body),
            [value, decode](ByteReader& in, bool& matches) {
                Value decoded{};
                bool ok = decode(in, decoded);
                // Computed even when ok is false; the truncation test ignores it.
                matches = decoded == value;
                return ok;
            }};
}

// participants and disconnected are parallel lists of the same length.
RunningGameState sampleRunningGame()
{
    RunningGameState game;
    // On the wire this becomes a presence byte 01 followed by 09 00.
    game.serverPortOffset = 9;
    game.started = true;
    game.participants = {5, 7};
    game.disconnected = {false, true};
    return game;
}

// clang-format off
const Bytes sampleRunningGameBytes = cat({
    {0x01, 0x09, 0x00},                  // serverPortOffset present, 9
    {0x01},                              // started
    len(2), {0x05, 0x00, 0x07, 0x00},    // participants
    len(2), {0x00, 0x01},                // disconnected
});

// Every field gets a value different from its default, so a decoder that skipped a field would
// fail the comparison.
RoomRecord sampleRoom()
{
    RoomRecord room;
    room.description = "R";
    room.minPlayers = 2;
    room.maxPlayers = 4;
    room.gameConfig = {0xC1};
    room.allowRepeatedPlayerIds = true;
    room.allowGuests = false;
    room.members = {5, 7};
    // -1 is written as the two's-complement bytes FF FF.
    room.requestedSlot = {-1, 1};
    room.assignedSlot = {0, 1};
    room.ready = {true, false};
    room.startStamp = 0x1122334455667788ull;
    room.runningGame = sampleRunningGame();
    room.lastResultsIndex = 0x0102;
    return room;
}

// Integers are little-endian, so startStamp's bytes appear reversed. runningGame and
// lastResultsIndex are each preceded by a presence byte 01.
const Bytes sampleRoomBytes = cat({
    len(1), text("R"),                              // description
    {0x02, 0x00, 0x04, 0x00},                       // minPlayers, maxPlayers
    len(1), {0xC1},                                 // gameConfig
    {0x01, 0x00},                                   // allowRepeatedPlayerIds, allowGuests
    len(2), {0x05, 0x00, 0x07, 0x00},               // members
    len(2), {0xFF, 0xFF, 0x01, 0x00},               // requestedSlot
    len(2), {0x00, 0x00, 0x01, 0x00},               // assignedSlot
    len(2), {0x01, 0x00},                           // ready
    {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11},  // startStamp
    {0x01}, sampleRunningGameBytes,                 // runningGame
    {0x01, 0x02, 0x01},                             // lastResultsIndex
});

LobbyState sampleLobby()
{
    LobbyState lobby;
    // A present entry is written as 01 and then its fields, and an absent one as a lone 00. The
    // player's room 1 becomes 01 00.
    lobby.players = {PlayerRecord{{0xA1, 0xA2}, 1}, std::nullopt};
    lobby.rooms = {std::nullopt, sampleRoom()};
    return lobby;
}

const Bytes sampleLobbyBytes = cat({
    len(2),
    {0x01}, len(2), {0xA1, 0xA2}, {0x01, 0x00},  // player 0 in room 1
    {0x00},                                      // player 1 absent
    len(2),
    {0x00},                                      // room 0 absent
    {0x01}, sampleRoomBytes,
});

// The completed flag sits at byte 9 of the encoding: eight length bytes plus one config byte come
// first.
GameRecord sampleRecord()
{
    GameRecord record;
    record.gameConfig = {0xAA};
    record.completed = true;
    record.time = 0x0102030405060708ull;
    record.ids = {{0x01}};
    record.names = {"N"};
    record.slots = {3};
    record.reportedResults = {{0xEE}};
    return record;
}

const Bytes sampleRecordBytes = cat({
    len(1), {0xAA}, {0x01}, {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01},
    len(1), len(1), {0x01},
    len(1), len(1), text("N"),
    len(1), {0x03, 0x00},
    len(1), len(1), {0xEE},
});

// Bundles the two outputs of decodeGameResults so that messageCase can compare them as a single
// value through the defaulted ==.
struct GameResults {
    uint32_t firstIndex = 0;
    std::vector<GameRecord> records;
    bool operator==(const GameResults&) const = default;
};

// Rebuilt on every call. KEEP_ALIVE has no body, so it is not in this table and is checked on its
// own.
std::vector<MessageCase> messageCases()
{
    using T = LobbyMessageType;
    // Serves both as the request id and as the bytes expected right after its length.
    const Bytes id8 = {1, 2, 3, 4, 5, 6, 7, 8};
    return {
        messageCase("VERSION", T::VERSION, encodeVersion(lobbyClientVersion), lobbyClientVersion, decodeVersion,
                    {0x00, 0xF0, 0x03, 0x00, 0x00}),
        messageCase("CONNECTION_RESPONSE accepted", T::CONNECTION_RESPONSE,
                    encodeConnectionResponse({true, {0xAB, 0xCD}}), ConnectionResponse{true, {0xAB, 0xCD}},
                    decodeConnectionResponse, cat({{0x01, 0x01}, len(2), {0xAB, 0xCD}})),
        messageCase("CONNECTION_RESPONSE refused", T::CONNECTION_RESPONSE, encodeConnectionResponse({false, {}}),
                    ConnectionResponse{false, {}}, decodeConnectionResponse, {0x01, 0x00}),
        messageCase("AUTH_REQUEST", T::AUTH_REQUEST, encodeAuthRequest({id8, 0x1122334455667788ull}),
                    AuthRequest{id8, 0x1122334455667788ull}, decodeAuthRequest,
                    cat({{0x02}, len(8), id8, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}})),
        messageCase("AUTH_REQUEST guest", T::AUTH_REQUEST, encodeAuthRequest({}), AuthRequest{}, decodeAuthRequest,
                    {0x02, 0, 0, 0, 0, 0, 0, 0, 0}),
        messageCase("AUTH_RESPONSE ok", T::AUTH_RESPONSE, encodeAuthResponse({true, "", 1, 2, 0x0304}),
                    AuthResponse{true, "", 1, 2, 0x0304}, decodeAuthResponse,
                    {0x03, 0x01, 0x01, 0x00, 0x02, 0x00, 0x04, 0x03}),
        messageCase("AUTH_RESPONSE refused", T::AUTH_RESPONSE, encodeAuthResponse({false, "No", 0, 0, 0}),
                    AuthResponse{false, "No", 0, 0, 0}, decodeAuthResponse,
                    cat({{0x03, 0x00}, len(2), text("No")})),
        messageCase("LOBBY_STATE", T::LOBBY_STATE, encodeLobbyState(sampleLobby()), sampleLobby(), readLobbyState,
                    cat({{0x04}, sampleLobbyBytes})),
        messageCase("MOVE_TO_GAME_ROOM leave", T::MOVE_TO_GAME_ROOM, encodeMoveToGameRoom(-1), int16_t{-1},
                    decodeMoveToGameRoom, {0x05, 0xFF, 0xFF}),
        messageCase("MOVE_TO_GAME_ROOM 3", T::MOVE_TO_GAME_ROOM, encodeMoveToGameRoom(3), int16_t{3},
                    decodeMoveToGameRoom, {0x05, 0x03, 0x00}),
        messageCase("SET_READY_STATE", T::SET_READY_STATE, encodeSetReadyState(true), true, decodeSetReadyState,
                    {0x06, 0x01}),
        messageCase("MOVE_TO_SLOT automatic", T::MOVE_TO_SLOT, encodeMoveToSlot(-1), int16_t{-1}, decodeMoveToSlot,
                    {0x07, 0xFF, 0xFF}),
        messageCase("MOVE_TO_SLOT 258", T::MOVE_TO_SLOT, encodeMoveToSlot(258), int16_t{258}, decodeMoveToSlot,
                    {0x07, 0x02, 0x01}),
        messageCase("CREATE_GAME", T::CREATE_GAME, encodeCreateGame({"Hi", {0xC0, 0xC1}, 2, 4, true, false}),
                    CreateGameRequest{"Hi", {0xC0, 0xC1}, 2, 4, true, false}, decodeCreateGame,
                    cat({{0x08}, len(2), text("Hi"), len(2), {0xC0, 0xC1}, {0x02, 0x00, 0x04, 0x00, 0x01, 0x00}})),
        messageCase("GAME_START", T::GAME_START, encodeGameStart(0x0102030405060708ull), uint64_t{0x0102030405060708ull},
                    decodeGameStart, {0x09, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}),
        messageCase("RUNNING_GAME_STATE", T::RUNNING_GAME_STATE, encodeRunningGameState(sampleRunningGame()),
                    sampleRunningGame(), readRunningGameState, cat({{0x0A}, sampleRunningGameBytes})),
        messageCase("GAME_END", T::GAME_END, encodeGameEnd(Bytes{0x01, 0x02}), Bytes{0x01, 0x02}, decodeGameEnd,
                    cat({{0x0B}, len(2), {0x01, 0x02}})),
        messageCase("GAME_END without result", T::GAME_END, encodeGameEnd(Bytes{}), Bytes{}, decodeGameEnd,
                    {0x0B, 0, 0, 0, 0, 0, 0, 0, 0}),
        messageCase("GAME_RESULTS", T::GAME_RESULTS, encodeGameResults(100, {sampleRecord()}),
                    GameResults{100, {sampleRecord()}},
                    [](ByteReader& in, GameResults& out) { return decodeGameResults(in, out.firstIndex, out.records); },
                    cat({{0x0C, 100, 0, 0, 0}, len(1), sampleRecordBytes})),
        messageCase("PLAYER_NAMES", T::PLAYER_NAMES,
                    encodePlayerNames({{{0x01}, "A", false}, {{0x02}, "Bo", true}}),
                    std::vector<PlayerInfo>{{{0x01}, "A", false}, {{0x02}, "Bo", true}}, decodePlayerNames,
                    cat({{0x0D}, len(2), len(1), {0x01}, len(1), text("A"), {0x00}, len(1), {0x02}, len(2),
                         text("Bo"), {0x01}})),
        messageCase("CHANGE_NAME", T::CHANGE_NAME, encodeChangeName("Bo"), std::string("Bo"), decodeChangeName,
                    cat({{0x0E}, len(2), text("Bo")})),
        messageCase("SERVER_ERROR", T::SERVER_ERROR, encodeServerError({true, "Oops"}), ServerError{true, "Oops"},
                    decodeServerError, cat({{0x0F, 0x01}, len(4), text("Oops")})),
        messageCase("REQUEST_RECORDING", T::REQUEST_RECORDING, encodeRequestRecording(0x1234), uint16_t{0x1234},
                    decodeRequestRecording, {0x11, 0x34, 0x12}),
        messageCase("RECORDING_DATA", T::RECORDING_DATA, encodeRecordingData({7, {0xB0, 0xB1, 0xB2}}),
                    RecordingData{7, {0xB0, 0xB1, 0xB2}}, decodeRecordingData,
                    cat({{0x12, 0x07, 0x00}, len(3), {0xB0, 0xB1, 0xB2}})),
        messageCase("GUEST_CREDENTIALS", T::GUEST_CREDENTIALS, encodeGuestCredentials({{0x01, 0x02}, {0x03}}),
                    std::pair<Bytes, Bytes>{{0x01, 0x02}, {0x03}},
                    [](ByteReader& in, std::pair<Bytes, Bytes>& out) {
                        // Copies the id and secret into a pair, so only those two fields are
                        // compared; ok is passed through unchanged.
                        Credentials credentials;
                        bool ok = decodeGuestCredentials(in, credentials);
                        out = {credentials.id, credentials.secret};
                        return ok;
                    },
                    cat({{0x13}, len(2), {0x01, 0x02}, len(1), {0x03}})),
        messageCase("UPLOAD_RECORDING", T::UPLOAD_RECORDING, encodeUploadRecording(Bytes{0x09}), Bytes{0x09},
                    decodeUploadRecording, cat({{0x14}, len(1), {0x09}})),
    };
}
// clang-format on

TEST(LobbyMessages, EveryMessageEncodesToItsLayout)
{
    // Every encoding must match its golden layout byte for byte, type byte included.
    for (const MessageCase& c : messageCases())
        EXPECT_EQ(c.encoded, c.golden) << c.name;
    // A message with no body encodes as its type byte alone.
    EXPECT_EQ(makeLobbyMessage(LobbyMessageType::KEEP_ALIVE, {}), Bytes{0x10});
}

TEST(LobbyMessages, EveryBodyDecodesFromItsLayoutAndIgnoresTrailingBytes)
{
    for (const MessageCase& c : messageCases()) {
        // The type byte is dropped because the decoders read only the body.
        Bytes body(c.golden.begin() + 1, c.golden.end());
        // One stray byte is appended; a decoder must leave it unread.
        body.push_back(0x5A);
        ByteReader in(body);
        bool matches = false;
        EXPECT_TRUE(c.decode(in, matches)) << c.name;
        EXPECT_TRUE(matches) << c.name;
        // Exactly one byte left shows the decoder consumed its own layout and nothing more.
        EXPECT_EQ(in.remaining(), 1u) << c.name;
    }
}

TEST(LobbyMessages, EveryDecoderRefusesEveryTruncation)
{
    for (const MessageCase& c : messageCases()) {
        const Bytes body(c.golden.begin() + 1, c.golden.end());
        // Tries every proper prefix. For example, the four-byte VERSION body is tried at lengths
        // 0, 1, 2 and 3, and each must be refused.
        for (size_t length = 0; length < body.size(); ++length) {
            // The reader is limited to the first length bytes, so the decoder cannot see the rest.
            ByteReader in(body.data(), length);
            bool matches = false;
            EXPECT_FALSE(c.decode(in, matches)) << c.name << " cut to " << length;
        }
    }
}

TEST(LobbyMessages, TypeNames)
{
    const char* names[] = {"VERSION",         "CONNECTION_RESPONSE", "AUTH_REQUEST",       "AUTH_RESPONSE",
                           "LOBBY_STATE",     "MOVE_TO_GAME_ROOM",   "SET_READY_STATE",    "MOVE_TO_SLOT",
                           "CREATE_GAME",     "GAME_START",          "RUNNING_GAME_STATE", "GAME_END",
                           "GAME_RESULTS",    "PLAYER_NAMES",        "CHANGE_NAME",        "SERVER_ERROR",
                           "KEEP_ALIVE",      "REQUEST_RECORDING",   "RECORDING_DATA",     "GUEST_CREDENTIALS",
                           "UPLOAD_RECORDING"};
    // Codes 0 to 20 map to the names in this order.
    for (int code = 0; code < 21; ++code)
        EXPECT_STREQ(messageTypeName(static_cast<uint8_t>(code)), names[code]);
    // Any code past the last type, including the largest byte value, gives "UNKNOWN".
    for (int code : {21, 42, 255})
        EXPECT_STREQ(messageTypeName(static_cast<uint8_t>(code)), "UNKNOWN");
}

TEST(LobbyMessages, AppendSizedBytesWritesTheExactLength)
{
    // The existing 0x77 byte must survive, so the helper appends rather than replaces.
    Bytes out = {0x77};
    // An empty value still writes its eight-byte zero length.
    appendSizedBytes(std::string_view(""), out);
    appendSizedBytes(Bytes{0x01, 0x02}, out);
    EXPECT_EQ(out, cat({{0x77}, len(0), len(2), {0x01, 0x02}}));
}

TEST(LobbyMessagesFieldDecoders, StringLengthBeyondTheBodyIsRefused)
{
    // The length announces three bytes but only two follow.
    const Bytes body = cat({len(3), text("ab")});
    ByteReader in(body);
    std::string out = "old";
    EXPECT_FALSE(readString(in, out));
    // The refused read leaves the old string in place.
    EXPECT_EQ(out, "old");
}

// Decodes into a target that held one element and gives whether it succeeded and the
// target's size afterwards.
template <typename Target, typename Read>
std::function<std::pair<bool, size_t>(ByteReader&)> intoOneElement(Read read)
{
    // The target starts with one element, so a refused decode shows whether the target was cleared
    // or kept.
    return [read](ByteReader& in) {
        Target target(1);
        const bool ok = read(in, target);
        return std::pair<bool, size_t>{ok, target.size()};
    };
}

// A count is taken only when the bytes after it can hold that many elements at the
// element's smallest encoded size (all zero bytes here); otherwise nothing is allocated
// and the target keeps what it held.
TEST(LobbyMessagesFieldDecoders, CountsAreCheckedAgainstTheSmallestElement)
{
    struct Case {
        const char* name;
        // Encoded size of the smallest element. For game records, 49 is the config length,
        // completed flag, time, and four list counts (8+1+8+4×8); for player names, 17 is id
        // length, name length and flag (8+8+1).
        size_t smallest;
        // Target size expected after a refusal: player names clears its list to 0, while the
        // others keep the one element they held.
        size_t sizeWhenRefused;
        std::function<std::pair<bool, size_t>(ByteReader&)> decode;
    };
    const std::vector<Case> cases = {
        {"u16 vector", 2, 1, intoOneElement<std::vector<uint16_t>>(readU16Vector)},
        {"bool vector", 1, 1, intoOneElement<std::vector<bool>>(readBoolVector)},
        {"string vector", 8, 1, intoOneElement<std::vector<std::string>>(readStringVector)},
        {"bytes vector", 8, 1, intoOneElement<std::vector<Bytes>>(readBytesVector)},
        {"game records", 49, 1, intoOneElement<std::vector<GameRecord>>(readGameRecords)},
        {"player names", 17, 0, intoOneElement<std::vector<PlayerInfo>>(decodePlayerNames)},
        {"lobby players", 1, 1,
         [](ByteReader& in) {
             LobbyState lobby;
             lobby.players.resize(1);
             const bool ok = readLobbyState(in, lobby);
             return std::pair<bool, size_t>{ok, lobby.players.size()};
         }},
    };
    const size_t count = 3;
    for (const Case& c : cases) {
        // Exactly count × smallest zero bytes follow the count. The trailing len(0) is the empty
        // rooms list that the lobby case needs; the other decoders leave it unread.
        const Bytes fits = cat({len(count), Bytes(count * c.smallest, 0), len(0)});
        ByteReader fitsIn(fits);
        EXPECT_EQ(c.decode(fitsIn), (std::pair<bool, size_t>{true, count})) << c.name;

        // One byte short of three minimal elements, for example 5 bytes for three u16 values, so
        // the count must be refused.
        const Bytes shortByOne = cat({len(count), Bytes(count * c.smallest - 1, 0)});
        ByteReader shortIn(shortByOne);
        EXPECT_EQ(c.decode(shortIn), (std::pair<bool, size_t>{false, c.sizeWhenRefused})) << c.name;
    }
}

// The lobby's lists are indexed by 16-bit numbers; a longer list is refused even when
// its entries are all there.
TEST(LobbyMessagesLobbyStateDecoding, ListsLongerThanSixteenBitNumbersAreRefused)
{
    // Writes the full 64-bit count, since len() only covers counts up to 255.
    auto count = [](uint64_t n) { return WireWriter().u64(n).bytes(); };
    for (const uint64_t n : {maxLobbyListEntries, maxLobbyListEntries + 1}) {
        // Zero bytes read as absent entries, so every announced entry is really present.
        const Bytes absentEntries(static_cast<size_t>(n), 0);
        // 65536 is the number of distinct 16-bit values, so one entry more cannot be indexed.
        const bool fits = n <= 65536;
        LobbyState players;
        // The players list is under test, followed by an empty rooms list.
        const Bytes playersBody = cat({count(n), absentEntries, len(0)});
        ByteReader playersIn(playersBody);
        EXPECT_EQ(readLobbyState(playersIn, players), fits) << n;
        // A refused list leaves the lobby's list empty, as it started.
        EXPECT_EQ(players.players.size(), fits ? n : 0u) << n;

        LobbyState rooms;
        // The players list is empty here so that the rooms list is the one under test.
        const Bytes roomsBody = cat({len(0), count(n), absentEntries});
        ByteReader roomsIn(roomsBody);
        EXPECT_EQ(readLobbyState(roomsIn, rooms), fits) << n;
        EXPECT_EQ(rooms.rooms.size(), fits ? n : 0u) << n;
    }
}

TEST(LobbyMessagesFieldDecoders, BoolVectorTakesAnyNonZeroByteAsTrue)
{
    // 0x02 must also read as true, not only 0x01.
    const Bytes body = cat({len(3), {0x00, 0x01, 0x02}});
    ByteReader in(body);
    std::vector<bool> out;
    ASSERT_TRUE(readBoolVector(in, out));
    EXPECT_EQ(out, (std::vector<bool>{false, true, true}));
}

TEST(LobbyMessagesFieldDecoders, PresenceFlagOfTwoCountsAsPresent)
{
    // A presence flag of 02, then 34 12 read as 0x1234.
    const Bytes body = {0x02, 0x34, 0x12};
    ByteReader in(body);
    std::optional<uint16_t> out;
    ASSERT_TRUE(readOptionalU16(in, out));
    EXPECT_EQ(out, uint16_t{0x1234});

    const Bytes absent = {0x00};
    ByteReader absentIn(absent);
    // The same optional is reused; reading an absent flag clears the value it held.
    ASSERT_TRUE(readOptionalU16(absentIn, out));
    EXPECT_FALSE(out.has_value());
}

TEST(LobbyMessagesFieldDecoders, StringAndBytesVectorsRefuseAShortElement)
{
    // The first string is complete. The second announces five bytes but only one follows.
    const Bytes body = cat({len(2), len(1), text("a"), len(5), text("b")});
    ByteReader in(body);
    std::vector<std::string> strings;
    EXPECT_FALSE(readStringVector(in, strings));
    // The list takes its announced size before its elements are read, and the short element is
    // left empty.
    EXPECT_EQ(strings, (std::vector<std::string>{"a", ""}));
    ByteReader bytesIn(body);
    std::vector<Bytes> bytes;
    EXPECT_FALSE(readBytesVector(bytesIn, bytes));
    EXPECT_EQ(bytes, (std::vector<Bytes>{{'a'}, {}}));
}

// A hostile count or length larger than the rest of the body must be refused before
// anything is allocated for it.
TEST(LobbyMessagesFieldDecoders, HostileCountsAreRefusedBeforeAllocating)
{
    // A count far larger than any body in these cases.
    const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    const Bytes oneMore = cat({len(5), {0x00, 0x00, 0x00, 0x00}});  // 5 announced, 4 bytes left
    struct Case {
        const char* name;
        std::function<bool(ByteReader&)> decode;
    };
    const std::vector<Case> cases = {
        {"lobby players",
         [](ByteReader& in) {
             LobbyState s;
             // A refusal passes only if the decoder returns false and also leaves the target
             // empty, showing nothing was allocated for the count.
             return readLobbyState(in, s) || !s.players.empty();
         }},
        {"game records",
         [](ByteReader& in) {
             std::vector<GameRecord> r;
             return readGameRecords(in, r) || !r.empty();
         }},
        {"player names",
         [](ByteReader& in) {
             std::vector<PlayerInfo> p;
             return decodePlayerNames(in, p) || !p.empty();
         }},
        {"u16 vector",
         [](ByteReader& in) {
             std::vector<uint16_t> v;
             return readU16Vector(in, v) || !v.empty();
         }},
        {"bool vector",
         [](ByteReader& in) {
             std::vector<bool> v;
             return readBoolVector(in, v) || !v.empty();
         }},
        {"bytes",
         [](ByteReader& in) {
             Bytes b;
             return readBytes(in, b) || !b.empty();
         }},
        {"string vector",
         [](ByteReader& in) {
             std::vector<std::string> v;
             return readStringVector(in, v) || !v.empty();
         }},
    };
    for (const Case& c : cases) {
        // Each decoder must refuse both the huge count and the count that is short by a single
        // element.
        for (const Bytes& body : {huge, oneMore}) {
            ByteReader in(body);
            EXPECT_FALSE(c.decode(in)) << c.name;
        }
    }
    // The same inside a room: its members count claims more than the message holds.
    Bytes room = sampleRoomBytes;
    // Offset of the members count in sampleRoomBytes: description (8+1), min and max players (4),
    // gameConfig (8+1), and the two flags (2), which comes to 24.
    const size_t membersCount = 8 + 1 + 4 + 8 + 1 + 2;
    // Overwrites only the members count; everything before it stays valid.
    std::copy(huge.begin(), huge.end(), room.begin() + membersCount);
    ByteReader in(room);
    RoomRecord decoded;
    EXPECT_FALSE(readRoom(in, decoded));
}

TEST(LobbyMessagesLobbyStateDecoding, ShortPlayerListKeepsDecodedEntriesAndLeavesTheRestAndTheRooms)
{
    LobbyState lobby;
    // Three players are held beforehand, so the test can see which ones decoding replaced.
    lobby.players = {PlayerRecord{{0x01}, -1}, PlayerRecord{{0x02}, -1}, PlayerRecord{{0x03}, -1}};
    lobby.rooms = {sampleRoom()};
    // Two players announced: the first decodes, the second's room runs short.
    const Bytes body = cat({len(2), {0x01}, len(1), {0x0A}, {0x00, 0x00}, {0x01}, len(1), {0x0B}, {0x00}});
    // The second player's room needs two bytes but only one follows.
    ByteReader in(body);
    EXPECT_FALSE(readLobbyState(in, lobby));
    // The list is resized to the announced count of two before its entries are read.
    ASSERT_EQ(lobby.players.size(), 2u);
    EXPECT_EQ(lobby.players[0], (PlayerRecord{{0x0A}, 0}));
    // The entry whose decode failed keeps its old value.
    EXPECT_EQ(lobby.players[1], (PlayerRecord{{0x02}, -1}));
    // Decoding stops before the rooms list, so the rooms are untouched.
    EXPECT_EQ(lobby.rooms, std::vector<std::optional<RoomRecord>>{sampleRoom()});
}

TEST(LobbyMessagesLobbyStateDecoding, ShortRoomReplacesNothingOfThatRoom)
{
    LobbyState lobby = sampleLobby();
    // No players, then two rooms: the first absent and the second the sample room.
    Bytes body = cat({len(0), len(2), {0x00}, {0x01}, sampleRoomBytes});
    body.pop_back();  // the room's last byte is missing
    ByteReader in(body);
    EXPECT_FALSE(readLobbyState(in, lobby));
    EXPECT_TRUE(lobby.players.empty());
    ASSERT_EQ(lobby.rooms.size(), 2u);
    EXPECT_FALSE(lobby.rooms[0].has_value());
    // The room that ran short keeps its previous contents rather than taking a partial decode.
    EXPECT_EQ(lobby.rooms[1], sampleRoom());
}

TEST(LobbyMessagesRunningGameStateDecoding, KeepsWhatWasDecodedBeforeAShortfall)
{
    struct Case {
        const char* name;
        Bytes body;
        RunningGameState expected;
    };
    const std::vector<Case> cases = {
        {"offset and started only", {0x01, 0x05, 0x00, 0x01}, {uint16_t{5}, true, {}, {}}},
        {"offset runs short", {0x01, 0x05}, {std::nullopt, false, {}, {}}},
        {"participants run short", cat({{0x00, 0x01}, len(2), {0x03, 0x00}}), {std::nullopt, true, {}, {}}},
        {"disconnected runs short",
         cat({{0x00, 0x00}, len(1), {0x03, 0x00}, len(2), {0x01}}),
         {std::nullopt, false, {3}, {}}},
    };
    for (const Case& c : cases) {
        ByteReader in(c.body);
        RunningGameState state;
        EXPECT_FALSE(readRunningGameState(in, state)) << c.name;
        EXPECT_EQ(state, c.expected) << c.name;
    }
}

TEST(LobbyMessagesGameResultsDecoding, BodyOfThreeBytesKeepsIndexAndRecords)
{
    uint32_t firstIndex = 42;
    std::vector<GameRecord> records = {sampleRecord()};
    // Three bytes cannot hold the four-byte first index, so neither output is touched.
    const Bytes body = {0x01, 0x02, 0x03};
    ByteReader in(body);
    EXPECT_FALSE(decodeGameResults(in, firstIndex, records));
    EXPECT_EQ(firstIndex, 42u);
    EXPECT_EQ(records, std::vector<GameRecord>{sampleRecord()});
}

TEST(LobbyMessagesGameResultsDecoding, ShortRecordListKeepsDecodedRecordsAndLeavesLaterOnes)
{
    GameRecord old = sampleRecord();
    // A time of 1 marks records that still hold their old contents.
    old.time = 1;
    std::vector<GameRecord> records = {old, old, old};
    GameRecord fresh = sampleRecord();
    fresh.completed = false;
    Bytes freshBytes = sampleRecordBytes;
    // Byte 9 is the completed flag; clearing it makes the expected record differ from
    // sampleRecord.
    freshBytes[9] = 0x00;
    // Three records announced; the second stops at an id count the rest cannot hold.
    const Bytes body =
        cat({{0x05, 0, 0, 0}, len(3), freshBytes, len(1), {0xDD}, {0x00}, len(2), len(200), Bytes(100, 0)});
    uint32_t firstIndex = 0;
    ByteReader in(body);
    EXPECT_FALSE(decodeGameResults(in, firstIndex, records));
    EXPECT_EQ(firstIndex, 5u);
    // The announced count of three matches the old size, so the size does not change.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0], fresh);
    EXPECT_EQ(records[1].gameConfig, Bytes{0xDD});
    EXPECT_FALSE(records[1].completed);
    // Fields read before the failing id count are written into the old record; its ids and later
    // fields are kept.
    EXPECT_EQ(records[1].time, 2u);
    EXPECT_EQ(records[1].ids, old.ids);
    // The third record is never reached and stays as it was.
    EXPECT_EQ(records[2], old);
}

TEST(LobbyMessagesPlayerNamesDecoding, ShortListKeepsFilledEntries)
{
    // Two entries announced; the second has its id but its name runs short.
    const Bytes body = cat({len(2), len(1), {0x01}, len(1), text("A"), {0x01}, len(1), {0x02}, len(9), text("B")});
    std::vector<PlayerInfo> entries = {{{0x09}, "old", false}};
    ByteReader in(body);
    EXPECT_FALSE(decodePlayerNames(in, entries));
    // The list is resized to two. The first entry is fully replaced; the second gets its id while
    // its name and flag stay at their defaults.
    EXPECT_EQ(entries, (std::vector<PlayerInfo>{{{0x01}, "A", true}, {{0x02}, "", false}}));
}

TEST(LobbyMessagesPlayerNamesDecoding, CountBeyondTheBodyGivesAnEmptyList)
{
    // Twenty entries at 17 bytes each cannot fit in the 17 bytes that follow.
    const Bytes body = cat({len(20), len(1), {0x01}});
    std::vector<PlayerInfo> entries = {{{0x09}, "old", false}};
    ByteReader in(body);
    EXPECT_FALSE(decodePlayerNames(in, entries));
    // Unlike the other list decoders, this one clears its list when the count is refused.
    EXPECT_TRUE(entries.empty());
}

}  // namespace
