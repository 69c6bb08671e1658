#pragma once
// The LZSS variant of the archives: a 256-byte window, flag bits, literals
// and (position, length) back-references.
//
// The stream is read most significant bit first. A 1 bit is followed by an
// 8-bit literal; a 0 bit by an 8-bit window position p and a 4-bit length
// code l, which copies the l + 2 window bytes at p, p + 1, … (modulo 256).
// Every output byte is also written into the window at the write position,
// which then advances, so a reference may read bytes it is producing.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel {

constexpr int kLzssWindowSize = 256;
// Window positions 0 … kLzssStartPosition - 1 hold blanks at the start of
// every decode, and writing starts at kLzssStartPosition.
constexpr int kLzssStartPosition = 239;
// A literal code takes 9 bits, a reference 13 and yields 2 … 17 bytes.
constexpr int kLzssMinMatch = 2;
constexpr int kLzssMaxMatch = 17;

// The window, whose last 17 bytes carry over from one decode to the next as
// they did in the original.
struct LzssWindow {
  uint8_t bytes[kLzssWindowSize] = {};
};

// Decodes `size` compressed bytes, appending to out. The decoding ends at
// the first code that the input cannot complete; that partial code emits
// nothing, so a stream that ends early gives a short output. The output is
// at most 17 bytes for every 13 input bits.
void LzssDecode(LzssWindow& window, const uint8_t* data, size_t size, std::vector<uint8_t>& out);

}  // namespace tavrel
