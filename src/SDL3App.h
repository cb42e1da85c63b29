#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <SDL3/SDL.h>

#include "SoundPlayer.h"
#include "StallWatchdog.h"
#include "TextureCache.h"

// The one application object: window, renderer, Dear ImGui context with its SDL3 and
// SDL-renderer back-ends, sound player, texture cache, stall watchdog and named cursors.
class SDL3App {
public:
    using HotSpot = std::pair<int32_t, int32_t>;

    // dataFolder is where images and sounds are read ("data/" in the client).
    SDL3App(const char* title, int width, int height, bool noVsync, bool resizable,
            const std::string& dataFolder = "data/");
    ~SDL3App();
    SDL3App(const SDL3App&) = delete;
    SDL3App& operator=(const SDL3App&) = delete;

    void processEvents(std::function<void(const SDL_Event&)> eventCallback, std::function<void()> stallCallback,
                       bool& quit);
    void processEvents(std::function<void(const SDL_Event&)> eventCallback, bool& quit);
    // True once processEvents has taken a quit event (a closed window, SIGTERM, SIGINT), also
    // from a poll whose frame then failed, or while one waits in the queue: whoever ends the
    // program on an error can honour a quit that no frame got to act on. Main thread only.
    bool quitRequested();
    void beginFrame(const std::array<float, 3>& colour);
    void endFrame();
    void toggleFullscreen();
    void setFullscreen(bool on);
    bool isFullscreen() const { return fullscreen_; }
    float displayScale();
    void getMousePosition(float& x, float& y, bool& inside);
    void addCursor(const char* file, HotSpot hotSpot, const char* name);
    void addStackedCursor(const char* baseFile, const char* iconFile, HotSpot hotSpot, const char* name, bool flipIcon);
    void setCursor(const char* name);
    // The base image above the icon, the icon flush with the right edge (mirrored when
    // flipIcon). The icon is flipped in place; the caller owns all three surfaces.
    static SDL_Surface* stackImages(SDL_Surface* base, SDL_Surface* icon, bool flipIcon);
    void playSound(const char* name);
    void shutdown();

    SDL_Cursor* cursor(const std::string& name) const;
    const std::optional<std::string>& cursorName() const { return cursorName_; }
    SDL_Window* window() const { return window_; }

    std::unique_ptr<SoundPlayer> soundPlayer_;
    std::unique_ptr<StallWatchdog> watchdog_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    int32_t width_;
    int32_t height_;
    std::unique_ptr<TextureCache> textureCache_;

private:
    SDL_Surface* loadImage(const char* file);
    // One event from the queue; a quit is noted at once, before a watchdog error can drop it.
    bool takeEvent(SDL_Event& event);
    void storeCursor(const char* name, SDL_Cursor* created);

    bool fullscreen_ = false;
    bool quitTaken_ = false;
    std::unordered_map<std::string, SDL_Cursor*> cursors_;
    std::optional<std::string> cursorName_;
    std::string dataFolder_;
    bool sdlStarted_ = false;
    bool ttfStarted_ = false;
    bool imguiStarted_ = false;
};
