#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "TCPClient.h"

// The stream arrives in pieces of varying size, as reads from a socket do; whatever is
// delivered must be exactly the frames at the start of the stream, in order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    uint32_t seed = data[0];
    const bool onlyOne = (seed & 1) != 0;
    const uint8_t* stream = data + 1;
    const size_t streamSize = size - 1;

    LobbyFrameBuffer frames;
    std::vector<uint8_t> reframed;
    auto collect = [&](const uint8_t* message, size_t length) {
        const uint8_t prefix[4] = {static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
                                   static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
        reframed.insert(reframed.end(), prefix, prefix + 4);
        reframed.insert(reframed.end(), message, message + length);
    };

    bool broken = false;
    size_t fed = 0;
    while (fed < streamSize && !broken) {
        seed = seed * 1103515245u + 12345u;
        std::span<uint8_t> space = frames.freeSpace();
        size_t piece = std::min({static_cast<size_t>(1 + (seed >> 16) % 300), streamSize - fed, space.size()});
        std::memcpy(space.data(), stream + fed, piece);
        frames.commit(piece);
        fed += piece;
        broken = !frames.deliver(collect, onlyOne);
    }
    // The stream has ended: what is complete is still handed out.
    while (!broken && frames.hasCompleteMessage())
        broken = !frames.deliver(collect, onlyOne);

    if (reframed.size() > fed || !std::equal(reframed.begin(), reframed.end(), stream))
        std::abort();
    return 0;
}
