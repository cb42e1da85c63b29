#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WireWriter.h"

// One account's credentials in each form the client reads them.
inline const std::vector<uint8_t> sampleId = {1, 2, 3, 4, 5, 6, 7, 8};
inline const std::vector<uint8_t> sampleSecret = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                                  0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
// Version 1, sampleId, sampleSecret and the CRC 0x8B65 in Base64url.
inline const std::string sampleText = "AQECAwQFBgcIEBESExQVFhcYGRobHB0eH4tl";

inline std::string chars(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The 32-bit little-endian length that stands before each field of a credentials file.
inline std::string le32(uint32_t n)
{
    return chars(WireWriter().u32(n).bytes());
}

// The credentials file of sampleId and sampleSecret, with the label the client writes.
inline const std::string sampleFile = le32(4) + "Anon" + le32(8) + chars(sampleId) + le32(16) + chars(sampleSecret);
