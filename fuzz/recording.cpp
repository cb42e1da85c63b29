/*
 * Loads the fuzz input as a recording from a temporary file. A load that throws no runtime error
 * must give one order list per player for every index from 0 through the chunk count. It must also
 * serialize to bytes that reload with equal chunks and equal info.
 */
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "Recording.h"
#include "TempFile.h"

// A file that loads must unpack every chunk and survive writing and reading back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const Recording recording = loadRecording(writeTempFile("fuzz_recording", data, size));
        for (size_t n = 0; n <= recording.chunks().size(); ++n)
            if (recording.frameOrders(static_cast<int>(n)).size() != recording.numPlayers())
                std::abort();
        const std::vector<uint8_t> bytes = recording.serialize();
        const Recording again = loadRecording(writeTempFile("fuzz_recording", bytes.data(), bytes.size()));
        if (again.chunks() != recording.chunks() || !(again.info() == recording.info()))
            std::abort();
    } catch (const std::runtime_error&) {
    }
    return 0;
}
