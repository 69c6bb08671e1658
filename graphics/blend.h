#pragma once
// Blending arithmetic with exactly the results of the product table
// (a·b/255 truncated), in a form compilers vectorise: for t = a·b ≤ 65025,
// (t + (t >> 8) + 1) >> 8 is t / 255 rounded down, and every intermediate
// fits in 16 bits.
#include <cstdint>

namespace tavrel {

// a·b/255, truncated, for bytes a and b.
inline uint32_t MulDiv255(uint32_t a, uint32_t b) {
  uint32_t t = a * b;
  return (t + (t >> 8) + 1) >> 8;
}

}  // namespace tavrel
