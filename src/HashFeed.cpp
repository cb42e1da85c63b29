#include "HashFeed.h"

#include <algorithm>

namespace {

// Values encoded per hasher update: large arrays go through a buffer of bounded size.
constexpr size_t valuesPerUpdate = 4096;

}  // namespace

void HashFeed::feedEach(std::span<const uint32_t> values)
{
    while (!values.empty()) {
        const size_t count = std::min(values.size(), valuesPerUpdate);
        bytes_.writeU32Array(values.first(count));
        flush();
        values = values.subspan(count);
    }
}

void HashFeed::flush()
{
    hasher_.update(bytes_.bytes().data(), bytes_.bytes().size());
    bytes_.clear();
}
