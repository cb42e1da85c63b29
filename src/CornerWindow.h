#pragma once

#include <imgui.h>

// Pivots that hang a corner window from its top-left or top-right corner.
inline constexpr ImVec2 topLeftPivot(0.0f, 0.0f);
inline constexpr ImVec2 topRightPivot(1.0f, 0.0f);

// One of the small corner windows (the timings and server-log headers and their contents):
// placed every frame, with its look pushed until the window has ended.
class CornerWindow {
public:
    CornerWindow(const char* name, ImVec2 position, ImVec2 pivot);
    CornerWindow(const CornerWindow&) = delete;
    CornerWindow& operator=(const CornerWindow&) = delete;
    ~CornerWindow();

    bool isOpen() const { return open_; }
    ImVec2 position() const { return position_; }
    ImVec2 size() const { return size_; }

private:
    bool open_;
    ImVec2 position_;
    ImVec2 size_;
};

// The arrow of a corner header: right while collapsed, down while expanded; a click toggles.
void expandArrow(bool& expanded);
