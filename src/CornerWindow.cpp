/*
 * Wraps a borderless, auto-sized ImGui window placed at a fixed screen point as a scope. The
 * constructor pushes two style variables and begins the window, and the destructor ends it and
 * pops both.
 */
#include "CornerWindow.h"

namespace {

// Square and tight, so that the corner windows take little of the screen.
constexpr float cornerWindowRounding = 0.0f;
constexpr ImVec2 cornerWindowPadding(4.0f, 4.0f);

}  // namespace

CornerWindow::CornerWindow(const char* name, ImVec2 position, ImVec2 pivot)
{
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, cornerWindowRounding);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, cornerWindowPadding);
    ImGui::SetNextWindowPos(position, ImGuiCond_Always, pivot);
    open_ = ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
    position_ = ImGui::GetWindowPos();
    size_ = ImGui::GetWindowSize();
}

CornerWindow::~CornerWindow()
{
    ImGui::End();
    // The count must match the two pushes in the constructor.
    ImGui::PopStyleVar(/*count=*/2);
}

void expandArrow(bool& expanded)
{
    if (ImGui::ArrowButton("##expand", expanded ? ImGuiDir_Down : ImGuiDir_Right))
        expanded = !expanded;
}
