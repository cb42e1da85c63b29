/*
 * RAII guards that pair Dear ImGui calls: each destructor closes what its constructor or creator
 * opened (End for a window, PopFont, EndDisabled), and the frame guard first unwinds to the state
 * stored at construction, then calls SDL3App::endFrame.
 */
#include "ImGuiGuards.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "SDL3App.h"

WindowEndGuard::WindowEndGuard(WindowEndGuard&& other) noexcept : begun_(other.begun_), endOwed_(other.endOwed_)
{
    // The moved-from guard no longer owes End, so the window is ended once, by the new owner.
    other.endOwed_ = false;
}

WindowEndGuard::~WindowEndGuard()
{
    if (begun_ && endOwed_)
        ImGui::End();
}

FontGuard::~FontGuard()
{
    ImGui::PopFont();
}

struct EndFrameGuard::RecoveryState {
    ImGuiErrorRecoveryState state;
};

EndFrameGuard::EndFrameGuard(SDL3App* app) : app_(app), state_(std::make_unique<RecoveryState>())
{
    ImGui::ErrorRecoveryStoreState(&state_->state);
}

EndFrameGuard::~EndFrameGuard()
{
    if (app_) {
        // After an error, close whatever the interrupted drawing left open; then present.
        ImGuiIO& io = ImGui::GetIO();
        bool wasAssert = io.ConfigErrorRecoveryEnableAssert;
        // Assertions are off while unwinding and restored after, so recovery closes open scopes
        // quietly.
        io.ConfigErrorRecoveryEnableAssert = false;
        ImGui::ErrorRecoveryTryToRecoverState(&state_->state);
        io.ConfigErrorRecoveryEnableAssert = wasAssert;
        app_->endFrame();
    }
}

DisabledWithTooltip::DisabledWithTooltip(bool disabled, const char* reason) : disabled_(disabled), reason_(reason)
{
    if (disabled_)
        ImGui::BeginDisabled();
}

DisabledWithTooltip::~DisabledWithTooltip()
{
    if (!disabled_)
        return;
    ImGui::EndDisabled();
    // AllowWhenDisabled is needed because the last item was drawn disabled and otherwise never
    // reports hover.
    if (reason_ && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        ImGui::SetTooltip("%s", reason_);
}
