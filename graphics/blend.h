#pragma once
// Blending arithmetic with exactly the results of the product table
// (a·b/255 truncated), in a form compilers vectorise: for t = a·b ≤ 65025,
// (t + (t >> 8) + 1) >> 8 is t / 255 rounded down, and every intermediate
// fits in 16 bits.
//
// The row kernels below blend whole rows of 24-bit pixels (blue, green,
// red) with those same results, several pixels at a time where the
// processor allows it.
#include <cstddef>
#include <cstdint>

namespace tavrel {

// a·b/255, truncated, for bytes a and b.
inline uint32_t MulDiv255(uint32_t a, uint32_t b) {
  uint32_t t = a * b;
  return (t + (t >> 8) + 1) >> 8;
}

// Alpha-mask rows: `pixels` pixels of `source` drawn onto `destination`,
// m being the blue byte of the mask pixel at the same index. Each channel:
//   alpha −1, plain:          d = T[s][255 − m] + T[d][m]
//   alpha A, plain:           e = T[255 − m][A], d = T[s][e] + T[d][255 − e]
//   alpha −1, premultiplied:  d = min(255, T[d][m] + s)
//   alpha A, premultiplied:   d = min(255, T[d][m] + T[A][s])
// The three rows may not overlap `destination`.
void BlendMaskedRow(uint8_t* destination, const uint8_t* source, const uint8_t* mask, int32_t pixels,
                    int32_t alpha, bool premultiplied);

// Every byte: d = T[s][alpha] + T[d][255 − alpha] (alpha 0 … 255). The
// rows may not overlap.
void BlendRow(uint8_t* destination, const uint8_t* source, size_t bytes, uint32_t alpha);

// The implementations the row kernels choose between: the portable one and,
// where the processor has the instructions, a wider one. The plain entry
// points above take the widest available; tests compare them all.
enum class BlendKernel { kPortable, kAvx2 };
bool BlendKernelAvailable(BlendKernel kernel);
void BlendMaskedRowWith(BlendKernel kernel, uint8_t* destination, const uint8_t* source, const uint8_t* mask,
                        int32_t pixels, int32_t alpha, bool premultiplied);
void BlendRowWith(BlendKernel kernel, uint8_t* destination, const uint8_t* source, size_t bytes, uint32_t alpha);

// One crossfade frame over the bytes [begin, end) of a row: byte i becomes
// T[w][fresh[i]] + T[255 − w][old[i]] (T = the product table) with w = a
// when (i & 1) == parity and w = aOther otherwise. `row`, `fresh` and
// `old` point at the starts of rows of even length, so that the parity is
// that of the byte in the picture.
enum class CrossfadeKernel { kPortable, kSse2, kAvx2 };
bool CrossfadeKernelAvailable(CrossfadeKernel kernel);
void CrossfadeRowWith(CrossfadeKernel kernel, uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin,
                      size_t end, uint32_t a, uint32_t aOther, uint32_t parity);
// The same with the fastest kernel available.
void CrossfadeRow(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end, uint32_t a,
                  uint32_t aOther, uint32_t parity);
// Only the bytes with (i & 1) == parity, at level a; the others keep their
// value. Half the work of the above where the row already holds the
// other parity's level.
void CrossfadeParityRowWith(CrossfadeKernel kernel, uint8_t* row, const uint8_t* fresh, const uint8_t* old,
                            size_t begin, size_t end, uint32_t a, uint32_t parity);
void CrossfadeParityRow(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end, uint32_t a,
                        uint32_t parity);

}  // namespace tavrel
