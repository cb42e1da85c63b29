#pragma once

#include <memory>

class SDL3App;

// Scope guards that close what their creator opened, also when an error leaves the scope.

// Ends a Dear ImGui window when it was begun and End is still owed.
class WindowEndGuard {
public:
    WindowEndGuard(bool begun, bool endOwed) : begun_(begun), endOwed_(endOwed) {}
    WindowEndGuard(WindowEndGuard&& other) noexcept;
    WindowEndGuard(const WindowEndGuard&) = delete;
    WindowEndGuard& operator=(const WindowEndGuard&) = delete;
    ~WindowEndGuard();

private:
    bool begun_;
    bool endOwed_;
};

// Pops the font its creator pushed.
class FontGuard {
public:
    FontGuard() = default;
    FontGuard(const FontGuard&) = delete;
    FontGuard& operator=(const FontGuard&) = delete;
    ~FontGuard();
};

// Ends and presents a begun frame when it goes out of scope, so that a frame left by an
// error still reaches the screen and the next frame starts clean. Dear ImGui's state right after NewFrame is
// stored so that windows and stacks left open by the error can be unwound first.
class EndFrameGuard {
public:
    explicit EndFrameGuard(SDL3App* app);
    EndFrameGuard(const EndFrameGuard&) = delete;
    EndFrameGuard& operator=(const EndFrameGuard&) = delete;
    ~EndFrameGuard();

private:
    struct RecoveryState;
    SDL3App* app_;
    std::unique_ptr<RecoveryState> state_;
};

// Wraps one widget: greys it out while disabled and shows the reason as a tooltip.
class DisabledWithTooltip {
public:
    DisabledWithTooltip(bool disabled, const char* reason);
    DisabledWithTooltip(const DisabledWithTooltip&) = delete;
    DisabledWithTooltip& operator=(const DisabledWithTooltip&) = delete;
    ~DisabledWithTooltip();

private:
    bool disabled_;
    const char* reason_;
};
