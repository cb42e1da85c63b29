#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "Credentials.h"

// The one request per frame that starts an activity from the main menu.
struct ConnectRequest {
    std::optional<Credentials> credentials;  // none: log in as a guest
};
struct ReplayRequest {
    int index;  // into the local recordings
};
struct TutorialRequest {
    uint16_t tutorialIndex;
};
using StartRequest = std::variant<ConnectRequest, ReplayRequest, TutorialRequest>;
