#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ByteWriter.h"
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
    ByteWriter reframed;
    auto collect = [&](const uint8_t* message, size_t length) {
        reframed.writeU32BigEndian(static_cast<uint32_t>(length));
        reframed.writeRaw({message, length});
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

    const std::vector<uint8_t>& delivered = reframed.bytes();
    if (delivered.size() > fed || !std::equal(delivered.begin(), delivered.end(), stream))
        std::abort();
    return 0;
}
