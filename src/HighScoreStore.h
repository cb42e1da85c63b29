#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GameResult.h"

class Fonts;
class IAppState;
class PlayerDirectory;

// One high score: team 0's score vector and the id of the game record that reached it.
struct HighScoreEntry {
    std::vector<int64_t> scores;
    uint16_t gameRecordIndex = 0;

    bool operator==(const HighScoreEntry&) const = default;
};

// The best results of one game, one list per challenge, each best first.
class HighScoreStore {
public:
    static constexpr std::size_t maxEntries = 20;

    HighScoreStore(std::string name, int listCount);

    const std::string& name() const { return name_; }
    const std::vector<std::vector<HighScoreEntry>>& lists() const { return lists_; }
    std::size_t selectedList() const { return selectedList_; }

    // Adds team 0's scores of the result to the list below every entry that is at least
    // as good (greater scores, then on equal scores the higher game record id), keeping
    // the best maxEntries. A list index the store does not have, or a result without a
    // team, adds nothing.
    void insert(uint32_t listIndex, uint16_t gameRecordIndex, const GameResult& result);

    // The mobile high-score table of the first list: each entry's first player (with the
    // current name below where it has changed) and its result, rows in the small font.
    // Defined by the mobile user interface (HighScoreStoreTable.cpp), its only caller, so
    // that this layer stays free of Dear ImGui.
    void drawTable(const Fonts& fonts, IAppState& app, const PlayerDirectory& directory) const;

private:
    std::string name_;
    std::vector<std::vector<HighScoreEntry>> lists_;
    std::size_t selectedList_ = 0;
};
