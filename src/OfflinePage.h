#pragma once

#include <variant>

// The offline pages; each names the page to show.
struct MainMenuPage {};
struct TutorialsPage {};
struct RecordingReplayPage {
    int selectedRecording = -1;  // index into the local recordings, -1 for none
};
struct CredentialsSetupPage {};

using OfflinePage = std::variant<MainMenuPage, TutorialsPage, RecordingReplayPage, CredentialsSetupPage>;
