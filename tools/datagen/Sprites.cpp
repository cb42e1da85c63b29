// Greyscale sprites: dark drawings on opaque white. The texture cache turns
// darkness into opacity, and the game tints them, so shades of grey become
// partly transparent parts of one-coloured shapes.
#include <cmath>
#include <numbers>

#include "Assets.h"
#include "Canvas.h"

namespace {

constexpr double pi = std::numbers::pi;
const uint32_t white = argb(255, 255, 255, 255);
const uint32_t black = argb(255, 0, 0, 0);

void ink(Canvas& canvas, const Mask& mask, double darkness)
{
    paint(canvas, mask, black, darkness);
}

void writeCircle(const std::string& dir)
{
    Canvas canvas(64, 64, white);
    Mask disc(64, 64);
    disc.disc(32, 32, 31);
    ink(canvas, disc, 1);
    savePng(canvas, dir + "/circle.png");

    // The band joining two circles: every column is a slice through the disc
    // above, so segment bodies meet their round ends without a seam.
    Canvas band(8, 64, white);
    Mask slice(8, 64);
    slice.capsule(-40, 32, 48, 32, 31);
    ink(band, slice, 1);
    savePng(band, dir + "/circle_cross_section.png");
}

void writeMarchling(const std::string& dir)
{
    Canvas canvas(20, 40, white);
    Mask body(20, 40), belly(20, 40), eyes(20, 40);
    body.disc(10, 8, 6.5);
    body.capsule(10, 17, 10, 26, 6.5);
    body.capsule(7, 28, 6, 38, 2.4);
    body.capsule(13, 28, 14, 38, 2.4);
    belly.capsule(10, 19, 10, 25, 3);
    eyes.disc(7.5, 7.5, 1.3);
    eyes.disc(12.5, 7.5, 1.3);
    ink(canvas, body.minus(eyes).minus(belly), 1);
    ink(canvas, belly, 0.7);
    savePng(canvas, dir + "/marchling.png");
}

void writeSelectionBrackets(const std::string& dir)
{
    Canvas canvas(36, 48, white);
    Mask corners(36, 48);
    const double l = 2.5, r = 33.5, t = 2.5, b = 45.5, arm = 10;
    corners.polyline({{l, t + arm}, {l, t}, {l + arm, t}}, 1.6);
    corners.polyline({{r - arm, t}, {r, t}, {r, t + arm}}, 1.6);
    corners.polyline({{l, b - arm}, {l, b}, {l + arm, b}}, 1.6);
    corners.polyline({{r - arm, b}, {r, b}, {r, b - arm}}, 1.6);
    ink(canvas, corners, 1);
    savePng(canvas, dir + "/selection_brackets.png");
}

void writeEntry(const std::string& dir)
{
    // An arched gateway standing on the spawn point, open below so marchlings drop through it.
    const int w = 160, h = 200;
    Canvas canvas(w, h, white);
    Mask frame(w, h), inside(w, h), chevrons(w, h);
    frame.rect(14, 80, 34, 200);
    frame.rect(126, 80, 146, 200);
    frame.arc(80, 80, 56, pi, 2 * pi, 10);
    frame.rect(6, 186, 42, 200);
    frame.rect(118, 186, 154, 200);
    frame.rect(70, 12, 90, 30);
    inside.rect(34, 80, 126, 200);
    inside.disc(80, 80, 46);
    for (int i = 0; i < 3; ++i) {
        const double y = 70 + i * 34;
        chevrons.polyline({{62, y}, {80, y + 16}, {98, y}}, 4);
    }
    ink(canvas, inside, 0.22);
    ink(canvas, chevrons, 0.55);
    ink(canvas, frame, 0.95);
    savePng(canvas, dir + "/entry.png");
}

void writeExit(const std::string& dir)
{
    // A round portal with a doorway: the team colour fills it when tinted.
    const int s = 120;
    Canvas canvas(s, s, white);
    Mask rim(s, s), glow(s, s), door(s, s), studs(s, s);
    rim.arc(60, 60, 54, 0, 2 * pi, 5);
    glow.disc(60, 60, 49);
    door.rect(44, 52, 76, 98);
    door.disc(60, 52, 16);
    for (int i = 0; i < 12; ++i) {
        const double a = 2 * pi * i / 12;
        studs.disc(60 + 54 * std::cos(a), 60 + 54 * std::sin(a), 3.2);
    }
    ink(canvas, glow, 0.35);
    ink(canvas, door, 0.85);
    ink(canvas, rim, 1);
    // Studs are lighter than the rim so that they read as rivets.
    paint(canvas, studs, argb(255, 110, 110, 110));
    savePng(canvas, dir + "/exit.png");
}

void writeShip(const std::string& dir)
{
    // Nose along +x; drawn at a quarter of its size, so fine lines survive the mip levels.
    const int s = 252;
    Canvas canvas(s, s, white);
    Mask hull(s, s), panels(s, s), cockpit(s, s), engines(s, s);
    hull.polygon({{240, 126}, {150, 92}, {70, 18}, {36, 30}, {78, 126}, {36, 222}, {70, 234}, {150, 160}});
    panels.polygon({{200, 126}, {140, 104}, {78, 46}, {66, 52}, {98, 126}, {66, 200}, {78, 206}, {140, 148}});
    cockpit.polygon({{196, 126}, {160, 112}, {138, 126}, {160, 140}});
    engines.capsule(44, 104, 62, 104, 9);
    engines.capsule(44, 148, 62, 148, 9);
    ink(canvas, hull.dilated(3), 1);
    paint(canvas, panels, white, 0.55);
    ink(canvas, engines, 1);
    ink(canvas, cockpit, 0.9);
    savePng(canvas, dir + "/ship.png");
}

void writeRing(const std::string& dir)
{
    const int s = 256;
    Canvas canvas(s, s, white);
    Mask ring(s, s), halo(s, s);
    ring.arc(128, 128, 122, 0, 2 * pi, 4);
    halo.arc(128, 128, 112, 0, 2 * pi, 6);
    ink(canvas, halo.blurred(3), 0.35);
    ink(canvas, ring, 1);
    savePng(canvas, dir + "/ring.png");
}

void writeStar(const std::string& dir)
{
    const int s = 128;
    Canvas canvas(s, s, white);
    Mask star(s, s), core(s, s);
    std::vector<PointF> points;
    for (int i = 0; i < 10; ++i) {
        const double a = -pi / 2 + pi * i / 5;
        const double r = i % 2 ? 25 : 60;
        points.push_back({64 + r * std::cos(a), 66 + r * std::sin(a)});
    }
    star.polygon(points);
    core.disc(64, 66, 18);
    ink(canvas, star.dilated(2).blurred(2), 0.4);
    ink(canvas, star, 0.85);
    ink(canvas, core, 1);
    savePng(canvas, dir + "/star.png");
}

}  // namespace

void writeSprites(const std::string& dir)
{
    writeCircle(dir);
    writeMarchling(dir);
    writeSelectionBrackets(dir);
    writeEntry(dir);
    writeExit(dir);
    writeShip(dir);
    writeRing(dir);
    writeStar(dir);
}
