/*
 * Tests ByteWriter's growing byte array. Plain integer writes are little-endian and the BigEndian
 * variants are not, bools take one byte each, and array writes append without a count. take hands
 * over the bytes and leaves the writer empty.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ByteWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(ByteWriter, WritesEachWidthInItsByteOrder)
{
    struct Case {
        std::string what;
        std::function<void(ByteWriter&)> write;
        Bytes expected;
    };
    // Each case writes into a fresh writer, so the expected bytes are exactly that case's output.
    const std::vector<Case> cases{
        {"u16", [](ByteWriter& w) { w.writeU16(0x1234); }, {0x34, 0x12}},
        {"i16", [](ByteWriter& w) { w.writeI16(-2); }, {0xFE, 0xFF}},
        {"i32", [](ByteWriter& w) { w.writeI32(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"i64", [](ByteWriter& w) { w.writeI64(-0x0102); }, {0xFE, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"u16 big-endian", [](ByteWriter& w) { w.writeU16BigEndian(0x29B1); }, {0x29, 0xB1}},
        {"u32 big-endian", [](ByteWriter& w) { w.writeU32BigEndian(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
        {"bool",
         [](ByteWriter& w) {
             w.writeBool(true);
             w.writeBool(false);
         },
         {1, 0}},
    };
    for (const Case& c : cases) {
        ByteWriter writer;
        c.write(writer);
        EXPECT_EQ(writer.bytes(), c.expected) << c.what;
    }
}

TEST(ByteWriter, AnArrayOfU32IsEachValueInTurnAfterWhatWasThere)
{
    const std::vector<uint32_t> values{0x11223344, 5, 0xFFFFFFFF};
    ByteWriter one;
    for (uint32_t value : values)
        one.writeU32(value);
    ByteWriter all;
    // The leading byte shows that writeU32Array appends after existing content, and the expected
    // array has no count before the values.
    all.writeU8(9);
    all.writeU32Array(values);
    Bytes expected{9};
    expected.insert(expected.end(), one.bytes().begin(), one.bytes().end());
    EXPECT_EQ(all.bytes(), expected);
}

TEST(ByteWriter, ClearStartsAnEmptyArray)
{
    ByteWriter writer;
    writer.writeU64(1);
    writer.clear();
    writer.writeU8(7);
    // take returns only what was written since clear and leaves the writer empty.
    EXPECT_EQ(writer.take(), Bytes{7});
    EXPECT_TRUE(writer.bytes().empty());
}

}  // namespace
