#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <vector>

#include "InMemoryDatagramChannel.h"
#include "LockstepClient.h"

namespace {

class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

}  // namespace

// The input is the room's player count and delay, then a script: submit own orders, let a
// datagram from the server arrive, or run an exchange step.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static NullBuffer nullBuffer;
    static std::ostream nullLog(&nullBuffer);

    const int numPlayers = 1 + data[0] % 4;
    const int delayFrames = 1 + data[1] % 20;
    InMemoryChannelPair pair = makeInMemoryChannelPair();
    std::shared_ptr<InMemoryLink> link = pair.link;
    LockstepClient client(std::move(pair.client), numPlayers, delayFrames, nullLog);

    size_t pos = 2;
    while (pos < size) {
        const uint8_t op = data[pos++] % 3;
        if (op == 2) {
            FrameOrders out;
            client.communicate(out);
            if (!out.empty() && out.size() != static_cast<size_t>(numPlayers))
                std::abort();
            link->inbox[1].clear();
            continue;
        }
        if (pos >= size)
            break;
        size_t length = std::min<size_t>(data[pos], size - pos - 1);
        ++pos;
        if (op == 0) {
            client.submitLocalOrders(PlayerOrders(data + pos, data + pos + length));
        } else {
            // Order datagrams are longer than a length byte can say; the rest of the
            // input is one datagram when the length byte is 0.
            if (length == 0)
                length = size - pos;
            link->inbox[0].emplace_back(data + pos, data + pos + length);
        }
        pos += length;
    }
    return 0;
}
