/*
 * Tests the credential text codec: the CRC-16/CCITT-FALSE checksum, Base64url decoding with
 * optional padding and its error texts, and parseCredentialText, which drops whitespace and then
 * decodes and checks the payload. Failures are compared by the text errorOf returns for the call.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CredentialsSamples.h"
#include "CredentialsText.h"
#include "ErrorOf.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(CredentialsText, CrcCheckValue)
{
    const std::string check = "123456789";
    // 0x29B1 is the standard check value of CRC-16/CCITT-FALSE over these nine ASCII digits, so a
    // wrong initial value, polynomial or bit reflection changes the result.
    EXPECT_EQ(crc16CcittFalse({reinterpret_cast<const uint8_t*>(check.data()), check.size()}), 0x29B1);
}

TEST(CredentialsText, Base64UrlDecoding)
{
    struct Case {
        std::string text;
        Bytes bytes;
    };
    // Unpadded groups of three and two characters give two and one bytes, the same as their padded
    // forms. '-' and '_' are digits 62 and 63, so "-_-_" is 111110 111111 111110 111111, which
    // regroups as 0xFB 0xFF 0xBF.
    const Case cases[] = {
        {"", {}},
        {"TWFu", {'M', 'a', 'n'}},
        {"TWE", {'M', 'a'}},
        {"TWE=", {'M', 'a'}},
        {"TQ", {'M'}},
        {"TQ==", {'M'}},
        {"-_-_", {0xFB, 0xFF, 0xBF}},
        {"TQ==TWFu", {'M', 'M', 'a', 'n'}},  // padding does not end the text
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeBase64Url(c.text), c.bytes) << c.text;
}

TEST(CredentialsText, Base64UrlErrors)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // Five characters leave one trailing character, which cannot carry a byte. '+', '/' and space
    // are not Base64url digits. "T===" has more padding than any group can hold.
    const Case cases[] = {
        {"TWFuT", "Invalid Base64url length"},   {"TW+u", "Invalid Base64url character"},
        {"TW/u", "Invalid Base64url character"}, {"TW u", "Invalid Base64url character"},
        {"T===", "Invalid Base64url padding"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { decodeBase64Url(c.text); }), c.error) << c.text;
}

TEST(CredentialsText, ParsesIdAndSecretWithWhitespaceAnywhere)
{
    // Both the sample and the same 36 characters broken by space, CR, LF, tab, VT and FF must give
    // the same id and secret.
    for (const std::string& text : {sampleText, std::string(" AQECAwQFBgcI\r\nEBESExQV\tFhcYGRob HB0eH4tl\n\v\f")}) {
        Credentials credentials = parseCredentialText(text);
        EXPECT_EQ(credentials.id, sampleId);
        EXPECT_EQ(credentials.secret, sampleSecret);
    }
}

TEST(CredentialsText, Errors)
{
    struct Case {
        std::string text;
        std::string error;
    };
    // Thirty-five characters are eight full groups (24 bytes) plus three characters (2 bytes), so
    // they decode to 26 bytes instead of the 27 bytes of the full 36-character text. The empty
    // text decodes without error and then fails the payload length check.
    const Case cases[] = {
        {sampleText + "A", "Invalid Base64url length"},
        {"+" + sampleText.substr(1), "Invalid Base64url character"},
        {sampleText.substr(0, 35), "Decoded payload has unexpected length"},
        {"AgMGWfSRClqVCFEAIhLDJquUKXfeSJ9eF0G0", "Unsupported credential version"},  // version 2, right CRC
        {"AQBBTuVVUsvBIZVQWoAGQbrICVyrQZ8lD8nz", "Credential checksum mismatch"},    // first secret byte changed
        {"", "Decoded payload has unexpected length"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { parseCredentialText(c.text); }), c.error) << c.text;
}

}  // namespace
