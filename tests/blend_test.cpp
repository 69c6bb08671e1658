// The blending arithmetic equals the product table for every pair of bytes.
#include <gtest/gtest.h>

#include "graphics/blend.h"
#include "graphics/product_table.h"

namespace tavrel::test {
namespace {

TEST(Blend, MulDiv255EqualsTheProductTableForAllPairs) {
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) {
      ASSERT_EQ(MulDiv255(a, b), kProductTable[a * 256 + b]) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace tavrel::test
