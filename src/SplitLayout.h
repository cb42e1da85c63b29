#pragma once

#include <functional>

// The split layout of the lobby pages: two children side by side, the left one on a
// transparent background.
void drawSplitLayout(const char* leftName, const std::function<void()>& left, const char* rightName,
                     const std::function<void()>& right);
