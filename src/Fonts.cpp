#include "Fonts.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <imgui.h>

namespace {

constexpr float desktopSizes[] = {18.0f, 25.0f, 40.0f};
constexpr float mobileSizes[] = {20.0f, 30.0f, 45.0f};

}  // namespace

Fonts::Fonts(bool mobile, float displayScale, const char* dataFolder)
{
    std::string path = std::string(dataFolder) + "InterVariable.ttf";
    // Dear ImGui asserts on a font file it cannot open: check first and say which file.
    if (!std::ifstream(path, std::ios::binary).good())
        throw std::runtime_error("Failed to load font: " + path);

    ImGuiIO& io = ImGui::GetIO();
    const float* sizes = mobile ? mobileSizes : desktopSizes;
    for (int key = 0; key < 3; ++key) {
        ImFont* font = io.Fonts->AddFontFromFileTTF(path.c_str(), sizes[key] * displayScale);
        if (!font)
            throw std::runtime_error("Failed to load font: " + path);
        fonts[key] = font;
    }
    io.FontDefault = fonts.at(1);
    // Rasterised at the display's resolution, laid out at the table's size.
    ImGui::GetStyle().FontScaleMain = 1.0f / displayScale;
}
