#pragma once

// The value moved by a whole number of sizes into [0, size): a coordinate on an axis of
// size pixels that wraps around. size must be positive.
int wrapInto(int value, int size);
