/*
 * Turns the credentials text into Credentials. parseCredentialText drops whitespace and
 * decodeBase64Url turns the rest into bytes. The payload must then be exactly 27 bytes, start with
 * version 1 and end with the CRC that crc16CcittFalse gives for its first 25 bytes; any failure
 * throws.
 */
#include "CredentialsText.h"

#include <stdexcept>

#include "ByteReader.h"

namespace {

constexpr uint8_t credentialVersion = 1;
// The version, the id and the secret; the CRC-16 of these bytes follows them.
constexpr size_t checkedSize = 1 + playerIdSize + credentialsSecretSize;
// 25 checked bytes plus the 2-byte CRC make 27, which encode to 36 characters with no padding.
constexpr size_t payloadSize = checkedSize + sizeof(uint16_t);

bool isCredentialWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The 6-bit value of a Base64url character; -1 for padding, -2 for anything else.
int base64UrlValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '-')
        return 62;
    if (c == '_')
        return 63;
    if (c == '=')
        return -1;
    return -2;
}

}  // namespace

uint16_t crc16CcittFalse(std::span<const uint8_t> data)
{
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : data) {
        // Each byte enters the high half, then each of eight shifts folds the polynomial back in
        // when the top bit falls off.
        crc = static_cast<uint16_t>(crc ^ (byte << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

std::vector<uint8_t> decodeBase64Url(std::string_view text)
{
    std::string padded(text);
    // One leftover character cannot make a byte; two and three leftovers carry one and two bytes,
    // so padding completes the group: "QQ" becomes "QQ==" and decodes to the single byte 0x41.
    switch (padded.size() % 4) {
    case 1:
        throw std::runtime_error("Invalid Base64url length");
    case 2:
        padded += "==";
        break;
    case 3:
        padded += "=";
        break;
    default:
        break;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(padded.size() / 4 * 3);
    for (size_t group = 0; group < padded.size(); group += 4) {
        uint32_t bits = 0;
        int padding = 0;
        for (size_t i = 0; i < 4; ++i) {
            int value = base64UrlValue(padded[group + i]);
            if (value == -2)
                throw std::runtime_error("Invalid Base64url character");
            if (value == -1) {
                ++padding;
                value = 0;
            }
            bits = bits << 6 | static_cast<uint32_t>(value);
        }
        if (padding > 2)
            throw std::runtime_error("Invalid Base64url padding");
        bytes.push_back(static_cast<uint8_t>(bits >> 16));
        // A padding position adds no byte to the output.
        if (padded[group + 2] != '=')
            bytes.push_back(static_cast<uint8_t>(bits >> 8));
        if (padded[group + 3] != '=')
            bytes.push_back(static_cast<uint8_t>(bits));
    }
    return bytes;
}

Credentials parseCredentialText(std::string_view text)
{
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (!isCredentialWhitespace(c))
            compact += c;
    }
    const std::vector<uint8_t> payload = decodeBase64Url(compact);
    if (payload.size() != payloadSize)
        throw std::runtime_error("Decoded payload has unexpected length");
    // The length is exact, so every read below finds its bytes.
    ByteReader in(payload);
    uint8_t version = 0;
    in.readU8(version);
    if (version != credentialVersion)
        throw std::runtime_error("Unsupported credential version");
    Credentials credentials;
    credentials.id.resize(playerIdSize);
    credentials.secret.resize(credentialsSecretSize);
    in.readRaw(credentials.id.data(), credentials.id.size());
    in.readRaw(credentials.secret.data(), credentials.secret.size());
    uint16_t stored = 0;
    in.readU16BigEndian(stored);
    // The CRC covers the version, id and secret only, not its own two bytes.
    if (crc16CcittFalse({payload.data(), checkedSize}) != stored)
        throw std::runtime_error("Credential checksum mismatch");
    return credentials;
}
