// The banner, the pointer cursors and the small icons of the heads-up display.
#include <cmath>
#include <functional>
#include <numbers>

#include "Assets.h"
#include "Canvas.h"
#include "Random.h"

namespace {

constexpr double pi = std::numbers::pi;
// Multiplying by deg turns degrees into radians: glyph arcs are written in degrees and converted
// inside Pen::arc, while the icon arcs further down convert at the call.
constexpr double deg = pi / 180;

// The main loop clears to (0.06, 0.04, 0.01); the banner fades into exactly that.
const uint32_t clearColour = argb(255, 15, 10, 3);
// Rim colour shared by the banner metal, the pointer, the cursor arrows, the icons and the speed
// marks.
const uint32_t outlineDark = argb(255, 28, 16, 6);

// Draws glyph strokes given in units of a 100-unit cap height.
struct Pen {
    // A reference, so every stroke lands in the caller's mask; that mask must outlive the Pen.
    Mask& mask;
    // ox and oy place the glyph's unit origin (top-left of the cap height) on the canvas, and
    // scale turns units into pixels. radius is the stroke half-width already in pixels, so it is
    // never scaled.
    double ox, oy, scale, radius;

    // Takes the points by value so they can be mapped in place. With ox 93.7, oy 59 and scale
    // 0.82, the unit point (30, 46) becomes about (118.3, 96.7).
    void line(std::vector<PointF> points) const
    {
        for (PointF& p : points)
            p = {ox + p.x * scale, oy + p.y * scale};
        mask.polyline(points, radius);
    }
    // Centre and radius are scaled like points, the angles go from degrees to radians, and the
    // stroke radius stays as it is.
    void arc(double cx, double cy, double r, double a0, double a1) const
    {
        mask.arc(ox + cx * scale, oy + cy * scale, r * scale, a0 * deg, a1 * deg, radius);
    }
};

struct Glyph {
    // Advance in cap-height units, not counting the inter-letter spacing the caller adds.
    double width;
    std::function<void(const Pen&)> draw;
};

// Only the letters of the banner name are defined. Any other character gets zero width and draws
// nothing, so it still adds one spacing to the layout.
Glyph glyphFor(char c)
{
    switch (c) {
    case 'B':
        return {61, [](const Pen& p) {
                    p.line({{0, 0}, {0, 100}});
                    p.line({{0, 0}, {30, 0}});
                    // Centre (30, 23), radius 23: from -90 to 90 degrees the arc turns clockwise
                    // through the right side, from (30, 0) to (30, 46), joining the bars.
                    p.arc(30, 23, 23, -90, 90);
                    p.line({{30, 46}, {0, 46}});
                    p.line({{0, 46}, {34, 46}});
                    // The lower bowl is wider (radius 27) and spans y 46 to 100, meeting the
                    // bottom bar at (34, 100).
                    p.arc(34, 73, 27, -90, 90);
                    p.line({{34, 100}, {0, 100}});
                }};
    case 'R':
        return {58, [](const Pen& p) {
                    p.line({{0, 0}, {0, 100}});
                    p.line({{0, 0}, {30, 0}});
                    p.arc(30, 24, 24, -90, 90);
                    p.line({{30, 48}, {0, 48}});
                    // The leg starts at x 26, inside the bar's length, so the joint is covered,
                    // and it ends at the glyph's full width of 58.
                    p.line({{26, 48}, {58, 100}});
                }};
    case 'A':
        return {70, [](const Pen& p) {
                    p.line({{0, 100}, {35, 0}, {70, 100}});
                    // At height 64 the legs are at about x 12.6 and 57.4; the crossbar from 15 to
                    // 55 falls just short of them, and the stroke radius closes the gap.
                    p.line({{15, 64}, {55, 64}});
                }};
    case 'S':
        return {54, [](const Pen& p) {
                    // From -25 to -270 degrees the sweep runs anticlockwise over the top and left,
                    // ending at 90 degrees, the point (27, 48). The lower arc starts at -90
                    // degrees, that same point, and turns clockwise round the right.
                    p.arc(27, 24, 24, -25, -270);
                    p.arc(27, 74, 26, -90, 155);
                }};
    case 'V':
        return {66, [](const Pen& p) { p.line({{0, 0}, {33, 100}, {66, 0}}); }};
    case 'L':
        return {52, [](const Pen& p) { p.line({{0, 0}, {0, 100}, {52, 100}}); }};
    case 'E':
        return {54, [](const Pen& p) {
                    p.line({{54, 0}, {0, 0}, {0, 100}, {54, 100}});
                    p.line({{0, 48}, {42, 48}});
                }};
    default:
        return {0, [](const Pen&) {}};
    }
}

// A cogwheel of `teeth` teeth with a hub hole, as a filled outline.
void gear(Mask& mask, Mask& hole, double cx, double cy, double r, int teeth, double turn)
{
    std::vector<PointF> outline;
    const int stepsPerTooth = 16;
    // teeth * 16 outline points. Within each tooth's pitch, phase 0..0.15 rises, 0.15..0.5 is the
    // flat top, 0.5..0.65 falls and the rest is root.
    for (int i = 0; i < teeth * stepsPerTooth; ++i) {
        const double phase = static_cast<double>(i % stepsPerTooth) / stepsPerTooth;
        const double a = turn + 2 * pi * i / (teeth * stepsPerTooth);
        // Flat-topped teeth with sloped flanks.
        double lift = 0;
        if (phase < 0.15)
            lift = phase / 0.15;
        else if (phase < 0.5)
            lift = 1;
        else if (phase < 0.65)
            lift = 1 - (phase - 0.5) / 0.15;
        // Root at 0.8 r, tip at r: for r 27 that is 21.6 to 27 pixels.
        const double rr = r * (0.8 + 0.2 * lift);
        outline.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    mask.polygon(outline);
    // Holes go into a separate mask for the caller to subtract: a hub of 0.3 r and five round
    // holes on a 0.55 r circle, always five whatever the tooth count.
    hole.disc(cx, cy, r * 0.3);
    for (int k = 0; k < 5; ++k) {
        const double a = turn + 2 * pi * k / 5 + 0.3;
        hole.disc(cx + r * 0.55 * std::cos(a), cy + r * 0.55 * std::sin(a), r * 0.11);
    }
}

uint32_t brassAt(double t)
{
    // Polished brass: pale top, a bright band, copper at the foot.
    static const uint32_t stops[] = {argb(255, 255, 240, 184), argb(255, 236, 190, 98), argb(255, 255, 222, 140),
                                     argb(255, 196, 128, 52), argb(255, 128, 64, 28)};
    static const double at[] = {0.0, 0.42, 0.5, 0.62, 1.0};
    // Piecewise-linear lookup. For t 0.46 the segment is 0.42..0.5 at fraction 0.5, halfway
    // between the second and third stops. Any t above 1 returns the copper stop.
    for (int i = 0; i < 4; ++i)
        if (t <= at[i + 1])
            return lerpColour(stops[i], stops[i + 1], (t - at[i]) / (at[i + 1] - at[i]));
    return stops[4];
}

// Gives a metal body an outline, a drop shadow and lit and shaded edges.
void paintMetal(Canvas& canvas, const Mask& body, double top, double bottom, double outlineRadius, int shadowBlur,
                int shadowOffset)
{
    // The order matters, because each paint goes over the last: shadow, then rim, then body, then
    // edge bands. The shadow is the dilated rim, blurred and offset.
    const Mask outline = body.dilated(outlineRadius);
    paint(canvas, outline.blurred(shadowBlur).shifted(shadowOffset, shadowOffset + 1), argb(255, 0, 0, 0), 0.65);
    paint(canvas, outline, outlineDark);
    paintWith(canvas, body, [&](int, int y) { return brassAt((y - top) / (bottom - top)); });
    // Highlight and shade are the thin bands a body loses to a copy of itself shifted 2 pixels one
    // way or the other vertically.
    paint(canvas, body.minus(body.shifted(0, 2)), argb(255, 255, 248, 220), 0.75);
    paint(canvas, body.minus(body.shifted(0, -2)), argb(255, 90, 40, 14), 0.6);
}

void writeBanner(const std::string& dir)
{
    const int w = 800, h = 200;
    Canvas canvas(w, h, clearColour);
    Random random(1851);
    for (int y = 0; y < h; ++y) {
        // A faint brushed grain under a warm glow that falls off to the clear colour at the edges.
        const int grain = random.between(-2, 2);
        for (int x = 0; x < w; ++x) {
            // Offsets are normalised by 0.52 w and 0.62 h. At a corner dx is about 0.96 and dy
            // about 0.80, so the distance exceeds 1, t is 0 and the pixel is exactly the clear
            // colour.
            const double dx = (x + 0.5 - w / 2.0) / (w * 0.52), dy = (y + 0.5 - h / 2.0) / (h * 0.62);
            const double t = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy));
            // Smoothstep, so the glow has no visible edge where t reaches 0.
            const double glow = t * t * (3 - 2 * t);
            uint32_t c = lerpColour(clearColour, argb(255, 64, 40, 18), glow);
            // Grain is scaled by glow, so wherever glow is 0 the pixel keeps the exact clear
            // colour.
            const int g = static_cast<int>(std::lround(grain * glow));
            c = argb(255, ((c >> 16) & 0xFF) + g, ((c >> 8) & 0xFF) + g, (c & 0xFF) + g);
            canvas.set(x, y, c);
        }
    }

    // Thin rules above and below the name, fading towards their ends.
    for (double ruleY : {34.0, 166.0}) {
        Mask rule(w, h);
        rule.capsule(130, ruleY, 670, ruleY, 0.9);
        rule.polygon({{400, ruleY - 5}, {406, ruleY}, {400, ruleY + 5}, {394, ruleY}});
        paintWith(canvas, rule, [&](int x, int) {
            // Cubic falloff from the centre: 1 at x 400, 0.875 at x 535, 0 at the capsule ends 270
            // away. It goes into alpha, so blend fades the rule.
            const double fade = 1 - std::pow(std::abs(x - 400.0) / 270.0, 3);
            return argb(static_cast<int>(255 * std::clamp(fade, 0.0, 1.0)), 200, 146, 70);
        });
    }

    const std::string name = "BRASSVALE";
    const double scale = 0.82, spacing = 26, stroke = 8.5 * scale;
    double total = 0;
    for (char c : name)
        total += glyphFor(c).width;
    // Widths sum to 539 units plus 8 spacings of 26, 747 units in all, or about 612.5 pixels at
    // scale 0.82, so the name starts near x 93.7 and ends near 706.3.
    total += spacing * (name.size() - 1);
    // The scaled cap height is 82 pixels, so the text is centred at top 59.
    const double top = (h - 100 * scale) / 2;
    Mask text(w, h);
    double x = (w - total * scale) / 2;
    for (char c : name) {
        const Glyph g = glyphFor(c);
        g.draw(Pen{text, x, top, scale, stroke});
        x += (g.width + spacing) * scale;
    }

    Mask gears(w, h), holes(w, h);
    // Gears centred at x 44 and 756 with radius 27 span 17..71 and 729..783, clear of the name.
    gear(gears, holes, 44, h / 2.0, 27, 10, 0.1);
    gear(gears, holes, 756, h / 2.0, 27, 10, 0.35);
    const Mask gearBody = gears.minus(holes);
    paintMetal(canvas, gearBody, h / 2.0 - 27, h / 2.0 + 27, 1.6, 2, 3);
    // The gradient spans the stroke's outer extent, top - stroke to bottom + stroke, so the brass
    // ramp covers the whole strokes.
    paintMetal(canvas, text, top - stroke, top + 100 * scale + stroke, 2.6, 3, 4);
    savePng(canvas, dir + "/banner.png");
}

// The classic pointer outline with its tip on pixel (1, 1), so that its dark
// rim covers the hot spot at (0, 0).
const std::vector<PointF> arrowShape = {{1, 1}, {1, 23}, {6.5, 17.8}, {10.2, 26.5}, {13.6, 25}, {10, 16.6}, {17, 16.6}};

void drawPointer(Canvas& canvas, const Mask& extra)
{
    Mask body(canvas.width(), canvas.height());
    body.polygon(arrowShape);
    // Shadow first, then a 1.2-pixel rim, then the body, so each layer covers the one before.
    paint(canvas, body.dilated(1.2).blurred(1).shifted(1, 1), argb(255, 0, 0, 0), 0.35);
    paint(canvas, body.dilated(1.2), outlineDark);
    paintWith(canvas, body, [](int x, int y) {
        // Gradient along the diagonal: (x + y) / 36 is about 0.06 at the tip (1, 1) and near 1 at
        // the tail.
        return lerpColour(argb(255, 255, 238, 190), argb(255, 214, 150, 62), (x + y) / 36.0);
    });
    paint(canvas, body.minus(body.shifted(1, 1)), argb(255, 255, 252, 235), 0.8);
    // A zero-width mask means no direction arrow.
    if (extra.width() == 0)
        return;
    paint(canvas, extra.dilated(1.2), outlineDark);
    paint(canvas, extra, argb(255, 120, 224, 255));
}

void writeCursor(const std::string& path, int direction)
{
    Canvas canvas(32, 32);
    Mask arrow(32, 32);
    if (direction != 0) {
        // A small arrow below the pointer's tail points the way the filter admits.
        const double tail = direction > 0 ? 19 : 30, tip = direction > 0 ? 30 : 19, y = 27;
        // For direction 1: tail 19, tip 30, head 25, so the shaft runs 19..25 and the head spans
        // 25..30, 9 pixels tall. For -1 everything mirrors to 30, 19 and 24.
        const double head = tip - direction * 5;
        arrow.capsule(tail, y, head, y, 1.4);
        arrow.polygon({{tip, y}, {head, y - 4.5}, {head, y + 4.5}});
    } else {
        // The empty mask is the signal drawPointer checks to skip the arrow.
        arrow = Mask(0, 0);
    }
    drawPointer(canvas, arrow);
    savePng(canvas, path);
}

// Icons are 16 x 16 with a dark rim so that they read on terrain, sky and the
// dark heads-up display alike. Directed icons are drawn for a marchling facing
// right; the game mirrors them for one facing left.
void writeIcon(const std::string& path, const std::function<void(Mask& light, Mask& accent)>& draw,
               uint32_t accentColour, int size = 16)
{
    Canvas canvas(size, size);
    Mask light(size, size), accent(size, size);
    draw(light, accent);
    Mask all(size, size);
    // The union takes the maximum, not the sum, so overlapping parts never exceed full coverage
    // and one rim outlines both masks.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            all.add(x, y, std::max(light.at(x, y), accent.at(x, y)));
    paint(canvas, all.dilated(1.1), outlineDark);
    // Accent goes under light, so the light parts stay on top where they overlap.
    paint(canvas, accent, accentColour);
    paint(canvas, light, argb(255, 250, 240, 215));
    savePng(canvas, path);
}

void writeTriggerIcons(const std::string& dir)
{
    const uint32_t brick = argb(255, 214, 104, 54);
    writeIcon(
        dir + "/immediate_icon.png",
        [](Mask&, Mask& bolt) {
            bolt.polygon({{9.5, 1}, {3, 9}, {7.4, 9}, {5.8, 15}, {13, 6.4}, {8.6, 6.4}, {10.8, 1}});
        },
        argb(255, 255, 214, 72));
    writeIcon(
        dir + "/blocked_icon.png",
        [](Mask& arrow, Mask& wall) {
            wall.rect(11, 1.5, 14.5, 14.5);
            arrow.capsule(2, 8, 6, 8, 1.1);
            arrow.polygon({{9.8, 8}, {5.5, 3.8}, {5.5, 12.2}});
        },
        brick);
    writeIcon(
        dir + "/falling_icon.png",
        [](Mask& arrow, Mask& ledge) {
            ledge.rect(1, 10, 7, 14.5);
            arrow.polyline({{2, 6}, {6.5, 6}}, 1.1);
            // Centre (6.5, 11), radius 5: from the top at (6.5, 6) clockwise almost to the right
            // side, ending above the downward head at (11.2, 14.8).
            arrow.arc(6.5, 11, 5, -90 * deg, -8 * deg, 1.1);
            arrow.polygon({{11.2, 14.8}, {7.8, 10.2}, {14.6, 10.2}});
        },
        brick);
    writeIcon(
        dir + "/turned_icon.png",
        [](Mask& arrow, Mask& wall) {
            wall.rect(13, 1.5, 15, 14.5);
            arrow.capsule(2, 4, 7.5, 4, 1.1);
            // From (7.5, 4) clockwise round the right to (7.5, 12), then back left into a head
            // pointing away from the wall.
            arrow.arc(7.5, 8, 4, -90 * deg, 90 * deg, 1.1);
            arrow.capsule(7.5, 12, 5.5, 12, 1.1);
            arrow.polygon({{1.5, 12}, {5.8, 7.8}, {5.8, 16.2}});
        },
        brick);
}

void writeSpeedIcons(const std::string& dir)
{
    const char* names[] = {"normal_speed.png", "double_speed.png", "triple_speed.png"};
    for (int n = 1; n <= 3; ++n) {
        const int w = 36, h = 24;
        Canvas canvas(w, h);
        Mask marks(w, h);
        // Centres the group: n marks 11 wide, 9 apart, so neighbours overlap by 2. For n 3 the
        // group is 29 wide and starts at 3.5.
        const double step = 9, start = (w - (n - 1) * step - 11) / 2;
        for (int i = 0; i < n; ++i) {
            const double x = start + i * step;
            marks.polygon({{x, 5}, {x + 11, 12}, {x, 19}});
        }
        paint(canvas, marks.dilated(1.3), outlineDark);
        paintWith(canvas, marks,
                  [](int, int y) { return lerpColour(argb(255, 255, 240, 190), argb(255, 222, 160, 70), y / 24.0); });
        savePng(canvas, dir + "/" + names[n - 1]);
    }
}

}  // namespace

// Writes every interface image into dir under fixed file names; each writer fails by the exception
// savePng throws.
void writeInterfaceArt(const std::string& dir)
{
    writeBanner(dir);
    writeCursor(dir + "/cursor.png", 0);
    writeCursor(dir + "/cursor_left.png", -1);
    writeCursor(dir + "/cursor_right.png", 1);
    writeTriggerIcons(dir);
    writeSpeedIcons(dir);
}
