/*
 * Wraps the SDL window, the renderer and Dear ImGui in one object that also owns a stall watchdog,
 * a sound player, a texture cache and named colour cursors. The constructor starts each part in
 * turn, and on any failure it calls shutdown and rethrows. shutdown frees only what its flags and
 * pointers show as started, resets them and so can run again, as it does from the destructor. Each
 * frame is processEvents, then beginFrame, then the caller's drawing, then endFrame. Mouse
 * positions are given with y counted upward from the bottom row.
 */
#include "SDL3App.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <SDL3_image/SDL_image.h>
#include <SDL3_ttf/SDL_ttf.h>
#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

namespace {

bool isMacOS()
{
    return std::string(SDL_GetPlatform()) == "macOS";
}

std::runtime_error sdlError(const char* what)
{
    return std::runtime_error(std::string(what) + SDL_GetError());
}

}  // namespace

SDL3App::SDL3App(const char* title, int width, int height, bool noVsync, bool resizable, const std::string& dataFolder)
    : width_(width), height_(height), dataFolder_(dataFolder)
{
    std::printf("Compiled against SDL %d.%d.%d\n", SDL_MAJOR_VERSION, SDL_MINOR_VERSION, SDL_MICRO_VERSION);
    std::printf("Compiled against SDL_image %d.%d.%d\n", SDL_IMAGE_MAJOR_VERSION, SDL_IMAGE_MINOR_VERSION,
                SDL_IMAGE_MICRO_VERSION);

    // sdlStarted_ is set only once SDL_Init succeeds, so shutdown calls SDL_Quit only when
    // SDL_Init worked.
    if (!SDL_Init(SDL_INIT_VIDEO))
        throw sdlError("SDL could not initialize! SDL_Error: ");
    sdlStarted_ = true;

    int linked = SDL_GetVersion();
    // SDL packs a version as major * 1000000 + minor * 1000 + micro, and this splits it back into
    // its three parts.
    std::printf("Linked against SDL %d.%d.%d\n", linked / 1000000, linked / 1000 % 1000, linked % 1000);
    int image = IMG_Version();
    std::printf("Linked against SDL_image %d.%d.%d\n", image / 1000000, image / 1000 % 1000, image % 1000);

    if (!TTF_Init()) {
        // The error is built before shutdown, so the message keeps SDL's error text from before
        // the teardown runs.
        std::runtime_error error = sdlError("SDL_ttf could not initialize! SDL_Error: ");
        shutdown();
        throw error;
    }
    ttfStarted_ = true;

    // On macOS the window is always resizable, whatever was asked.
    SDL_WindowFlags flags = (resizable || isMacOS()) ? SDL_WINDOW_RESIZABLE : 0;
    window_ = SDL_CreateWindow(title, width, height, flags);
    if (!window_) {
        std::runtime_error error = sdlError("SDL window could not be created! SDL_Error: ");
        shutdown();
        throw error;
    }
    std::printf("Requested window size: %d x %d\n", width, height);
    // width_ and height_ take the size SDL actually gave, which can differ from the size
    // requested.
    SDL_GetWindowSize(window_, &width_, &height_);
    std::printf("Actual window size: %d x %d\n", width_, height_);

    SDL_PropertiesID props = SDL_CreateProperties();
    SDL_SetPointerProperty(props, SDL_PROP_RENDERER_CREATE_WINDOW_POINTER, window_);
    // The vsync property is set only when wanted, so with noVsync the renderer keeps its default.
    if (!noVsync)
        SDL_SetNumberProperty(props, SDL_PROP_RENDERER_CREATE_PRESENT_VSYNC_NUMBER, 1);
    renderer_ = SDL_CreateRendererWithProperties(props);
    SDL_DestroyProperties(props);
    if (!renderer_) {
        std::runtime_error error = sdlError("SDL renderer could not be created! SDL_Error: ");
        shutdown();
        throw error;
    }

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // No ini file, so Dear ImGui neither loads nor saves window layout.
    io.IniFilename = nullptr;
    // A frame ended by an exception is recovered by the caller; recovery must not assert.
    io.ConfigErrorRecoveryEnableAssert = false;
    // Both backends are set up after the context exists, and imguiStarted_ tells shutdown to tear
    // all three down.
    ImGui_ImplSDL3_InitForSDLRenderer(window_, renderer_);
    ImGui_ImplSDLRenderer3_Init(renderer_);
    imguiStarted_ = true;

    watchdog_ = std::make_unique<StallWatchdog>(10);
    soundPlayer_ = std::make_unique<SoundPlayer>(dataFolder_);
    textureCache_ = std::make_unique<TextureCache>(renderer_, dataFolder_);
    std::fflush(stdout);
}

SDL3App::~SDL3App()
{
    shutdown();
}

void SDL3App::shutdown()
{
    // The sound player and the watchdog go first, and the texture cache is freed before the
    // renderer it was built with.
    soundPlayer_.reset();
    watchdog_.reset();
    if (imguiStarted_) {
        ImGui_ImplSDLRenderer3_Shutdown();
        ImGui_ImplSDL3_Shutdown();
        ImGui::DestroyContext();
        imguiStarted_ = false;
    }
    // Cursors are destroyed while SDL is still running.
    for (auto& [name, cursor] : cursors_)
        SDL_DestroyCursor(cursor);
    cursors_.clear();
    textureCache_.reset();
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (ttfStarted_) {
        TTF_Quit();
        ttfStarted_ = false;
    }
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
}

void SDL3App::processEvents(std::function<void(const SDL_Event&)> eventCallback, bool& quit)
{
    // Forwards with a stall callback that does nothing.
    processEvents(
        std::move(eventCallback), [] {}, quit);
}

void SDL3App::processEvents(std::function<void(const SDL_Event&)> eventCallback, std::function<void()> stallCallback,
                            bool& quit)
{
    // The sound player is updated once per call, before any event.
    if (soundPlayer_)
        soundPlayer_->update();
    quit = false;
    for (;;) {
        SDL_Event event;
        bool gotEvent = false;
        if (watchdog_)
            watchdog_->run([&] { gotEvent = takeEvent(event); }, stallCallback);
        else
            gotEvent = takeEvent(event);
        if (!gotEvent)
            break;

        ImGui_ImplSDL3_ProcessEvent(&event);
        // A quit event still reaches Dear ImGui and the callback, and the loop goes on to drain
        // the queue.
        if (event.type == SDL_EVENT_QUIT)
            quit = true;
        // Off macOS, F11 toggles fullscreen and Escape leaves it. These keys also go on to the
        // callback.
        if (event.type == SDL_EVENT_KEY_DOWN && window_ && !isMacOS()) {
            if (event.key.key == SDLK_F11) {
                fullscreen_ = !fullscreen_;
                SDL_SetWindowFullscreen(window_, fullscreen_);
            } else if (event.key.key == SDLK_ESCAPE && fullscreen_) {
                fullscreen_ = false;
                SDL_SetWindowFullscreen(window_, false);
            }
        }
        // A click that lands on a Dear ImGui window must not also act in the game.
        if (event.type == SDL_EVENT_MOUSE_BUTTON_DOWN && event.button.button == SDL_BUTTON_LEFT &&
            ImGui::GetIO().WantCaptureMouse)
            continue;
        eventCallback(event);
    }

    if (window_)
        SDL_GetWindowSize(window_, &width_, &height_);

    // The wanted cursor is set again whenever something else has changed it. A name with no cursor
    // gives null, and nothing is set.
    SDL_Cursor* wanted = cursorName_ ? cursor(*cursorName_) : SDL_GetDefaultCursor();
    if (wanted && SDL_GetCursor() != wanted)
        SDL_SetCursor(wanted);
}

bool SDL3App::takeEvent(SDL_Event& event)
{
    const bool taken = SDL_PollEvent(&event);
    // Remembers a quit that polling took off the queue, since quitRequested could no longer find
    // it there.
    if (taken && event.type == SDL_EVENT_QUIT)
        quitTaken_ = true;
    return taken;
}

bool SDL3App::quitRequested()
{
    if (quitTaken_)
        return true;
    // A signal becomes a quit event only when the queue is pumped.
    SDL_PumpEvents();
    // SDL_HasEvent only looks, so the quit event stays queued for processEvents.
    return SDL_HasEvent(SDL_EVENT_QUIT);
}

void SDL3App::beginFrame(const std::array<float, 3>& colour)
{
    // The clear uses the given colour at full opacity.
    SDL_SetRenderDrawColorFloat(renderer_, colour[0], colour[1], colour[2], 1.0f);
    SDL_RenderClear(renderer_);
    // Both backends start their frame before ImGui::NewFrame, which reads what they set.
    ImGui_ImplSDLRenderer3_NewFrame();
    ImGui_ImplSDL3_NewFrame();
    ImGui::NewFrame();
}

void SDL3App::endFrame()
{
    ImGui::Render();
    // The Dear ImGui draw data is rendered over the cleared frame, then presented.
    ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), renderer_);
    SDL_RenderPresent(renderer_);
}

void SDL3App::toggleFullscreen()
{
    if (!window_)
        return;
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_);
}

void SDL3App::setFullscreen(bool on)
{
    if (!window_ || on == fullscreen_)
        return;
    fullscreen_ = on;
    SDL_SetWindowFullscreen(window_, fullscreen_);
}

float SDL3App::displayScale()
{
    float scale = SDL_GetDisplayContentScale(SDL_GetDisplayForWindow(window_));
    // SDL answers 0 when it cannot tell which display shows the window.
    return scale > 0.0f ? scale : 1.0f;
}

void SDL3App::getMousePosition(float& x, float& y, bool& inside)
{
    SDL_GetMouseState(&x, &y);
    // The flip makes y count upward from the bottom row. With a height of 600, a mouse at the top
    // (y 0) gives 599.
    y = static_cast<float>(height_ - 1) - y;
    // A mouse over a Dear ImGui window counts as outside.
    inside = x >= 0 && x < static_cast<float>(width_) && y >= 0 && y < static_cast<float>(height_) &&
        !ImGui::GetIO().WantCaptureMouse;
}

SDL_Surface* SDL3App::loadImage(const char* file)
{
    // The file name is joined to dataFolder_ as is, so dataFolder_ must end with a separator.
    std::string path = dataFolder_ + file;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface)
        throw std::runtime_error("Failed to load image: " + path + " - " + SDL_GetError());
    return surface;
}

void SDL3App::storeCursor(const char* name, SDL_Cursor* created)
{
    // A failed cursor creation gives null, which is dropped, and any cursor already under the name
    // is kept.
    if (!created)
        return;
    // A name used again replaces the earlier cursor, which is destroyed.
    auto [it, inserted] = cursors_.try_emplace(name, created);
    if (!inserted) {
        SDL_DestroyCursor(it->second);
        it->second = created;
    }
}

void SDL3App::addCursor(const char* file, HotSpot hotSpot, const char* name)
{
    SDL_Surface* surface = loadImage(file);
    storeCursor(name, SDL_CreateColorCursor(surface, hotSpot.first, hotSpot.second));
    SDL_DestroySurface(surface);
}

SDL_Surface* SDL3App::stackImages(SDL_Surface* base, SDL_Surface* icon, bool flipIcon)
{
    // The icon is flipped in place, so the caller's surface stays flipped.
    if (flipIcon)
        SDL_FlipSurface(icon, SDL_FLIP_HORIZONTAL);
    // The icon goes below the base, right-aligned. A 32x32 base with a 16x16 icon gives a 32x48
    // surface with the icon at (16, 32).
    SDL_Surface* combined = SDL_CreateSurface(std::max(base->w, icon->w), base->h + icon->h, SDL_PIXELFORMAT_RGBA32);
    if (!combined)
        return nullptr;
    // Starts fully transparent, so any area neither image covers stays clear.
    SDL_FillSurfaceRect(combined, nullptr, 0);
    // Copy, don't blend: the pixels must keep their own alpha and colour at the edges.
    SDL_SetSurfaceBlendMode(base, SDL_BLENDMODE_NONE);
    SDL_SetSurfaceBlendMode(icon, SDL_BLENDMODE_NONE);
    SDL_Rect baseRect{0, 0, base->w, base->h};
    SDL_BlitSurface(base, nullptr, combined, &baseRect);
    SDL_Rect iconRect{base->w - icon->w, base->h, icon->w, icon->h};
    SDL_BlitSurface(icon, nullptr, combined, &iconRect);
    return combined;
}

void SDL3App::addStackedCursor(const char* baseFile, const char* iconFile, HotSpot hotSpot, const char* name,
                               bool flipIcon)
{
    SDL_Surface* base = loadImage(baseFile);
    SDL_Surface* icon = nullptr;
    try {
        icon = loadImage(iconFile);
    } catch (...) {
        SDL_DestroySurface(base);
        throw;
    }
    // When stacking fails, no cursor is stored and no error is raised. Both source surfaces are
    // still freed.
    if (SDL_Surface* combined = stackImages(base, icon, flipIcon)) {
        storeCursor(name, SDL_CreateColorCursor(combined, hotSpot.first, hotSpot.second));
        SDL_DestroySurface(combined);
    }
    SDL_DestroySurface(icon);
    SDL_DestroySurface(base);
}

void SDL3App::setCursor(const char* name)
{
    // Setting the same name again does nothing.
    if (cursorName_ && *cursorName_ == name)
        return;
    cursorName_ = name;
    // The name is kept even when no cursor has it yet, so processEvents keeps falling back as it
    // does for any name without a cursor.
    if (SDL_Cursor* wanted = cursor(name))
        SDL_SetCursor(wanted);
}

SDL_Cursor* SDL3App::cursor(const std::string& name) const
{
    auto it = cursors_.find(name);
    return it == cursors_.end() ? nullptr : it->second;
}

void SDL3App::playSound(const char* name)
{
    soundPlayer_->play(name, 1.0f, 1.0f);
}
