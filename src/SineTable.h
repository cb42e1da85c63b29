#pragma once

#include <array>
#include <cstdint>

#include "CollisionBitmap.h"

// The one sine of the fixed-point simulations: a quarter wave of 129 entries, entry i
// being sin(i * pi / 256) * (2^31 - 1) rounded to the nearest integer. Headings are
// unsigned 16-bit angles, 65536 to a full turn, 0 along +x and 0x4000 along +y; they are
// used in steps of 128 (1/512 of a turn), without interpolation.
inline constexpr int32_t sineScale = 2147483647;
extern const std::array<int32_t, 129> sineTable;

// The signed table value of the sine and of the cosine of a heading.
int32_t sineOf(uint16_t heading);
int32_t cosineOf(uint16_t heading);

// A vector of the given length along a heading: (length * cos / (2^31 - 1),
// length * sin / (2^31 - 1)), each product in 64 bits, truncated toward zero.
FixedVector alongHeading(uint16_t heading, int32_t length);
