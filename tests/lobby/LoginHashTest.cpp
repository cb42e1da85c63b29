/*
 * Checks that the login hash is XXH3-64 over nonce, secret and salt joined in that order, and that
 * an unset or empty salt setting falls back to the default salt.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <xxhash.h>

#include "CredentialsSamples.h"
#include "LoginHash.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(LoginHash, HashesNonceSecretAndSalt)
{
    const Bytes nonce = {0xA0, 0xA1, 0xA2};
    const std::string salt = "Abc def";
    std::string joined = chars(nonce) + chars(sampleSecret) + salt;
    EXPECT_EQ(saltedLoginHash(nonce, sampleSecret, salt), XXH3_64bits(joined.data(), joined.size()));
    // Leaving out the salt argument uses loginSalt().
    EXPECT_EQ(saltedLoginHash(nonce, sampleSecret), saltedLoginHash(nonce, sampleSecret, loginSalt()));
}

TEST(LoginHash, SaltSettingFallsBackToTheDefault)
{
    EXPECT_EQ(defaultLoginSalt.size(), 25u);
    EXPECT_EQ(loginSaltSetting(nullptr), defaultLoginSalt);
    // An empty string is treated the same as a null setting.
    EXPECT_EQ(loginSaltSetting(""), defaultLoginSalt);
    EXPECT_EQ(loginSaltSetting("Other salt"), "Other salt");
}

}  // namespace
