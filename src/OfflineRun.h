#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "IOrderSource.h"
#include "IRunningGame.h"

// What a replay is verified against: the recorded game's agreed result.
struct ReplayCheck {
    std::optional<int32_t> endFrame;
    uint8_t delayFrames = 0;
    std::optional<std::vector<uint8_t>> expectedResult;
    // Set when the viewer's "End game now" cut the replay short of its own end: a result
    // taken at any frame but the recorded end frame then has nothing to be compared with.
    bool endedByViewer = false;
};

// An offline tutorial or replay. Members are destroyed in reverse order: the replay
// check first, the running game last, after the order source that feeds it.
struct OfflineRun {
    std::unique_ptr<IRunningGame> game;
    std::vector<uint16_t> playerSlots;
    uint16_t localIndex = 0;
    std::unique_ptr<IOrderSource> orderSource;
    int stalledFrames = 0;
    std::unique_ptr<uint16_t> tutorialIndex;   // present for a tutorial
    std::unique_ptr<ReplayCheck> replayCheck;  // present for a replay
};
