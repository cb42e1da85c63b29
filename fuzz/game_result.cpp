#include <cstdint>
#include <cstdlib>
#include <vector>

#include "GameResult.h"

// A result that decodes must encode to bytes that decode to the same result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameResult result;
    if (!decodeGameResult(std::vector<uint8_t>(data, data + size), result))
        return 0;
    GameResult again;
    if (!decodeGameResult(encodeGameResult(result), again) || again.frame != result.frame ||
        again.teamScores != result.teamScores || again.stateChecksum != result.stateChecksum)
        std::abort();
    return 0;
}
