#include "snarvels/SnarvelState.h"

#include "ByteWriter.h"

void SnarvelState::writeChecksumBytes(ByteWriter& out) const
{
    out.writeU32(static_cast<uint32_t>(position.x));
    out.writeU32(static_cast<uint32_t>(position.y));
    out.writeU32(static_cast<uint32_t>(velocity.x));
    out.writeU32(static_cast<uint32_t>(velocity.y));
    out.writeU16(heading);
    out.writeU32(static_cast<uint32_t>(bounceCooldown));
    out.writeU8(controls);
    out.writeBool(reserved.has_value());
    if (reserved)
        out.writeU32(static_cast<uint32_t>(*reserved));
}
