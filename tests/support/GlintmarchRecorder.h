#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameResult.h"
#include "GameType.h"
#include "Recording.h"

class Fonts;
class SDL3App;

struct ScriptedOrder {
    uint32_t fromFrame;
    std::string order;
};

// A one-player Glintmarch game to record: its configuration, the player's clicks, and
// optionally the frame at which the player ends it with "End game now".
struct GameToRecord {
    const char* name;
    GameType type;
    uint8_t delayFrames;
    std::vector<ScriptedOrder> script;
    std::optional<uint32_t> endNowAtFrame;
};

struct RecordedGame {
    Recording recording;
    GameResult result;
    size_t framesWithOrders;
};

// Plays the game as the main loop would for a single-player online game, recording its
// orders, and builds the record the player would have reported. Fails the calling test
// when the game does not end or a scripted order was never given.
RecordedGame recordGame(const std::shared_ptr<SDL3App>& app, const std::shared_ptr<Fonts>& fonts,
                        const GameToRecord& plan);

// The dig-down tutorial's settings as a friendly game, with a delay other than the
// tutorials' own: its one marchling digs through to the exit and the game ends by itself.
GameToRecord digDownTutorialGame();
