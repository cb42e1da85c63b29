/*
 * Finds the lock target: the candidate nearest to a point a fixed distance along the heading,
 * skipping the searcher and excluded ships, and reports it as found only within the lock radius.
 */
#include "skyvanes/TargetSearch.h"

#include <optional>

#include "SineTable.h"
#include "skyvanes/SkyvanesTuning.h"

TargetSearch findTargetAhead(int self, FixedVector from, uint16_t heading, const TargetCandidates& candidates)
{
    TargetSearch search;
    search.lookAhead = from + alongHeading(heading, SkyvanesTuning::lockLookAhead);
    std::optional<int64_t> bestDistance;
    for (size_t k = 0; k < candidates.positions.size(); ++k) {
        // excluded may be shorter than positions; ships past its end are candidates.
        if (static_cast<int>(k) == self || (k < candidates.excluded.size() && candidates.excluded[k]))
            continue;
        const int64_t d = distanceSquared(candidates.positions[k], search.lookAhead);
        // The strict comparison keeps the first ship on ties.
        if (!bestDistance || d < *bestDistance) {
            bestDistance = d;
            search.target = static_cast<uint16_t>(k);
        }
    }
    // target still names the nearest ship when it lies too far, and stays 0 with no candidate;
    // only found says whether to lock.
    search.found = bestDistance && *bestDistance <= SkyvanesTuning::lockRadiusSquared;
    return search;
}
