/*
 * Runs the lobby login as a small state machine over a reliable channel. The constructor sends
 * VERSION, and each connect() call handles at most one incoming message. That message is
 * dispatched by its first byte to a handler, which checks the state it expects and then advances
 * it from versionSent through versionAccepted and authenticationRequested to authenticated. The
 * nonce in the connection response salts the login hash sent in the auth request, and guest
 * credentials may arrive before the auth response. Any malformed or out-of-order message throws.
 */
#include "ConnectToLobbyServer.h"

#include <iostream>
#include <stdexcept>

#include "ByteReader.h"
#include "IReliableChannel.h"
#include "LobbyMessages.h"
#include "LoginHash.h"

namespace {

void sendOrThrow(IReliableChannel& channel, const std::vector<uint8_t>& message, const char* error)
{
    if (!channel.send(message.data(), message.size()))
        throw std::runtime_error(error);
}

}  // namespace

ConnectToLobbyServer::ConnectToLobbyServer(std::shared_ptr<IReliableChannel> channel,
                                           std::optional<Credentials> credentials, IClock& clock,
                                           std::chrono::milliseconds silenceLimit)
    : credentials_(std::move(credentials)), channel_(std::move(channel)), clock_(clock), silenceLimit_(silenceLimit),
      lastHeard_(clock.now())
{
    // lastHeard_ starts at construction, so the silence limit also covers the wait for the
    // server's first answer.
    if (!channel_->isConnected())
        throw std::runtime_error("Failed to connect to lobby server");
    sendOrThrow(*channel_, makeLobbyMessage(LobbyMessageType::VERSION, encodeVersion(lobbyClientVersion)),
                "Failed to send version message");
    std::cout << "Sent client version " << std::endl;
}

void ConnectToLobbyServer::connect()
{
    if (state_ == authenticated)
        return;
    bool heard = false;
    channel_->receive(
        [this, &heard](const uint8_t* data, size_t length) {
            heard = true;
            handleMessage(data, length);
        },
        true);
    // Any message resets the silence timer. Only a call that finds nothing after silenceLimit_ has
    // elapsed disconnects, and the caller then sees a lost connection.
    if (heard) {
        lastHeard_ = clock_.now();
    } else if (clock_.now() - lastHeard_ >= silenceLimit_) {
        std::cerr << "No answer from the lobby server during the login" << std::endl;
        channel_->disconnect();
    }
}

void ConnectToLobbyServer::handleMessage(const uint8_t* data, size_t length)
{
    // An empty message has no type byte to dispatch on.
    if (length == 0)
        throw std::runtime_error("Invalid message from server: too small");
    // The first byte is the message type, and the handlers get only the rest.
    const uint8_t* body = data + 1;
    const size_t bodyLength = length - 1;
    switch (static_cast<LobbyMessageType>(data[0])) {
    case LobbyMessageType::VERSION:
        handleVersion(body, bodyLength);
        return;
    case LobbyMessageType::CONNECTION_RESPONSE:
        handleConnectionResponse(body, bodyLength);
        return;
    case LobbyMessageType::GUEST_CREDENTIALS:
        handleGuestCredentials(body, bodyLength);
        return;
    case LobbyMessageType::AUTH_RESPONSE:
        handleAuthResponse(body, bodyLength);
        return;
    default:
        throw std::runtime_error("Unexpected server message during connection");
    }
}

void ConnectToLobbyServer::requireState(uint32_t expected) const
{
    if (state_ != expected)
        throw std::runtime_error("Unexpected server message ordering");
}

void ConnectToLobbyServer::handleVersion(const uint8_t* body, size_t length)
{
    requireState(versionSent);
    ByteReader in(body, length);
    uint32_t serverVersion = 0;
    if (!decodeVersion(in, serverVersion))
        throw std::runtime_error("Invalid version message from server");
    // An older server is refused, while a newer one is accepted.
    if (serverVersion < lobbyClientVersion)
        throw std::runtime_error("Unsupported server version");
    state_ = versionAccepted;
}

void ConnectToLobbyServer::handleConnectionResponse(const uint8_t* body, size_t length)
{
    requireState(versionAccepted);
    ByteReader in(body, length);
    ConnectionResponse response;
    if (!decodeConnectionResponse(in, response))
        throw std::runtime_error("Invalid connection response message from server");
    if (!response.accepted)
        throw std::runtime_error("Client version not accepted by server, please update your client");

    AuthRequest request;
    // Without credentials the request goes out with its default fields, and only then may the
    // server send guest credentials.
    if (credentials_) {
        request.id = credentials_->id;
        request.loginHash = saltedLoginHash(response.nonce, credentials_->secret);
    }
    sendOrThrow(*channel_, makeLobbyMessage(LobbyMessageType::AUTH_REQUEST, encodeAuthRequest(request)),
                "Failed to send authentication request message");
    std::cout << "Sent authentication request" << std::endl;
    state_ = authenticationRequested;
}

// Only a guest login asks the server for an account; credentials offered during any other
// login would replace the player's own account in the credentials file.
void ConnectToLobbyServer::handleGuestCredentials(const uint8_t* body, size_t length)
{
    requireState(authenticationRequested);
    // A guest-credentials message during a login that offered an account is treated as an ordering
    // error.
    if (credentials_)
        throw std::runtime_error("Unexpected server message ordering");
    ByteReader in(body, length);
    Credentials received;
    // Every stored account has these sizes; others would be cut or padded on reading.
    if (!decodeGuestCredentials(in, received) || received.id.size() != playerIdSize ||
        received.secret.size() != credentialsSecretSize)
        throw std::runtime_error("Invalid guest credentials message from server");
    // The state stays authenticationRequested, so the auth response can still follow.
    guestCredentials_ = std::move(received);
}

void ConnectToLobbyServer::handleAuthResponse(const uint8_t* body, size_t length)
{
    requireState(authenticationRequested);
    bool ok = false;
    // A separate reader reads the success flag first, so success is reported before the full
    // response decodes, and the decode below starts again from the first byte.
    if (!ByteReader(body, length).readBool(ok))
        throw std::runtime_error("Invalid authorisation response message from server");
    if (ok)
        std::cout << "Authentication successful" << std::endl;
    ByteReader in(body, length);
    AuthResponse response;
    if (!decodeAuthResponse(in, response))
        throw std::runtime_error("Invalid authorisation response message from server");
    // A refusal is thrown only after decoding, so that its reason text can be included.
    if (!ok)
        throw std::runtime_error("Authorisation refused by server: " + response.reason);
    ownPlayer_ = response.ownPlayer;
    // Reaching this state makes connect() return at once.
    state_ = authenticated;
}
