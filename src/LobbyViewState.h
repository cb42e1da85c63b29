#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "GameSettings.h"
#include "GameTitles.h"

// What the desktop lobby screens remember between frames. Created once with the user
// interface and never reset, so it carries over from one login to the next.
struct LobbyViewState {
    int gameTypeChoice = 0;  // create-room "Game type": 0 friendly, 1 co-op or single player challenge, 2 ranked
    int lobbyPage = 0;       // 0 Multiplayer, 1 Create Room, 2 Game Room
    // Room indices and game record ids are the server's 16-bit numbers; absent: none.
    std::optional<uint16_t> selectedRoom;
    std::optional<uint16_t> hoveredRoom;  // the room card under the mouse in the previous frame
    std::optional<uint16_t> selectedResult;
    bool showResultsRequested = false;  // brings the "Game results" tab to the front once
    uint32_t glintmarchChallenge = 0;
    uint32_t glintmarchRankedMatch = 0;
    uint32_t otherChallenge = 0;  // shared by every game but Glintmarch
    uint32_t otherRankedMatch = 0;
    uint8_t delayFrames = 15;
    std::map<std::string, GameSettings> editedSettings;  // friendly settings per game name
    bool allowGuests = true;
    std::string gameName = glintmarchTitle;
    char description[200] = {};
    char newName[100] = {};
    // The Glintmarch high-score list shown. The stores reach the screens read-only, so
    // the choice of list is kept here.
    std::size_t highScoreList = 0;
};
