/*
 * Parses raw fuzz bytes as credential text. Any parse that throws no runtime error must give an id
 * of size 8 and a secret of size 16.
 */
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "CredentialsText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Credentials credentials = parseCredentialText(text);
        if (credentials.id.size() != 8 || credentials.secret.size() != 16)
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
