#pragma once

#include <cstdint>
#include <map>
#include <string>

enum TutorialState : int32_t {
    NotDone = 0,
    Skipped = 1,
    Completed = 2,
};

// Per tutorial: completed or skipped, and how often it was started. Kept in
// "userdata/progress.ini" under the data directory.
struct TutorialProgress {
    std::map<int32_t, TutorialState> states;
    std::map<int32_t, int32_t> attempts;
};

// A missing or unreadable file reads as empty progress; malformed lines are skipped.
TutorialProgress loadTutorialProgress(const std::string& dataDirectory);
void saveTutorialProgress(const std::string& dataDirectory, const TutorialProgress& progress);
