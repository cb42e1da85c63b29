/*
 * Tests the client side of the lobby login: a ConnectToLobbyServer handshake runs against a
 * FakeLobbyServer or a raw FakeTcpServer, and the tests check what it sends, logs and throws. Each
 * test builds a connected TCPClient channel and hands it to the handshake. The handshake's
 * constructor already sends the client VERSION frame. The test then calls connect() again and
 * again, either directly or through driveHandshake or pollUntil, until the login succeeds or
 * throws. Two parameterised suites cover the server's refusals and a list of malformed or
 * out-of-order frames. The remaining tests cover guest credentials, eager and split replies,
 * dropped connections, the silence limit and an unconnected channel.
 */
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ConnectToLobbyServer.h"
#include "ErrorOf.h"
#include "FakeClock.h"
#include "FakeLobbyServer.h"
#include "FakeTcpServer.h"
#include "LobbyClient.h"
#include "LobbyTestSupport.h"
#include "LoginHash.h"
#include "TCPClient.h"
#include "TempDir.h"
#include "WireWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// The id is 8 bytes and the secret 16, the same sizes the guest-credential scripts below bracket
// when they reject ids of 7 or 9 and secrets of 15 or 17 bytes.
const Bytes accountId{1, 2, 3, 4, 5, 6, 7, 8};
const Bytes accountSecret{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11, 12, 13, 14, 15, 16};

// Gives the fake server the same loginSalt() that the client hashes with. A correct secret then
// yields a matching salted hash, and among the refusal cases only WrongSecret is refused for its
// credentials.
FakeLobbySettings fakeSettings()
{
    FakeLobbySettings settings;
    settings.loginSalt = loginSalt();
    return settings;
}

TEST(ConnectToLobbyServerTest, StoredCredentialsLogInWithTheSaltedHash)
{
    FakeLobbyServer server(fakeSettings());
    server.addAccount(accountId, accountSecret, "Ada");
    // A guest first, so that the account gets a player number other than 0.
    auto guestChannel = connectToFake(server);
    // With no stored credentials this connection logs in as a guest and takes the first player
    // number.
    ConnectToLobbyServer guest(guestChannel, std::nullopt);
    ASSERT_TRUE(driveHandshake(server, *guestChannel, guest));

    auto channel = connectToFake(server);
    // Capture starts before the constructor because the constructor already sends VERSION and
    // prints its log line, which the expected log includes.
    testing::internal::CaptureStdout();
    ConnectToLobbyServer handshake(channel, Credentials{accountId, accountSecret});
    const bool authenticated = driveHandshake(server, *channel, handshake);
    const std::string log = testing::internal::GetCapturedStdout();

    ASSERT_TRUE(authenticated);
    EXPECT_EQ(handshake.ownPlayer(), 1);
    // A login with stored credentials yields no new guest credentials.
    EXPECT_FALSE(handshake.guestCredentials());
    EXPECT_EQ(log, "Sent client version \nSent authentication request\nAuthentication successful\n");

    // The server records messages from all connections in order. The guest's VERSION and
    // AUTH_REQUEST are entries 0 and 1, so this connection's VERSION and AUTH_REQUEST are entries
    // 2 and 3.
    std::vector<FakeLobbyServer::Received> received = server.received();
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ(received[2].type, static_cast<uint8_t>(LobbyMessageType::VERSION));
    EXPECT_EQ(received[2].body, (Bytes{0xF0, 0x03, 0x00, 0x00}));
    EXPECT_EQ(received[3].type, static_cast<uint8_t>(LobbyMessageType::AUTH_REQUEST));
    // Sized fields are a 64-bit length followed by the bytes, so the 8-byte id takes the first 16
    // bytes. Of the 24-byte body, the last 8 are checked only for their count, not their value.
    EXPECT_EQ(Bytes(received[3].body.begin(), received[3].body.begin() + 16), WireWriter().sized(accountId).bytes());
    EXPECT_EQ(received[3].body.size(), 24u);
}

TEST(ConnectToLobbyServerTest, GuestLoginReceivesCredentialsThatLogInLater)
{
    FakeLobbyServer server(fakeSettings());
    auto channel = connectToFake(server);
    // std::nullopt asks for a guest login, and the server answers with fresh credentials that it
    // stores under the guest id.
    ConnectToLobbyServer handshake(channel, std::nullopt);
    ASSERT_TRUE(driveHandshake(server, *channel, handshake));

    ASSERT_TRUE(handshake.guestCredentials());
    const Credentials guest = *handshake.guestCredentials();
    EXPECT_EQ(server.guestSecret(guest.id), guest.secret);
    EXPECT_EQ(server.received()[1].type, static_cast<uint8_t>(LobbyMessageType::AUTH_REQUEST));
    // A guest's AUTH_REQUEST body is eight zero bytes, unlike the 24-byte body of a
    // stored-credentials login.
    EXPECT_EQ(server.received()[1].body, Bytes(8, 0));

    auto again = connectToFake(server);
    // The issued guest credentials are now presented as stored ones. They must authenticate, and
    // no further guest credentials come back.
    ConnectToLobbyServer second(again, guest);
    ASSERT_TRUE(driveHandshake(server, *again, second));
    EXPECT_FALSE(second.guestCredentials());
}

// One refusal scenario: how the fake server is set up, whether the secret is corrupted, and the
// error the attempt must end with.
struct Refusal {
    const char* name;
    uint32_t serverVersion;
    bool acceptClientVersion;
    std::optional<std::string> refuseLogin;
    bool wrongSecret;
    const char* error;  // nullptr: the login succeeds
};

class ConnectToLobbyServerRefusalTest : public testing::TestWithParam<Refusal> {};

TEST_P(ConnectToLobbyServerRefusalTest, EndsTheAttemptWithTheServersAnswer)
{
    const Refusal& refusal = GetParam();
    FakeLobbySettings settings = fakeSettings();
    settings.serverVersion = refusal.serverVersion;
    settings.acceptClientVersion = refusal.acceptClientVersion;
    settings.refuseLoginReason = refusal.refuseLogin;
    FakeLobbyServer server(settings);
    server.addAccount(accountId, accountSecret, "Ada");
    // Flipping the lowest bit of the first byte keeps the secret at 16 bytes, so the request stays
    // well-formed and the refusal comes from the mismatch.
    Bytes secret = accountSecret;
    if (refusal.wrongSecret)
        secret[0] ^= 1;

    auto channel = connectToFake(server);
    ConnectToLobbyServer handshake(channel, Credentials{accountId, secret});
    // errorOf turns a thrown error into its message, or into "no error" when driveHandshake
    // returns normally. The bool result is dropped because isAuthenticated() is checked instead.
    const std::string error = errorOf([&] { driveHandshake(server, *channel, handshake); });
    EXPECT_EQ(error, refusal.error ? refusal.error : "no error");
    EXPECT_EQ(handshake.isAuthenticated(), refusal.error == nullptr);
}

// 1007 is refused while 1008 and 70000 pass, so a newer server is accepted too. A refusal of the
// client version and a refused login are reported in fixed wording, the latter with the server's
// reason appended, and a wrong secret comes back as a refusal with the reason "Invalid
// credentials".
INSTANTIATE_TEST_SUITE_P(Answers, ConnectToLobbyServerRefusalTest,
                         testing::Values(Refusal{"OldServer", 1007, true, std::nullopt, false,
                                                 "Unsupported server version"},
                                         Refusal{"ExactVersion", 1008, true, std::nullopt, false, nullptr},
                                         Refusal{"NewerServer", 70000, true, std::nullopt, false, nullptr},
                                         Refusal{"ClientTooOld", 1008, false, std::nullopt, false,
                                                 "Client version not accepted by server, please update your client"},
                                         Refusal{"LoginRefused", 1008, true, "Banned for a day", false,
                                                 "Authorisation refused by server: Banned for a day"},
                                         Refusal{"WrongSecret", 1008, true, std::nullopt, true,
                                                 "Authorisation refused by server: Invalid credentials"}),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

// A scripted server: the frames go out right after the client's VERSION, and the
// handshake is driven until it fails.
struct Script {
    const char* name;
    std::vector<Bytes> messages;
    const char* error;
    // Left empty, the script runs a guest login; only GuestCredentialsForAnAccountLogin sets it.
    std::optional<Credentials> credentials = std::nullopt;
};

// A VERSION message announcing 1008, a version the refusal cases show to be accepted.
const Bytes serverVersion = WireWriter(LobbyMessageType::VERSION).u32(1008).bytes();
// The reply the scripts use as an accepting CONNECTION_RESPONSE: the byte 1, then a sized field of
// two bytes. HostileNonceLength copies this layout but lies in the 64-bit length.
const Bytes accepted = WireWriter(LobbyMessageType::CONNECTION_RESPONSE).u8(1).sized({0xAA, 0xBB}).bytes();

class ConnectToLobbyServerMalformedHandshakeTest : public testing::TestWithParam<Script> {};

TEST_P(ConnectToLobbyServerMalformedHandshakeTest, FailsWithTheMatchingError)
{
    FakeTcpServer server;
    // A raw TCP server gives byte-level control: the test reads the client's frames itself and
    // sends whatever bytes the script holds.
    auto channel = std::make_shared<TCPClient>("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(pollUntil([&] { return channel->pollConnect(); }));
    // The constructor sends the client VERSION frame at once, which the next line reads before any
    // server reply exists.
    ConnectToLobbyServer handshake(channel, GetParam().credentials);
    // The nine bytes are a four-byte length prefix counting the five bytes that follow, then a
    // type byte and the same four version bytes the first test expects.
    ASSERT_EQ(server.receive(9), (Bytes{0, 0, 0, 5, 0x00, 0xF0, 0x03, 0x00, 0x00}));
    Bytes bytes;
    // All frames go out in one send, so later messages may already be buffered when the client
    // meets the first bad one.
    for (const Bytes& message : GetParam().messages) {
        Bytes frame = framed(message);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(server.send(bytes));

    std::string error = "no error";
    // connect() is called until it throws. If it never throws, error keeps "no error" and the
    // expectation below fails showing that text. Every case must also leave the handshake
    // unauthenticated.
    pollUntil([&] {
        error = errorOf([&] { handshake.connect(); });
        return error != "no error";
    });
    EXPECT_EQ(error, GetParam().error);
    EXPECT_FALSE(handshake.isAuthenticated());
}

// Order errors cover CONNECTION_RESPONSE before VERSION, a second VERSION, GUEST_CREDENTIALS
// before CONNECTION_RESPONSE, and guest credentials during an account login. An empty frame lacks
// even a type byte, and LOBBY_STATE is refused as a non-handshake message. Every other case is too
// short for its fields, including a sized length of 2^64-1 with one byte behind it. Guest ids of 7
// or 9 bytes and secrets of 15 or 17 bytes are all refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, ConnectToLobbyServerMalformedHandshakeTest,
    testing::Values(
        Script{"Empty", {{}}, "Invalid message from server: too small"},
        Script{"LobbyState",
               {WireWriter(LobbyMessageType::LOBBY_STATE).u64(0).bytes()},
               "Unexpected server message during connection"},
        Script{"ResponseBeforeVersion", {accepted}, "Unexpected server message ordering"},
        Script{"VersionTwice", {serverVersion, serverVersion}, "Unexpected server message ordering"},
        Script{"ShortVersion",
               {WireWriter(LobbyMessageType::VERSION).raw({0xF0, 0x03, 0x00}).bytes()},
               "Invalid version message from server"},
        Script{"EmptyResponse",
               {serverVersion, WireWriter(LobbyMessageType::CONNECTION_RESPONSE).bytes()},
               "Invalid connection response message from server"},
        Script{
            "HostileNonceLength",
            {serverVersion, WireWriter(LobbyMessageType::CONNECTION_RESPONSE).u8(1).u64(~uint64_t{0}).u8(0xAA).bytes()},
            "Invalid connection response message from server"},
        Script{"GuestCredentialsBeforeRequest",
               {serverVersion, WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized({1}).sized({2}).bytes()},
               "Unexpected server message ordering"},
        Script{"ShortGuestSecret",
               {serverVersion, accepted,
                WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized({1, 2}).u64(16).u8(1).bytes()},
               "Invalid guest credentials message from server"},
        Script{"GuestCredentialsForAnAccountLogin",
               {serverVersion, accepted,
                WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized(Bytes(8, 1)).sized(Bytes(16, 2)).bytes()},
               "Unexpected server message ordering",
               Credentials{accountId, accountSecret}},
        Script{"SevenByteGuestId",
               {serverVersion, accepted,
                WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized(Bytes(7, 1)).sized(Bytes(16, 2)).bytes()},
               "Invalid guest credentials message from server"},
        Script{"NineByteGuestId",
               {serverVersion, accepted,
                WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized(Bytes(9, 1)).sized(Bytes(16, 2)).bytes()},
               "Invalid guest credentials message from server"},
        Script{"FifteenByteGuestSecret",
               {serverVersion, accepted,
                WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized(Bytes(8, 1)).sized(Bytes(15, 2)).bytes()},
               "Invalid guest credentials message from server"},
        Script{"SeventeenByteGuestSecret",
               {serverVersion, accepted,
                WireWriter(LobbyMessageType::GUEST_CREDENTIALS).sized(Bytes(8, 1)).sized(Bytes(17, 2)).bytes()},
               "Invalid guest credentials message from server"},
        Script{
            "EmptyAuthResponse", {serverVersion, accepted, {3}}, "Invalid authorisation response message from server"},
        Script{"ShortRefusalReason",
               {serverVersion, accepted, WireWriter(LobbyMessageType::AUTH_RESPONSE).u8(0).u64(10).u8('x').bytes()},
               "Invalid authorisation response message from server"},
        Script{"ShortAcceptance",
               {serverVersion, accepted, WireWriter(LobbyMessageType::AUTH_RESPONSE).u8(1).u16(0).u16(0).bytes()},
               "Invalid authorisation response message from server"}),
    [](const testing::TestParamInfo<Script>& info) { return info.param.name; });

TEST(ConnectToLobbyServerTest, AcceptanceIsLoggedBeforeAShortPlayerNumberFails)
{
    FakeTcpServer server;
    auto channel = std::make_shared<TCPClient>("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(pollUntil([&] { return channel->pollConnect(); }));
    ConnectToLobbyServer handshake(channel, std::nullopt);
    // The reply is VERSION, the accepting CONNECTION_RESPONSE and the short AUTH_RESPONSE from
    // ShortAcceptance: the byte 1 and only four bytes after it.
    Bytes bytes = framed(serverVersion);
    for (const Bytes& message : {accepted, WireWriter(LobbyMessageType::AUTH_RESPONSE).u8(1).u16(0).u16(0).bytes()}) {
        Bytes frame = framed(message);
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(server.send(bytes));

    // Capture starts after the constructor, so its "Sent client version" line is absent. The
    // request sent after CONNECTION_RESPONSE and the success line must still appear before the
    // error.
    testing::internal::CaptureStdout();
    std::string error = "no error";
    pollUntil([&] {
        error = errorOf([&] { handshake.connect(); });
        return error != "no error";
    });
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(error, "Invalid authorisation response message from server");
    EXPECT_EQ(log, "Sent authentication request\nAuthentication successful\n");
}

TEST(ConnectToLobbyServerTest, HandlesOneMessagePerCallAndLeavesTheRestForTheLobbyClient)
{
    FakeLobbySettings settings = fakeSettings();
    // With answerEagerly the fake server replies without waiting for the AUTH_REQUEST, which the
    // zero count checked below confirms.
    settings.answerEagerly = true;
    FakeLobbyServer server(settings);
    server.addAccount(accountId, accountSecret, "Ada");
    auto channel = connectToFake(server);
    ConnectToLobbyServer handshake(channel, Credentials{accountId, accountSecret});
    // VERSION, CONNECTION_RESPONSE, AUTH_RESPONSE and the lobby's first messages go out
    // in one write.
    ASSERT_TRUE(pollUntil([&] {
        // Step until the server has read the client's VERSION, then step once more so its whole
        // answer is sent, and wait until delivered(0) reports true.
        server.step();
        return server.countReceived(LobbyMessageType::VERSION) == 1;
    }));
    server.step();
    ASSERT_TRUE(pollUntil([&] { return server.delivered(0); }));

    // Each call handles one message: VERSION, then CONNECTION_RESPONSE, which makes the client
    // send its AUTH_REQUEST, then AUTH_RESPONSE. Only the third call authenticates.
    handshake.connect();
    EXPECT_FALSE(handshake.isAuthenticated());
    handshake.connect();
    EXPECT_FALSE(handshake.isAuthenticated());
    // The server has not yet read any AUTH_REQUEST, so the AUTH_RESPONSE about to be handled was
    // sent ahead of it.
    ASSERT_EQ(server.countReceived(LobbyMessageType::AUTH_REQUEST), 0u);
    handshake.connect();
    ASSERT_TRUE(handshake.isAuthenticated());
    EXPECT_EQ(handshake.ownPlayer(), 0);
    // A further connect() after authentication must leave the buffered lobby messages unread,
    // because the LobbyClient below expects to find them.
    handshake.connect();

    TempDir data;
    // The LobbyClient takes over the same channel with the player number from the handshake.
    // Finding player 0 in its lobby state shows that the messages after AUTH_RESPONSE reached it.
    LobbyClient lobby(channel, handshake.ownPlayer(), data.string());
    std::vector<uint16_t> newResults;
    lobby.processMessages(newResults);
    EXPECT_TRUE(lobby.lobbyState().player(0));
    EXPECT_EQ(lobby.firstResultIndex(), 0u);
    // Only now does the server read the late AUTH_REQUEST, and the channel must stay connected
    // afterwards.
    ASSERT_TRUE(pollUntil([&] {
        server.step();
        return server.countReceived(LobbyMessageType::AUTH_REQUEST) == 1;
    }));
    server.step();
    EXPECT_TRUE(channel->isConnected());
}

TEST(ConnectToLobbyServerTest, MessagesSplitAcrossReadsStillLogIn)
{
    FakeLobbySettings settings = fakeSettings();
    // The fake server's output is cut at these byte offsets, so frames reach the client in pieces,
    // some of a single byte.
    settings.splitPoints = {1, 3, 6, 9, 10, 13, 17, 20, 25, 30, 34, 40, 45, 50, 60, 70};
    FakeLobbyServer server(settings);
    auto channel = connectToFake(server);
    ConnectToLobbyServer handshake(channel, std::nullopt);
    ASSERT_TRUE(driveHandshake(server, *channel, handshake));
    EXPECT_TRUE(handshake.guestCredentials());
}

TEST(ConnectToLobbyServerTest, AServerThatClosesMidHandshakeNeverAuthenticates)
{
    // Each fault drops the connection before the login completes: either after VERSION or partway
    // through CONNECTION_RESPONSE. The loop ends once the channel reports disconnected, and no
    // AUTH_REQUEST may have reached the server.
    for (HandshakeFault fault : {HandshakeFault::CloseAfterVersion, HandshakeFault::CloseInsideConnectionResponse}) {
        FakeLobbySettings settings = fakeSettings();
        settings.fault = fault;
        FakeLobbyServer server(settings);
        auto channel = connectToFake(server);
        ConnectToLobbyServer handshake(channel, std::nullopt);
        EXPECT_TRUE(pollUntil([&] {
            server.step();
            handshake.connect();
            return !channel->isConnected();
        }));
        EXPECT_FALSE(handshake.isAuthenticated());
        EXPECT_EQ(server.countReceived(LobbyMessageType::AUTH_REQUEST), 0u);
    }
}

// A server that accepts and then says nothing must not hold the login for ever. A whole
// message starts the wait anew; a part of one does not.
TEST(ConnectToLobbyServerTest, ASilentServerIsDisconnectedOnceTheLimitHasPassed)
{
    FakeTcpServer server;
    auto channel = std::make_shared<TCPClient>("127.0.0.1", server.port());
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(pollUntil([&] { return channel->pollConnect(); }));
    FakeClock clock;
    // The FakeClock replaces real time, so the silence limit is reached through advance() calls
    // rather than by waiting.
    ConnectToLobbyServer handshake(channel, std::nullopt, clock);
    const std::chrono::milliseconds limit = ConnectToLobbyServer::defaultSilenceLimit;
    EXPECT_EQ(limit, 15s);
    ASSERT_EQ(server.receive(9).size(), 9u);

    // One millisecond short of the 15 s limit with nothing received, the channel must stay open.
    clock.advance(limit - 1ms);
    handshake.connect();
    ASSERT_TRUE(channel->isConnected());

    // VERSION and CONNECTION_RESPONSE, then the start of a frame that never completes.
    Bytes answers = framed(serverVersion);
    const Bytes response = framed(accepted);
    answers.insert(answers.end(), response.begin(), response.end());
    // Three bytes of a four-byte length prefix: the start of a frame that can never be read whole.
    answers.insert(answers.end(), {0, 0, 0});
    ASSERT_TRUE(server.send(answers));
    Bytes authRequest;
    // The client's AUTH_REQUEST is 13 bytes: a 4-byte prefix, a type byte and the 8 zero bytes of
    // a guest body. It may arrive over several reads, so it is gathered until complete.
    ASSERT_TRUE(pollUntil([&] {
        handshake.connect();
        const Bytes got = server.receive(13 - authRequest.size(), 10ms);
        authRequest.insert(authRequest.end(), got.begin(), got.end());
        return authRequest.size() == 13;
    }));

    // The wait restarted when the last whole message was handled, with the clock at 14.999 s.
    // Another 14.999 s leaves 1 ms to go, and the three pending bytes did not restart the wait.
    clock.advance(limit - 1ms);
    handshake.connect();
    EXPECT_TRUE(channel->isConnected());

    testing::internal::CaptureStderr();
    // This last millisecond makes exactly 15 s of silence, which already ends the login. The
    // channel is closed, the message goes to standard error, and the handshake stays
    // unauthenticated.
    clock.advance(1ms);
    handshake.connect();
    EXPECT_FALSE(channel->isConnected());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No answer from the lobby server during the login\n");
    EXPECT_FALSE(handshake.isAuthenticated());
}

TEST(ConnectToLobbyServerTest, RefusesAChannelThatIsNotConnected)
{
    // Nothing listens on this port, so the connection attempt fails; the poll waits until the
    // attempt has left the connecting state.
    auto channel = std::make_shared<TCPClient>("127.0.0.1", unusedLocalPort(SOCK_STREAM));
    pollUntil([&] { return channel->connectionState() != IReliableChannel::connecting || channel->pollConnect(); });
    ASSERT_FALSE(channel->isConnected());
    // The constructor checks the channel itself and throws, so no handshake object is ever made.
    EXPECT_EQ(errorOf([&] { ConnectToLobbyServer(channel, std::nullopt); }), "Failed to connect to lobby server");
}

}  // namespace
