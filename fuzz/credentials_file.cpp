/*
 * Writes the fuzz input to a temporary file and reads it as credentials. Any read that throws no
 * runtime error must give an id of size 8 and a secret of size 16.
 */
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "CredentialsFile.h"
#include "TempFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path path = writeTempFile("fuzz_credentials", data, size);
    try {
        const Credentials credentials = readCredentialsFile(path.string());
        if (credentials.id.size() != 8 || credentials.secret.size() != 16)
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
