/*
 * Turns a Glintmarch order into its bytes and back. encodeOrder writes a head byte holding the
 * kind and, for marchling orders, whether an id follows, then the fields. decodeOrder reads the
 * same layout and refuses missing bytes, unknown kinds and out-of-range codes, so what it returns
 * meets the range check in PlayerState::giveOrder.
 */
#include "glintmarch/GlintmarchOrders.h"

#include "ByteWriter.h"
#include "glintmarch/OrderCodes.h"

namespace {

// Masks off orderIdPresentBit so the kind comes from bits 0 to 6 alone; a head of 0x80, for
// example, decodes as a marchling order with an id.
constexpr uint8_t kindBits = 0x7F;

uint8_t head(OrderKind kind, bool idPresent)
{
    return static_cast<uint8_t>(static_cast<uint8_t>(kind) | (idPresent ? orderIdPresentBit : 0));
}

}  // namespace

PlayerOrders encodeOrder(const GlintmarchOrder& order)
{
    ByteWriter writer;
    if (const auto* marchling = std::get_if<MarchlingOrder>(&order)) {
        writer.writeU8(head(OrderKind::marchling, marchling->id.has_value()));
        writer.writeU16(marchling->index);
        if (marchling->id)
            writer.writeU16(*marchling->id);
        writer.writeU8(marchling->activity);
        writer.writeU8(marchling->trigger);
    } else {
        writer.writeU8(head(OrderKind::walkSpeed, false));
        writer.writeU8(std::get<WalkSpeedOrder>(order).speed);
    }
    return writer.take();
}

std::optional<GlintmarchOrder> decodeOrder(ByteReader& reader)
{
    uint8_t headByte = 0;
    if (!reader.readU8(headByte))
        return std::nullopt;
    const auto kind = static_cast<OrderKind>(headByte & kindBits);
    if (kind == OrderKind::walkSpeed) {
        WalkSpeedOrder order;
        if (!reader.readU8(order.speed) || order.speed > maxWalkSpeed)
            return std::nullopt;
        return order;
    }
    // Any other kind value, such as 2, is refused before any further byte is read.
    if (kind != OrderKind::marchling)
        return std::nullopt;
    MarchlingOrder order;
    if (!reader.readU16(order.index))
        return std::nullopt;
    // Bit 7 alone decides whether two more bytes are read as the id; without it order.id stays
    // empty.
    if ((headByte & orderIdPresentBit) != 0) {
        uint16_t id = 0;
        if (!reader.readU16(id))
            return std::nullopt;
        order.id = id;
    }
    // A missing byte is refused before the range checks run, thanks to short-circuit evaluation.
    if (!reader.readU8(order.activity) || !reader.readU8(order.trigger) || order.activity >= activityCount ||
        order.trigger >= triggerCount)
        return std::nullopt;
    return order;
}
