#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "Clock.h"
#include "Credentials.h"

class IReliableChannel;

// Brings a freshly connected lobby channel from connected to logged in: versions, the
// server's nonce, the account proved with the salted login hash (or a guest login) and
// the server's answer. The lobby client takes over the same channel afterwards.
class ConnectToLobbyServer {
public:
    // A server that sends no complete message for this long during the login is taken as
    // lost, so that it cannot hold the client in the login for ever.
    static constexpr std::chrono::milliseconds defaultSilenceLimit{15000};

    // Sends VERSION at once; throws when the channel is not connected or the send fails.
    ConnectToLobbyServer(std::shared_ptr<IReliableChannel> channel, std::optional<Credentials> credentials,
                         IClock& clock = SteadyClock::instance(),
                         std::chrono::milliseconds silenceLimit = defaultSilenceLimit);

    // Handles at most one server message, so that messages behind the login stay in the
    // channel for the lobby client. Does nothing once authenticated. Once silenceLimit
    // has passed since VERSION went out or the last message came, disconnects the
    // channel, which the caller finds no longer connected.
    void connect();

    bool isAuthenticated() const { return state_ == authenticated; }
    uint16_t ownPlayer() const { return ownPlayer_; }
    // Present only after a guest login whose server sent an 8-byte id and a 16-byte secret.
    const std::optional<Credentials>& guestCredentials() const { return guestCredentials_; }

private:
    static constexpr uint32_t versionSent = 0;
    static constexpr uint32_t versionAccepted = 1;
    static constexpr uint32_t authenticationRequested = 2;
    static constexpr uint32_t authenticated = 3;

    void handleMessage(const uint8_t* data, size_t length);
    void handleVersion(const uint8_t* body, size_t length);
    void handleConnectionResponse(const uint8_t* body, size_t length);
    void handleGuestCredentials(const uint8_t* body, size_t length);
    void handleAuthResponse(const uint8_t* body, size_t length);
    void requireState(uint32_t expected) const;

    std::optional<Credentials> credentials_;
    std::shared_ptr<IReliableChannel> channel_;
    uint32_t state_ = versionSent;
    uint16_t ownPlayer_ = 0;
    std::optional<Credentials> guestCredentials_;
    IClock& clock_;
    std::chrono::milliseconds silenceLimit_;
    std::chrono::steady_clock::time_point lastHeard_;
};
