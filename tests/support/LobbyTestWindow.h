#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <imgui.h>

#include "ImGuiTestFrame.h"

// A full-display window "T" for drawing one lobby view on its own, and the names and ids
// Dear ImGui gives the child windows and items inside it.
inline ImGuiTestFrame::Draw inTestWindow(std::function<void()> draw)
{
    return [draw = std::move(draw)] {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("T", nullptr, ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
    };
}

// The name of a child window begun with a label while the id stack's top was scope.
inline std::string childName(const std::string& parentName, ImGuiID scope, const char* label)
{
    char name[512];
    std::snprintf(name, sizeof name, "%s/%s_%08X", parentName.c_str(), label, ImGuiTestFrame::itemId(scope, label));
    return name;
}

// The name of a child window begun with a number as its id.
inline std::string childName(const std::string& parentName, ImGuiID id)
{
    char name[512];
    std::snprintf(name, sizeof name, "%s/%08X", parentName.c_str(), id);
    return name;
}

inline ImGuiID windowId(const std::string& name)
{
    return ImGuiTestFrame::windowId(name.c_str());
}
