/*
 * Maps world rectangles (y up) to window rectangles (y down) and draws textures into them with
 * SDL, repeating each draw once per world copy that may be visible on a wrapping axis. The
 * constructor fixes the range of copy indices per axis from camera, zoom, view size and a margin.
 * On a non-wrapping axis that range stays 0 to 0. drawFixed and drawTurned run the per-copy loops,
 * and each public draw method turns its point into a world box for one of them.
 */
#include "WrapView.h"

#include <cmath>

#include <SDL3/SDL.h>

#include "TextureCache.h"

namespace {

// Sprites reaching into the view from just outside it are drawn too.
constexpr float copyMargin = 150.0f;
// Converts radians to degrees, since SDL rotation takes degrees.
constexpr float degreesPerRadian = 57.295776f;
// Marchlings and missiles share one sprite.
constexpr const char* marchlingSprite = "marchling.png";

}  // namespace

WrapView::WrapView(SDL_Renderer* renderer, TextureCache* textures, int viewWidth, int viewHeight, int worldWidth,
                   int worldHeight, bool wrapX, bool wrapY, const Camera& camera)
    : textureCache_(textures), renderer_(renderer), viewWidth_(viewWidth), viewHeight_(viewHeight),
      worldWidth_(worldWidth), worldHeight_(worldHeight), wrapX_(wrapX), wrapY_(wrapY), camera_(camera)
{
    if (wrapX_) {
        const auto w = static_cast<float>(worldWidth_);
        // With worldWidth 1000, camera.x 900, zoom 1 and viewWidth 800, first = floor(750 / 1000)
        // = 0 and last = ceil(1850 / 1000) = 2, so copies 0, 1 and 2 are drawn. Dividing the view
        // size by zoom turns it into world units.
        firstCopyX_ = static_cast<int>(std::floor((camera_.x - copyMargin) / w));
        lastCopyX_ =
            static_cast<int>(std::ceil((static_cast<float>(viewWidth_) / camera_.zoom + camera_.x + copyMargin) / w));
    }
    if (wrapY_) {
        const auto h = static_cast<float>(worldHeight_);
        firstCopyY_ = static_cast<int>(std::floor((camera_.y - copyMargin) / h));
        lastCopyY_ =
            static_cast<int>(std::ceil((static_cast<float>(viewHeight_) / camera_.zoom + camera_.y + copyMargin) / h));
    }
}

SDL_FRect WrapView::windowRect(float left, float bottom, float width, float height, int copyX, int copyY) const
{
    // With viewHeight 600, zoom 2, camera.y 0, bottom 10 and height 20 in copy 0, the bottom edge
    // lands at 599 - 20 = 579. The top is then 579 - 40 = 539, with height 40.
    const float zoom = camera_.zoom;
    return SDL_FRect{(static_cast<float>(worldWidth_) * static_cast<float>(copyX) + left - camera_.x) * zoom,
                     static_cast<float>(viewHeight_ - 1) -
                         (static_cast<float>(worldHeight_) * static_cast<float>(copyY) + bottom - camera_.y) * zoom -
                         height * zoom,
                     width * zoom, height * zoom};
}

void WrapView::drawFixed(const char* greyscaleFile, float left, float bottom, float width, float height)
{
    SDL_Texture* texture = textureCache_->getGreyscaleTexture(greyscaleFile);
    if (!texture) {
        return;
    }
    // Loops only over the constructor's copy ranges, so a non-wrapping axis, with both bounds at
    // 0, gives a single draw.
    for (int i = firstCopyY_; i <= lastCopyY_; ++i) {
        for (int j = firstCopyX_; j <= lastCopyX_; ++j) {
            const SDL_FRect target = windowRect(left, bottom, width, height, j, i);
            SDL_RenderTexture(renderer_, texture, nullptr, &target);
        }
    }
}

void WrapView::drawTurned(SDL_Texture* texture, float left, float bottom, float width, float height, float angle,
                          bool flip)
{
    if (!texture) {
        return;
    }
    // Window y points down, so a counter-clockwise world turn is clockwise on screen.
    const double degrees = static_cast<double>(-angle * degreesPerRadian);
    const SDL_FlipMode mode = flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    for (int i = firstCopyY_; i <= lastCopyY_; ++i) {
        for (int j = firstCopyX_; j <= lastCopyX_; ++j) {
            const SDL_FRect target = windowRect(left, bottom, width, height, j, i);
            // A null centre makes SDL turn the sprite about the middle of target.
            SDL_RenderTextureRotated(renderer_, texture, nullptr, &target, degrees, nullptr, mode);
        }
    }
}

void WrapView::drawTexture(SDL_Texture* texture, float x, float y, float scale, float angle, bool flip)
{
    if (!texture) {
        return;
    }
    float w = 0.0f;
    float h = 0.0f;
    SDL_GetTextureSize(texture, &w, &h);
    w *= scale;
    h *= scale;
    drawTurned(texture, x - w * 0.5f, y - h * 0.5f, w, h, angle, flip);
}

void WrapView::drawSprite(const std::string& name, float x, float y, float scale, float angle, bool flip)
{
    drawTexture(textureCache_->getTexture(name), x, y, scale, angle, flip);
}

void WrapView::drawShip(float x, float y, float scale, float angle)
{
    float residual = 1.0f;
    // The requested on-screen scale is scale * 0.25 * zoom. The cache returns a texture for it
    // plus a residual factor. Drawing at residual / zoom in world units yields residual times that
    // texture's size on screen, because windowRect multiplies by zoom again.
    SDL_Texture* level = textureCache_->getGreyscaleMipTexture("ship.png", scale * 0.25f * camera_.zoom, residual);
    drawTexture(level, x, y, residual / camera_.zoom, angle, false);
}

void WrapView::drawCircle(float x, float y, float radius)
{
    drawFixed("circle.png", x - radius, y - radius, 2.0f * radius, 2.0f * radius);
}

void WrapView::drawEntry(MapPoint point)
{
    // The point is the bottom centre of the 80 by 100 box. drawMarchling places its 5 by 10 box
    // the same way.
    drawFixed("entry.png", static_cast<float>(point.x) - 40.0f, static_cast<float>(point.y), 80.0f, 100.0f);
}

void WrapView::drawExit(MapPoint point)
{
    drawFixed("exit.png", static_cast<float>(point.x) - 30.0f, static_cast<float>(point.y) - 30.0f, 60.0f, 60.0f);
}

void WrapView::drawMarchling(MapPoint point)
{
    drawFixed(marchlingSprite, static_cast<float>(point.x) - 2.5f, static_cast<float>(point.y), 5.0f, 10.0f);
}

void WrapView::drawSelectionBrackets(MapPoint point)
{
    drawFixed("selection_brackets.png", static_cast<float>(point.x) - 9.0f, static_cast<float>(point.y) - 6.0f, 18.0f,
              24.0f);
}

void WrapView::drawMissile(MapPoint point, float angle)
{
    // Turning happens about the box's centre, not about point.
    drawTurned(textureCache_->getGreyscaleTexture(marchlingSprite), static_cast<float>(point.x) - 2.0f,
               static_cast<float>(point.y) - 2.0f, 17.0f, 4.0f, angle, false);
}

void WrapView::drawSegment(float x1, float y1, float x2, float y2, float thickness)
{
    drawCircle(x1, y1, thickness);
    drawCircle(x2, y2, thickness);
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Shorter segments draw only the two end caps.
    if (length < 0.001f) {
        return;
    }
    const float centreX = (x1 + x2) * 0.5f;
    const float centreY = (y1 + y2) * 0.5f;
    // For (0, 0) to (3, 4), the length is 5 and the centre (1.5, 2). The bar is 5 by 2 *
    // thickness, turned by atan2(4, 3), about 0.93 rad.
    drawTurned(textureCache_->getGreyscaleTexture("circle_cross_section.png"), centreX - length * 0.5f,
               centreY - thickness, length, 2.0f * thickness, std::atan2(dy, dx), false);
}
