#pragma once
// The LZSS variant of the archives: a 256-byte window, flag bits, literals
// and (position, length) back-references.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel {

// The window, whose last 17 bytes carry over from one decode to the next as
// they did in the original.
struct LzssWindow {
  uint8_t bytes[256] = {};
};

// Decodes `size` compressed bytes, appending to out. A stream that ends
// early gives a short output.
void LzssDecode(LzssWindow& window, const uint8_t* data, size_t size, std::vector<uint8_t>& out);

}  // namespace tavrel
