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

#include "resources/resource_state.h"

namespace tavrel {

// Decodes `size` compressed bytes, appending to out. The decoding ends at
// the first code that the input cannot complete; that partial code emits
// nothing, so a stream that ends early gives a short output. The output is
// at most 17 bytes for every 13 input bits.
void LzssDecode(LzssWindow& window, const uint8_t* data, size_t size, std::vector<uint8_t>& out);

}  // namespace tavrel
