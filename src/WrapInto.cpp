/*
 * Wraps an integer into [0, size) for wrapping map coordinates.
 */
#include "WrapInto.h"

int wrapInto(int value, int size)
{
    // C++ % keeps the sign, so wrapInto(-3, 10) = (-3 + 10) % 10 = 7.
    return ((value % size) + size) % size;
}
