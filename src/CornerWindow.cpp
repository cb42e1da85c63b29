#include "CornerWindow.h"

CornerWindow::CornerWindow(const char* name, ImVec2 position, ImVec2 pivot)
{
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(4.0f, 4.0f));
    ImGui::SetNextWindowPos(position, ImGuiCond_Always, pivot);
    open_ = ImGui::Begin(name, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
    position_ = ImGui::GetWindowPos();
    size_ = ImGui::GetWindowSize();
}

CornerWindow::~CornerWindow()
{
    ImGui::End();
    ImGui::PopStyleVar(2);
}

void expandArrow(bool& expanded)
{
    if (ImGui::ArrowButton("##expand", expanded ? ImGuiDir_Down : ImGuiDir_Right))
        expanded = !expanded;
}
