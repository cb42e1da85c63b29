#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Fonts;

// The players' standing as the scoreboard shows it, per player in player order.
struct ScoreboardInput {
    std::vector<std::string> names;
    std::vector<uint16_t> slots;
    std::vector<int64_t> scores;
    std::vector<int32_t> targetLengths;
    // The local player's body target length, for the multiplier an exit would give now.
    int32_t localTargetLength = 0;
    uint64_t remainingMicroseconds = 0;
};

// The player indices as the scoreboard lists them: higher score first, then the longer
// body; players equal in both keep their player order.
std::vector<size_t> scoreboardOrder(const std::vector<int64_t>& scores, const std::vector<int32_t>& targetLengths);

// The multiplier an exit would give a body of this target length: 1.0 to 5.0 in steps of 0.5.
float exitMultiplier(int32_t targetLength);

// The "##StatusBar" window at the top centre: each player's name and score in its slot
// colour, in scoreboard order, the remaining time and, above 1.0, the score multiplier.
// The window fits the display and stays narrow enough to leave the game in view: a name too
// long for it is cut with an ellipsis, so that every score shows.
// A missing small font throws std::out_of_range.
void drawScoreboard(const Fonts& fonts, const ScoreboardInput& input);
