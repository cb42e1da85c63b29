#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Pixels are 0xAARRGGBB, row 0 at the top.
class Canvas {
public:
    Canvas(int width, int height, uint32_t fill = 0);

    int width() const { return width_; }
    int height() const { return height_; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    uint32_t get(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void set(int x, int y, uint32_t argb);
    // Source-over blend of argb whose alpha is further scaled by coverage (0..1).
    void blend(int x, int y, uint32_t argb, double coverage);

    const std::vector<uint32_t>& pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

struct PointF {
    double x;
    double y;
};

// Anti-aliased coverage (0..1 per pixel) that shapes are accumulated into
// before they are painted; outlines and shadows are derived from it.
class Mask {
public:
    Mask(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    float at(int x, int y) const;
    void add(int x, int y, float coverage);

    void disc(double cx, double cy, double radius);
    void capsule(double x0, double y0, double x1, double y1, double radius);
    void polyline(const std::vector<PointF>& points, double radius);
    void polygon(const std::vector<PointF>& points);
    void rect(double x0, double y0, double x1, double y1);
    // Circular arc from angle a0 to a1 (radians, y down, so positive turns clockwise).
    void arc(double cx, double cy, double r, double a0, double a1, double strokeRadius);

    Mask dilated(double radius) const;
    Mask blurred(int radius) const;
    Mask shifted(int dx, int dy) const;
    Mask minus(const Mask& other) const;
    Mask intersected(const Mask& other) const;

private:
    int width_;
    int height_;
    std::vector<float> a_;
};

uint32_t argb(int a, int r, int g, int b);
uint32_t lerpColour(uint32_t c0, uint32_t c1, double t);

// Paints colour over canvas wherever the mask covers, scaled by opacity.
void paint(Canvas& canvas, const Mask& mask, uint32_t colour, double opacity = 1.0);
// Same, with the colour chosen per pixel.
template <typename ColourAt>
void paintWith(Canvas& canvas, const Mask& mask, ColourAt colourAt)
{
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (float c = mask.at(x, y); c > 0)
                canvas.blend(x, y, colourAt(x, y), c);
}

// Writes the canvas as an RGBA PNG; throws std::runtime_error on failure.
void savePng(const Canvas& canvas, const std::string& path);
