#pragma once
// ProductTable: a·b/255 (integer division) for bytes a and b, the product
// every blend of the engine reads.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrel {

inline constexpr std::array<uint8_t, 65536> kProductTable = [] {
  std::array<uint8_t, 65536> t{};
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) t[static_cast<size_t>(a * 256 + b)] = static_cast<uint8_t>(a * b / 255);
  }
  return t;
}();

inline uint8_t Product(uint8_t a, uint8_t b) { return kProductTable[static_cast<size_t>(a) << 8 | b]; }

}  // namespace tavrel
