/*
 * Keeps one list of team 0 score vectors per challenge, each sorted best first and capped at
 * maxEntries.
 */
#include "HighScoreStore.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "AssertCondition.h"

HighScoreStore::HighScoreStore(std::string name, int listCount) : name_(std::move(name))
{
    BV_ASSERT(listCount >= 0);
    lists_.resize(static_cast<std::size_t>(listCount));
}

void HighScoreStore::insert(uint32_t listIndex, uint16_t gameRecordIndex, const GameResult& result)
{
    if (listIndex >= lists_.size() || result.teamScores.empty())
        return;
    std::vector<HighScoreEntry>& list = lists_[listIndex];
    HighScoreEntry entry{result.teamScores.front(), gameRecordIndex};

    auto better = [](const HighScoreEntry& a, const HighScoreEntry& b) {
        return std::tie(a.scores, a.gameRecordIndex) > std::tie(b.scores, b.gameRecordIndex);
    };
    // upper_bound with this descending order finds the first entry the new one strictly beats, so
    // identical entries stay ahead of it; a full list then drops its last entry, which may be the
    // new one.
    list.insert(std::upper_bound(list.begin(), list.end(), entry, better), std::move(entry));
    if (list.size() > maxEntries)
        list.pop_back();
}
