#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>
#include <imgui.h>

#include "SDL3App.h"
#include "TempDir.h"

// Writes a small opaque RGBA image, filled with one colour, as a PNG.
inline void writeTestImage(const std::filesystem::path& path, int width, int height, uint32_t rgba = 0xFF8040FF)
{
    SDL_Surface* surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_RGBA8888);
    SDL_FillSurfaceRect(surface, nullptr, rgba);
    IMG_SavePNG(surface, path.string().c_str());
    SDL_DestroySurface(surface);
}

// A data folder with the images the client needs to start, in a temporary directory.
class TestDataFolder {
public:
    TestDataFolder()
    {
        for (const char* name : {"banner.png", "cursor.png", "cursor_left.png", "cursor_right.png"})
            writeTestImage(dir_.path() / name, 32, 32);
        for (const char* name : {"blocked_icon.png", "falling_icon.png", "turned_icon.png"})
            writeTestImage(dir_.path() / name, 16, 16);
        std::filesystem::path font = std::filesystem::path(BRASSVALE_SOURCE_DIR) / "data" / "InterVariable.ttf";
        if (std::filesystem::exists(font))
            std::filesystem::copy_file(font, dir_.path() / "InterVariable.ttf");
    }
    const TempDir& dir() const { return dir_; }
    std::string folder() const { return dir_.folder(); }

private:
    TempDir dir_;
};

// Runs one frame of the application object's Dear ImGui context with the mouse at `mouse`,
// its left button down or not.
template <typename Draw>
void runAppFrame(SDL3App& app, Draw draw, ImVec2 mouse, bool down)
{
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(mouse.x, mouse.y);
    io.AddMouseButtonEvent(0, down);
    app.beginFrame({0, 0, 0});
    draw();
    app.endFrame();
}

// The application object on SDL's dummy video driver, without vsync, reading a data folder
// (with its trailing separator).
inline std::shared_ptr<SDL3App> makeHeadlessApp(const std::string& dataFolder, int width = 640, int height = 480)
{
    SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
    return std::make_shared<SDL3App>("Brassvale test", width, height, true, false, dataFolder);
}

inline std::shared_ptr<SDL3App> makeHeadlessApp(const TestDataFolder& data, int width = 640, int height = 480)
{
    return makeHeadlessApp(data.folder(), width, height);
}
