#pragma once

// The terrain as one marchling's step sees it: one player's view of the world, in world
// pixels with y growing upwards.
class IMarchlingWorld {
public:
    virtual ~IMarchlingWorld() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isSolid(int x, int y) const = 0;
    virtual bool isIndestructible(int x, int y) const = 0;
    virtual void fill(int x, int y) = 0;
    virtual void clear(int x, int y) = 0;
    virtual void wrapPoint(int& x, int& y) const = 0;
};
