#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "Fonts.h"
#include "ImGuiHelpers.h"

// A headless Dear ImGui context with the client's fonts and style. Frames run the given drawing
// between NewFrame and Render; the text that a frame renders is captured through Dear
// ImGui's log, and clicks go through the input queue like a real mouse.
class ImGuiTestFrame {
public:
    using Draw = std::function<void()>;

    explicit ImGuiTestFrame(ImVec2 display = ImVec2(1280.0f, 720.0f))
    {
        context_ = ImGui::CreateContext();
        // Another frame's context may be current; this one is set up and drawn in its own.
        ImGui::SetCurrentContext(context_);
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = display;
        io.DeltaTime = 1.0f / 60.0f;
        // Glyphs are baked on demand; no renderer ever uploads them.
        io.BackendFlags |= ImGuiBackendFlags_RendererHasTextures;
        // Screens are laid out as the client lays them out.
        applyInterfaceStyle();
        // Plain outlines, so that a located item's outline is symmetric around it.
        ImGui::GetStyle().AntiAliasedLines = false;
        fonts_ = std::make_shared<Fonts>(false, 1.0f, "data/");
    }

    ~ImGuiTestFrame() { ImGui::DestroyContext(context_); }

    ImGuiTestFrame(const ImGuiTestFrame&) = delete;
    ImGuiTestFrame& operator=(const ImGuiTestFrame&) = delete;

    const Fonts& fonts() const { return *fonts_; }
    std::shared_ptr<Fonts> sharedFonts() const { return fonts_; }

    // One frame; returns every text it rendered, in drawing order.
    std::string frame(const Draw& draw)
    {
        ImGui::SetCurrentContext(context_);
        ImGuiContext& g = *GImGui;
        ImGui::NewFrame();
        ImGui::LogToBuffer();
        draw();
        std::string text = g.LogBuffer.c_str();
        ImGui::LogFinish();
        g.LogBuffer.clear();
        ImGui::Render();
        return text;
    }

    // The rectangle of the item with this id as the next frame lays it out; absent when
    // the frame does not draw it.
    std::optional<ImRect> bounds(ImGuiID id, const Draw& draw)
    {
        ImGui::DebugLocateItem(id);
        frame(draw);
        // The located item's outline is the first shape of the foreground list, 3 pixels
        // outside the item.
        ImDrawList* list = ImGui::GetForegroundDrawList();
        if (list->VtxBuffer.Size < 16)
            return std::nullopt;
        ImRect outline(ImVec2(1e9f, 1e9f), ImVec2(-1e9f, -1e9f));
        for (int i = 0; i < 16; ++i)
            outline.Add(list->VtxBuffer[i].pos);
        outline.Expand(-outlineMargin);
        // Items lie on whole pixels; the outline's vertices are a little off them.
        auto nearest = [](ImVec2 p) { return ImVec2(ImFloor(p.x + 0.5f), ImFloor(p.y + 0.5f)); };
        return ImRect(nearest(outline.Min), nearest(outline.Max));
    }

    // The centre of the item with this id as the next frame lays it out; absent when
    // the frame does not draw it.
    std::optional<ImVec2> locate(ImGuiID id, const Draw& draw)
    {
        std::optional<ImRect> rect = bounds(id, draw);
        if (!rect)
            return std::nullopt;
        return rect->GetCenter();
    }

    // Moves the mouse over the item and clicks it; false when the item is not drawn.
    bool click(ImGuiID id, const Draw& draw)
    {
        std::optional<ImVec2> at = locate(id, draw);
        if (!at)
            return false;
        ImGuiIO& io = ImGui::GetIO();
        io.AddMousePosEvent(at->x, at->y);
        frame(draw);
        io.AddMouseButtonEvent(0, true);
        frame(draw);
        io.AddMouseButtonEvent(0, false);
        frame(draw);
        return true;
    }

    // Rests the mouse over the item long enough for a tooltip; returns the last frame's text.
    std::string hover(ImGuiID id, const Draw& draw)
    {
        std::optional<ImVec2> at = locate(id, draw);
        if (!at)
            return {};
        ImGui::GetIO().AddMousePosEvent(at->x, at->y);
        std::string text;
        for (int i = 0; i < 90; ++i)
            text = frame(draw);
        return text;
    }

    // Where the window drew the texture in the last frame; absent when it did not. The font
    // atlas is never uploaded here, so only commands naming a texture id are compared.
    static std::optional<ImRect> textureRect(const char* windowName, ImTextureID texture)
    {
        const ImDrawList* list = ImGui::FindWindowByName(windowName)->DrawList;
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.TexRef._TexData || command.TexRef._TexID != texture || command.ElemCount == 0)
                continue;
            const ImDrawIdx* indices = list->IdxBuffer.Data + command.IdxOffset;
            ImRect image(list->VtxBuffer[static_cast<int>(command.VtxOffset + indices[0])].pos,
                         list->VtxBuffer[static_cast<int>(command.VtxOffset + indices[0])].pos);
            for (unsigned i = 1; i < command.ElemCount; ++i)
                image.Add(list->VtxBuffer[static_cast<int>(command.VtxOffset + indices[i])].pos);
            return image;
        }
        return std::nullopt;
    }

    // Expects the window on the display and large enough for everything it draws, so that none
    // of its items is cut off or off screen.
    static void expectWholeOnDisplay(const char* name)
    {
        SCOPED_TRACE(name);
        const ImGuiWindow* window = ImGui::FindWindowByName(name);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(ImRect(ImVec2(0.0f, 0.0f), ImGui::GetIO().DisplaySize).Contains(window->Rect()));
        EXPECT_LE(window->ContentSizeIdeal.x, window->Size.x - 2.0f * window->WindowPadding.x);
        EXPECT_LE(window->ContentSizeIdeal.y, window->Size.y - 2.0f * window->WindowPadding.y);
    }

    // Expects nothing that the window and its child windows drew in the last frame to run past
    // their right edges. A window that scrolls across takes its right edge from what it drew in
    // the frame before.
    static void expectNothingPastRightEdge(const char* name)
    {
        SCOPED_TRACE(name);
        const ImGuiWindow* root = ImGui::FindWindowByName(name);
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->Active) << "not drawn in the last frame";
        for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (window->Active && window->RootWindow == root) {
                EXPECT_LE(window->DC.CursorMaxPos.x, window->WorkRect.Max.x) << window->Name << " runs past its edge";
            }
    }

    // The rendered text as lines without their indentation; items on one line are
    // joined by single spaces.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> result;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            std::size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos)
                result.push_back(line.substr(start));
        }
        return result;
    }

    // Ids the way Dear ImGui derives them: a window's from its name, an item's from its
    // label or number under its parent's id.
    static ImGuiID windowId(const char* name) { return ImHashStr(name); }
    static ImGuiID itemId(ImGuiID parent, const char* label) { return ImHashStr(label, 0, parent); }
    static ImGuiID itemId(ImGuiID parent, int number) { return ImHashData(&number, sizeof number, parent); }
    // A child window's own id, under which its items are named.
    static ImGuiID childWindowId(const char* parentName, const char* childLabel)
    {
        char name[256];
        std::snprintf(name, sizeof name, "%s/%s_%08X", parentName, childLabel,
                      itemId(windowId(parentName), childLabel));
        return windowId(name);
    }

private:
    static constexpr float outlineMargin = 3.0f;

    ImGuiContext* context_;
    std::shared_ptr<Fonts> fonts_;
};
