#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameConfig.h"

// A configuration that decodes must encode to bytes that decode to the same bytes again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* cursor = data;
    size_t remaining = size;
    GameSettings settings;
    decodeGameSettings(cursor, remaining, settings);

    GameConfig config;
    if (!decodeGameConfig(std::vector<uint8_t>(data, data + size), config))
        return 0;
    const std::vector<uint8_t> bytes = encodeGameConfig(config);
    GameConfig again;
    if (!decodeGameConfig(bytes, again) || encodeGameConfig(again) != bytes)
        std::abort();
    return 0;
}
