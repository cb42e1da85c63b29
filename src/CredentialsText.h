#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Credentials.h"

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, no reflection, no final
// XOR; "123456789" gives 0x29B1.
uint16_t crc16CcittFalse(std::span<const uint8_t> data);

// Base64url with optional "=" padding; "+" and "/" are refused. Runtime errors
// "Invalid Base64url length", "Invalid Base64url character", "Invalid Base64url padding".
std::vector<uint8_t> decodeBase64Url(std::string_view text);

// The credentials text the web site hands out: whitespace anywhere is dropped, the rest
// is the Base64url form of version 1, the 8-byte id, the 16-byte secret and a big-endian
// CRC-16 of those 25 bytes. Every failure is a runtime error with a fixed text.
Credentials parseCredentialText(std::string_view text);
