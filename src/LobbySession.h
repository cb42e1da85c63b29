#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ConnectToLobbyServer.h"
#include "Credentials.h"
#include "GameTitles.h"
#include "HighScoreStore.h"
#include "IOrderSource.h"
#include "IReliableChannel.h"
#include "IRunningGame.h"
#include "LobbyClient.h"
#include "LockstepClient.h"
#include "RatingTable.h"

// From the connect request until the login completes. Destroyed credentials first,
// then the handshake.
struct ConnectState {
    int stage = 0;  // 0 while the channel connects, 1 once the handshake runs
    std::unique_ptr<ConnectToLobbyServer> handshake;
    std::optional<Credentials> credentials;  // none: a guest login
};

// The logged-in state. Destroyed in reverse: the running game before its order source
// and the lockstep client, then the rating tables and high scores, the lobby client last.
struct OnlineSession {
    std::unique_ptr<LobbyClient> lobbyClient;
    HighScoreStore glintmarchHighScores{glintmarchTitle, 0};
    HighScoreStore snarvelsHighScores{snarvelsTitle, 1};
    RatingTable glintmarchRatings;
    RatingTable skyvanesRatings;
    RatingTable snarvelsRatings;
    std::shared_ptr<LockstepClient> lockstepClient;
    std::unique_ptr<IOrderSource> orderSource;
    std::unique_ptr<IRunningGame> runningGame;
    std::optional<uint16_t> serverPortOffset;  // absent for a single-player online game
    std::vector<uint16_t> participantPlayers;
    std::vector<uint16_t> participantSlots;
    uint16_t localIndex = 0;
    std::vector<std::string> playerNames;
    bool resultSent = false;
    bool leaveRequested = false;
    int stalledFrames = 0;
};

// One connection to the lobby server, from "Connect to server" until it is dropped.
// Destroyed online session first, then the connect state, then the channel.
struct LobbySession {
    std::shared_ptr<IReliableChannel> channel;
    std::unique_ptr<ConnectState> connectState;
    std::unique_ptr<OnlineSession> online;
};
