#pragma once

#include <string>

#include <SDL3/SDL_rect.h>

#include "ChunkedWorld.h"

class TextureCache;
struct SDL_Renderer;
struct SDL_Texture;

// Draws world-space sprites (y up) into the window (y down) for one rendered frame. On a
// wrapping axis every sprite is drawn once per copy of the world that may be in view, so
// that objects near a seam show on both sides.
class WrapView {
public:
    WrapView(SDL_Renderer* renderer, TextureCache* textures, int viewWidth, int viewHeight, int worldWidth,
             int worldHeight, bool wrapX, bool wrapY, const Camera& camera);

    // Centred on (x, y), turned counter-clockwise by angle radians, mirrored left-right on flip.
    void drawTexture(SDL_Texture* texture, float x, float y, float scale, float angle, bool flip);
    void drawSprite(const std::string& name, float x, float y, float scale, float angle, bool flip);
    void drawShip(float x, float y, float scale, float angle);
    void drawCircle(float x, float y, float radius);
    void drawEntry(MapPoint point);
    void drawExit(MapPoint point);
    void drawMarchling(MapPoint point);
    void drawSelectionBrackets(MapPoint point);
    void drawMissile(MapPoint point, float angle);
    void drawSegment(float x1, float y1, float x2, float y2, float thickness);

    int firstCopyX() const { return firstCopyX_; }
    int lastCopyX() const { return lastCopyX_; }
    int firstCopyY() const { return firstCopyY_; }
    int lastCopyY() const { return lastCopyY_; }

    // Where the world rectangle (left, bottom, width, height) of world copy (copyX, copyY)
    // lands in the window.
    SDL_FRect windowRect(float left, float bottom, float width, float height, int copyX, int copyY) const;

private:
    void drawFixed(const char* greyscaleFile, float left, float bottom, float width, float height);
    void drawTurned(SDL_Texture* texture, float left, float bottom, float width, float height, float angle, bool flip);

    TextureCache* textureCache_;
    SDL_Renderer* renderer_;
    int viewWidth_;
    int viewHeight_;
    int worldWidth_;
    int worldHeight_;
    bool wrapX_;
    bool wrapY_;
    Camera camera_;
    int firstCopyX_ = 0;
    int lastCopyX_ = 0;
    int firstCopyY_ = 0;
    int lastCopyY_ = 0;
};
