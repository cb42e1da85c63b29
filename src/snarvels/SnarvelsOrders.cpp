/*
 * Turns pointer positions into steering orders, packs and unpacks their 8-byte wire form, and
 * turns an order into a per-frame velocity change.
 */
#include "snarvels/SnarvelsOrders.h"

#include <algorithm>

#include "ByteReader.h"
#include "ByteWriter.h"

namespace {

constexpr int32_t fullSteeringAcceleration = 128;

int32_t scaledAxis(float offset, float halfSide)
{
    const float direction = std::clamp(offset / halfSide, -1.0f, 1.0f);
    // Example: an 800 by 600 window has halfSide 300, so a pointer 150 pixels right of centre
    // gives 0.5, which becomes 8192.
    return static_cast<int32_t>(direction * static_cast<float>(steeringScale));
}

int32_t clampedAxis(uint32_t bits)
{
    // The cast reads the bits as a two's complement int32, so the largest uint32 becomes -1 before
    // clamping.
    return std::clamp(static_cast<int32_t>(bits), -steeringScale, steeringScale);
}

}  // namespace

SteeringOrder steeringFromPointer(float pointerX, float pointerY, float windowWidth, float windowHeight)
{
    const float halfWidth = windowWidth * 0.5f;
    const float halfHeight = windowHeight * 0.5f;
    const float halfSide = std::min(halfWidth, halfHeight);
    // The negated test also catches NaN sizes and returns the empty order.
    if (!(halfSide > 0.0f))
        return {};
    return {scaledAxis(pointerX - halfWidth, halfSide), scaledAxis(pointerY - halfHeight, halfSide)};
}

PlayerOrders encodeSteeringOrder(SteeringOrder order)
{
    ByteWriter writer;
    writer.writeU32(static_cast<uint32_t>(order.x));
    writer.writeU32(static_cast<uint32_t>(order.y));
    return writer.take();
}

std::optional<SteeringOrder> decodeSteeringOrder(const PlayerOrders& bytes)
{
    ByteReader reader(bytes.data(), bytes.size());
    uint32_t x = 0;
    uint32_t y = 0;
    if (bytes.size() < steeringOrderSize || !reader.readU32(x) || !reader.readU32(y))
        return std::nullopt;
    return SteeringOrder{clampedAxis(x), clampedAxis(y)};
}

FixedVector steeringVelocityChange(SteeringOrder order)
{
    // For axes within plus or minus steeringScale, as decoding and steeringFromPointer give, the
    // product stays within 16384 * 128 and fits int32.
    return {order.x * fullSteeringAcceleration / steeringScale, order.y * fullSteeringAcceleration / steeringScale};
}
