#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The salt the lobby server mixes into the login hash; both sides must use the same.
// The default can be replaced by the environment variable BRASSVALE_LOGIN_SALT, so a
// server with another salt needs no new build.
constexpr std::string_view defaultLoginSalt = "Brassvale lobby salt text";
constexpr const char* loginSaltVariable = "BRASSVALE_LOGIN_SALT";

// The setting's value: the variable's value when set and not empty, else the default.
std::string loginSaltSetting(const char* environmentValue);

// The process's salt, read once from the environment.
const std::string& loginSalt();

// XXH3-64 (seed 0) over the nonce, the secret and the salt, so the secret itself never
// travels. 0 when no hash state can be made.
uint64_t saltedLoginHash(std::span<const uint8_t> nonce, std::span<const uint8_t> secret, std::string_view salt);
uint64_t saltedLoginHash(std::span<const uint8_t> nonce, std::span<const uint8_t> secret);
