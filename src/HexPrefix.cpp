/*
 * Formats a byte prefix as hex, high nibble first, so 0xA7 gives "A7".
 */
#include "HexPrefix.h"

#include <algorithm>

std::string hexPrefix(const std::vector<uint8_t>& bytes, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // An n of 0 or an empty vector gives an empty string.
    std::size_t count = std::min(n, bytes.size());
    for (std::size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}
