/*
 * hexPrefix writes at most the given number of bytes as uppercase hex.
 */
#include <gtest/gtest.h>

#include "HexPrefix.h"

namespace {

TEST(HexPrefixTest, FormatsTheFirstBytes)
{
    EXPECT_EQ(hexPrefix({0x0A, 0xFF, 0x01, 0x02}, 3), "0AFF01");
    EXPECT_EQ(hexPrefix({0x0A, 0xFF}, 3), "0AFF");
}

}  // namespace
