/*
 * Hashes the nonce, the secret and the salt, in that order, into one 64-bit digest. The salt comes
 * from the environment on first use and is then kept.
 */
#include "LoginHash.h"

#include <cstdlib>

#include "XXHashHasher.h"

std::string loginSaltSetting(const char* environmentValue)
{
    if (environmentValue && *environmentValue)
        return environmentValue;
    return std::string(defaultLoginSalt);
}

const std::string& loginSalt()
{
    // Initialised on the first call only, so later changes to the variable are not seen.
    static const std::string salt = loginSaltSetting(std::getenv(loginSaltVariable));
    return salt;
}

uint64_t saltedLoginHash(std::span<const uint8_t> nonce, std::span<const uint8_t> secret, std::string_view salt)
{
    XXHashHasher hasher;
    hasher.update(nonce.data(), nonce.size());
    hasher.update(secret.data(), secret.size());
    hasher.update(salt.data(), salt.size());
    return hasher.digest();
}

uint64_t saltedLoginHash(std::span<const uint8_t> nonce, std::span<const uint8_t> secret)
{
    return saltedLoginHash(nonce, secret, loginSalt());
}
