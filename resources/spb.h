#pragma once
// SPB, the engine's compressed picture format: a bit stream of a width, a
// height and three predictively coded channel planes.
//
// The stream is read most significant bit first: 16 bits width, 16 bits
// height, then the blue, green and red planes back to back without
// alignment. A plane is the top-left value (8 bits), which starts the
// running value v, then the other pixels in serpentine order (the top row
// left to right, the next right to left, …) in groups of four. Each group
// begins with a 3-bit code n: 0 means every pixel is v; 1 … 6 give a bit
// count m = n + 2, and 7 is followed by one bit b giving m = b + 1. With
// m = 8 each pixel is 8 raw bits and becomes v; otherwise each pixel reads
// m bits k and v grows by (k + 1) / 2 when k is odd, shrinks by k / 2 when it
// is even; the pixel is the low 8 bits of v. Pixels of the last group that
// fall past the last row are decoded but not stored, and reads past the end
// of the stream give 1 bits.
#include <cstddef>
#include <cstdint>

#include "core/dib_image.h"

namespace tavrel {

struct DibSection;

// The bit count with which a group's pixels are raw values, not changes.
constexpr int kSpbRawBits = 8;

// Decodes one SPB stream into a 24-bit picture of its declared size; false
// (no picture) when the size is zero or refused by DibSection::Create. A
// damaged stream gives a garbled picture of the declared size.
bool SpbDecode(const uint8_t* data, size_t size, DibSection& out);

}  // namespace tavrel
