/*
 * Rasterises artwork for the data generator. A Mask holds one float coverage value per pixel.
 * Masks are built from antialiased discs, capsules, polylines, arcs and supersampled polygons,
 * then combined by dilation, blur, shifting, subtraction and intersection. paint blends a colour
 * through a mask onto a Canvas of ARGB pixels, and savePng writes a canvas to a PNG file through
 * replaceFile. Each add keeps the larger coverage, so overlapping shapes form a union rather than
 * building up.
 */
#include "Canvas.h"

#include <SDL3/SDL.h>
#include <SDL3_image/SDL_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "ReplaceFile.h"

// Pixels are row-major; the count is computed in size_t so width * height cannot overflow int.
Canvas::Canvas(int width, int height, uint32_t fill)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill)
{
}

// Writes outside the canvas are ignored.
void Canvas::set(int x, int y, uint32_t argb)
{
    if (contains(x, y))
        pixels_[static_cast<size_t>(y) * width_ + x] = argb;
}

// Source-over blending of non-premultiplied ARGB, with coverage scaling the source alpha.
void Canvas::blend(int x, int y, uint32_t src, double coverage)
{
    if (!contains(x, y) || coverage <= 0)
        return;
    const double sa = ((src >> 24) & 0xFF) / 255.0 * std::min(coverage, 1.0);
    const uint32_t dst = get(x, y);
    const double da = ((dst >> 24) & 0xFF) / 255.0;
    // Resulting alpha, e.g. sa 0.5 over an opaque pixel gives 1 and over a transparent one gives
    // 0.5.
    const double oa = sa + da * (1 - sa);
    // Both transparent: writes 0 and avoids dividing by zero below.
    if (oa <= 0) {
        set(x, y, 0);
        return;
    }
    auto channel = [&](int shift) {
        const double s = (src >> shift) & 0xFF;
        const double d = (dst >> shift) & 0xFF;
        // Each channel is weighted by its share of alpha and divided by oa; red at sa 0.5 over
        // opaque blue gives (255 * 0.5 + 0) / 1, rounded to 128.
        return static_cast<int>(std::lround((s * sa + d * da * (1 - sa)) / oa));
    };
    set(x, y, argb(static_cast<int>(std::lround(oa * 255)), channel(16), channel(8), channel(0)));
}

uint32_t argb(int a, int r, int g, int b)
{
    // Clamping keeps an out-of-range value from spilling into the neighbouring channel.
    auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

uint32_t lerpColour(uint32_t c0, uint32_t c1, double t)
{
    // All four channels, alpha included, are interpolated; t = 0.5 between 0 and 255 rounds to
    // 128.
    t = std::clamp(t, 0.0, 1.0);
    auto mix = [&](int shift) {
        const double a = (c0 >> shift) & 0xFF;
        const double b = (c1 >> shift) & 0xFF;
        return static_cast<int>(std::lround(a + (b - a) * t));
    };
    return argb(mix(24), mix(16), mix(8), mix(0));
}

Mask::Mask(int width, int height) : width_(width), height_(height), a_(static_cast<size_t>(width) * height, 0.0f)
{
}

// Reads outside the mask give 0, so dilation, blur and shifting treat the outside as empty.
float Mask::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0.0f;
    return a_[static_cast<size_t>(y) * width_ + x];
}

void Mask::add(int x, int y, float coverage)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    float& v = a_[static_cast<size_t>(y) * width_ + x];
    // Keeps the maximum, capped at 1, so drawing the same shape twice changes nothing.
    v = std::max(v, std::min(coverage, 1.0f));
}

void Mask::disc(double cx, double cy, double radius)
{
    // A zero-length capsule: len2 is 0, so every pixel is measured from the centre.
    capsule(cx, cy, cx, cy, radius);
}

void Mask::capsule(double x0, double y0, double x1, double y1, double radius)
{
    // The bounding box is padded by the radius plus one pixel so that the smoothed edge fits
    // inside it.
    const int minX = static_cast<int>(std::floor(std::min(x0, x1) - radius - 1));
    const int maxX = static_cast<int>(std::ceil(std::max(x0, x1) + radius + 1));
    const int minY = static_cast<int>(std::floor(std::min(y0, y1) - radius - 1));
    const int maxY = static_cast<int>(std::ceil(std::max(y0, y1) + radius + 1));
    const double dx = x1 - x0, dy = y1 - y0;
    const double len2 = dx * dx + dy * dy;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x) {
            // Distance from the pixel centre to the segment; a one-pixel ramp gives the edge its smoothing.
            const double px = x + 0.5, py = y + 0.5;
            double t = len2 > 0 ? ((px - x0) * dx + (py - y0) * dy) / len2 : 0.0;
            // Clamping to the segment's ends gives the capsule round caps.
            t = std::clamp(t, 0.0, 1.0);
            const double ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
            const double d = std::sqrt(ex * ex + ey * ey);
            // Full coverage up to radius - 0.5 and none from radius + 0.5; with radius 2, d = 1.5
            // gives 1, 2 gives 0.5 and 2.5 gives 0.
            const double c = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (c > 0)
                add(x, y, static_cast<float>(c));
        }
}

void Mask::polyline(const std::vector<PointF>& points, double radius)
{
    for (size_t i = 0; i + 1 < points.size(); ++i)
        capsule(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, radius);
    // A single point draws a disc; an empty list draws nothing.
    if (points.size() == 1)
        disc(points[0].x, points[0].y, radius);
}

void Mask::arc(double cx, double cy, double r, double a0, double a1, double strokeRadius)
{
    // About one point per two pixels of arc length, at least 4; r = 20 over a quarter turn gives
    // 31.4 / 2, so 15 steps.
    const int steps = std::max(4, static_cast<int>(std::abs(a1 - a0) * r / 2));
    std::vector<PointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = a0 + (a1 - a0) * i / steps;
        points.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    polyline(points, strokeRadius);
}

void Mask::polygon(const std::vector<PointF>& points)
{
    if (points.size() < 3)
        return;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const PointF& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    auto inside = [&](double px, double py) {
        bool in = false;
        // Even-odd ray crossing test; j trails i, so the last edge closes the polygon. The
        // crossing condition requires a.y != b.y, so the division never divides by zero.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const PointF& a = points[i];
            const PointF& b = points[j];
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    // 4 x 4 samples per pixel; a pixel half inside gets about 8 / 16 = 0.5.
    constexpr int samples = 4;
    for (int y = static_cast<int>(std::floor(minY)); y <= static_cast<int>(std::ceil(maxY)); ++y)
        for (int x = static_cast<int>(std::floor(minX)); x <= static_cast<int>(std::ceil(maxX)); ++x) {
            int hits = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx)
                    hits += inside(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples);
            if (hits)
                add(x, y, static_cast<float>(hits) / (samples * samples));
        }
}

void Mask::rect(double x0, double y0, double x1, double y1)
{
    // Drawn as a polygon, so corners may be given in either order and edges get the same
    // supersampling.
    polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// Each output pixel takes the strongest neighbour within the radius, scaled by a one-pixel falloff
// with distance.
Mask Mask::dilated(double radius) const
{
    Mask out(width_, height_);
    const int r = static_cast<int>(std::ceil(radius));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float best = 0;
            for (int oy = -r; oy <= r; ++oy)
                for (int ox = -r; ox <= r; ++ox) {
                    const float v = at(x + ox, y + oy);
                    // The falloff is at most 1, so a neighbour no larger than best cannot win.
                    if (v <= best)
                        continue;
                    const double d = std::sqrt(double(ox * ox + oy * oy));
                    const double fall = std::clamp(radius + 0.5 - d, 0.0, 1.0);
                    best = std::max(best, static_cast<float>(v * fall));
                }
            out.a_[static_cast<size_t>(y) * width_ + x] = best;
        }
    return out;
}

Mask Mask::blurred(int radius) const
{
    // Two box passes per axis approximate a Gaussian well enough for shadows.
    Mask out = *this;
    for (int pass = 0; pass < 2; ++pass) {
        Mask horizontal(width_, height_);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                float sum = 0;
                for (int o = -radius; o <= radius; ++o)
                    sum += out.at(x + o, y);
                // Always divides by the full window, so pixels near the border fade as outside
                // reads count as 0.
                horizontal.a_[static_cast<size_t>(y) * width_ + x] = sum / (2 * radius + 1);
            }
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                float sum = 0;
                for (int o = -radius; o <= radius; ++o)
                    sum += horizontal.at(x, y + o);
                // Reads only horizontal, so writing into out here does not disturb this pass.
                out.a_[static_cast<size_t>(y) * width_ + x] = sum / (2 * radius + 1);
            }
    }
    return out;
}

// Moves the content by dx, dy; vacated pixels become 0 and content moved off the mask is dropped.
Mask Mask::shifted(int dx, int dy) const
{
    Mask out(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            out.a_[static_cast<size_t>(y) * width_ + x] = at(x - dx, y - dy);
    return out;
}

Mask Mask::minus(const Mask& other) const
{
    Mask out(width_, height_);
    // Indexes other by position, so both masks must have the same size.
    for (size_t i = 0; i < a_.size(); ++i)
        out.a_[i] = std::max(0.0f, a_[i] - other.a_[i]);
    return out;
}

Mask Mask::intersected(const Mask& other) const
{
    Mask out(width_, height_);
    for (size_t i = 0; i < a_.size(); ++i)
        out.a_[i] = std::min(a_[i], other.a_[i]);
    return out;
}

void paint(Canvas& canvas, const Mask& mask, uint32_t colour, double opacity)
{
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (float c = mask.at(x, y); c > 0)
                canvas.blend(x, y, colour, c * opacity);
}

void savePng(const Canvas& canvas, const std::string& path)
{
    // The surface uses the canvas's own pixels with a pitch of four bytes per pixel; the
    // const_cast only satisfies SDL's signature, because the surface is only read from.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_DestroySurface)> surface(
        SDL_CreateSurfaceFrom(canvas.width(), canvas.height(), SDL_PIXELFORMAT_ARGB8888,
                              const_cast<uint32_t*>(canvas.pixels().data()), canvas.width() * 4),
        SDL_DestroySurface);
    if (!surface)
        throw std::runtime_error("Failed to create surface for " + path + ": " + SDL_GetError());
    // The PNG goes to the temporary path that replaceFile passes in; a failed write throws from
    // inside the callback, naming the final path.
    replaceFile(path, [&](const std::string& temporary) {
        if (!IMG_SavePNG(surface.get(), temporary.c_str()))
            throw std::runtime_error("Failed to write " + path + ": " + SDL_GetError());
    });
}
