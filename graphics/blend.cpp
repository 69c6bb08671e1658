#include "graphics/blend.h"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define TAVREL_X86_KERNELS 1
#include <immintrin.h>
#include "graphics/product_table.h"
#endif

namespace tavrel {
namespace {

// ---- Portable kernels -------------------------------------------------------
//
// Written as fixed-length blocks over bytes with pointers that do not alias,
// which compilers vectorise even at -O2; the remainder of a row pixel by
// pixel.

constexpr int32_t kBlockPixels = 32;

// One pixel by the rules, for the remainder of a row.
template <bool kPremultiplied, bool kWithAlpha>
inline void MaskedPixel(uint8_t* d, const uint8_t* s, uint32_t m, uint32_t alpha) {
  if constexpr (kPremultiplied) {
    for (int c = 0; c < 3; ++c) {
      const uint32_t add = kWithAlpha ? MulDiv255(alpha, s[c]) : s[c];
      d[c] = static_cast<uint8_t>(std::min<uint32_t>(255, MulDiv255(d[c], m) + add));
    }
  } else {
    // The weight the destination keeps: m, or 255 − T[255 − m][A].
    const uint32_t keep = kWithAlpha ? 255 - MulDiv255(255 - m, alpha) : m;
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(MulDiv255(s[c], 255 - keep) + MulDiv255(d[c], keep));
  }
}

// kBlockPixels pixels: the mask's weight spread over the three channel
// bytes, then one pass over the bytes.
template <bool kPremultiplied, bool kWithAlpha>
inline void MaskedBlock(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict mask,
                        uint32_t alpha) {
  uint8_t weight[kBlockPixels * 3];
  for (int i = 0; i < kBlockPixels; ++i) {
    uint32_t w = mask[3 * i];
    if (!kPremultiplied && kWithAlpha) w = 255 - MulDiv255(255 - w, alpha);
    weight[3 * i] = weight[3 * i + 1] = weight[3 * i + 2] = static_cast<uint8_t>(w);
  }
  for (int i = 0; i < kBlockPixels * 3; ++i) {
    const uint32_t w = weight[i];
    if constexpr (kPremultiplied) {
      const uint32_t add = kWithAlpha ? MulDiv255(alpha, s[i]) : s[i];
      const uint32_t v = MulDiv255(d[i], w) + add;
      d[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
    } else {
      d[i] = static_cast<uint8_t>(MulDiv255(s[i], 255 - w) + MulDiv255(d[i], w));
    }
  }
}

template <bool kPremultiplied, bool kWithAlpha>
void MaskedRowPortable(uint8_t* d, const uint8_t* s, const uint8_t* mask, int32_t pixels, uint32_t alpha) {
  int32_t x = 0;
  for (; x + kBlockPixels <= pixels; x += kBlockPixels, d += 3 * kBlockPixels, s += 3 * kBlockPixels,
                                     mask += 3 * kBlockPixels) {
    MaskedBlock<kPremultiplied, kWithAlpha>(d, s, mask, alpha);
  }
  for (; x < pixels; ++x, d += 3, s += 3, mask += 3) MaskedPixel<kPremultiplied, kWithAlpha>(d, s, mask[0], alpha);
}

void MaskedRowPortable(uint8_t* d, const uint8_t* s, const uint8_t* mask, int32_t pixels, int32_t alpha,
                       bool premultiplied) {
  const uint32_t a = static_cast<uint32_t>(alpha);
  if (premultiplied && alpha < 0) {
    MaskedRowPortable<true, false>(d, s, mask, pixels, 0);
  } else if (premultiplied) {
    MaskedRowPortable<true, true>(d, s, mask, pixels, a);
  } else if (alpha < 0) {
    MaskedRowPortable<false, false>(d, s, mask, pixels, 0);
  } else {
    MaskedRowPortable<false, true>(d, s, mask, pixels, a);
  }
}

constexpr size_t kBlockBytes = 64;

inline void RowBlock(uint8_t* __restrict d, const uint8_t* __restrict s, uint32_t alpha) {
  for (size_t i = 0; i < kBlockBytes; ++i) {
    d[i] = static_cast<uint8_t>(MulDiv255(s[i], alpha) + MulDiv255(d[i], 255 - alpha));
  }
}

void RowPortable(uint8_t* d, const uint8_t* s, size_t bytes, uint32_t alpha) {
  size_t i = 0;
  for (; i + kBlockBytes <= bytes; i += kBlockBytes) RowBlock(d + i, s + i, alpha);
  for (; i < bytes; ++i) d[i] = static_cast<uint8_t>(MulDiv255(s[i], alpha) + MulDiv255(d[i], 255 - alpha));
}

// ---- AVX2 kernels -----------------------------------------------------------
//
// Bytes are widened to 16-bit lanes by interleaving, which also forms the
// operands of an exact product without a multiply-low: for bytes a and b,
//   floor(a·b / 255) = ((256·a + 1) · 257·b) >> 24,
// that is, the high half of the 16-bit product of (256a + 1) and 257b,
// shifted right by 8. Interleaving a byte with itself gives 257b, with a
// byte of 1 below it 256a + 1. (Checked for all 65,536 pairs by the tests.)

#ifdef TAVREL_X86_KERNELS
#define TAVREL_AVX2 __attribute__((target("avx2")))

// Spreading each pixel's blue mask byte over its three channel bytes. A
// 16-byte piece that starts p bytes into a pixel (p = 0, 1 or 2) is loaded
// from p bytes earlier, so that the blue byte of every pixel it touches lies
// inside the load, and shuffled with kSpread[p].
alignas(16) const uint8_t kSpread[3][16] = {
    {0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15},
    {0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15},
    {0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15},
};

// The blue mask bytes for the 32 channel bytes at `offset` of a block of 32
// pixels; the two halves start kP0 and kP1 bytes into a pixel.
template <int kOffset, int kP0, int kP1>
TAVREL_AVX2 inline __m256i SpreadMask(const uint8_t* mask) {
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + kOffset - kP0));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + kOffset + 16 - kP1));
  const __m256i control = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kSpread[kP0]))),
      _mm_load_si128(reinterpret_cast<const __m128i*>(kSpread[kP1])), 1);
  return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1), control);
}

// floor(a·b/255) per 16-bit lane from the operands 256a + 1 and 257b.
TAVREL_AVX2 inline __m256i Product(__m256i a256Plus1, __m256i b257) {
  return _mm256_srli_epi16(_mm256_mulhi_epu16(a256Plus1, b257), 8);
}

// T[x][c] for every byte x of v and one constant c, given 257·c in each lane.
TAVREL_AVX2 inline __m256i ProductWithConstant(__m256i v, __m256i c257) {
  const __m256i ones = _mm256_set1_epi8(1);
  return _mm256_packus_epi16(Product(_mm256_unpacklo_epi8(ones, v), c257),
                             Product(_mm256_unpackhi_epi8(ones, v), c257));
}

// d = T[s][255 − k] + T[d][k] for 32 bytes.
TAVREL_AVX2 inline void BlendChunk(uint8_t* dp, const uint8_t* sp, __m256i keep) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i give = _mm256_xor_si256(keep, _mm256_set1_epi8(static_cast<char>(0xFF)));
  const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
  const __m256i lo = _mm256_add_epi16(Product(_mm256_unpacklo_epi8(ones, give), _mm256_unpacklo_epi8(s, s)),
                                      Product(_mm256_unpacklo_epi8(ones, keep), _mm256_unpacklo_epi8(d, d)));
  const __m256i hi = _mm256_add_epi16(Product(_mm256_unpackhi_epi8(ones, give), _mm256_unpackhi_epi8(s, s)),
                                      Product(_mm256_unpackhi_epi8(ones, keep), _mm256_unpackhi_epi8(d, d)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_packus_epi16(lo, hi));
}

// As BlendChunk, skipping the work where the destination keeps everything
// (k = 255: d unchanged) or nothing (k = 0: d = s); both are exact.
TAVREL_AVX2 inline void BlendChunkSkipping(uint8_t* dp, const uint8_t* sp, __m256i keep) {
  const int all = _mm256_movemask_epi8(_mm256_cmpeq_epi8(keep, _mm256_set1_epi8(static_cast<char>(0xFF))));
  if (all == -1) return;
  if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(keep, _mm256_setzero_si256())) == -1) {
    std::memcpy(dp, sp, 32);
    return;
  }
  BlendChunk(dp, sp, keep);
}

// d = min(255, T[d][m] + s') for 32 bytes, s' = s or T[A][s].
template <bool kWithAlpha>
TAVREL_AVX2 inline void AddChunk(uint8_t* dp, const uint8_t* sp, __m256i m, __m256i alpha256Plus1) {
  const __m256i ones = _mm256_set1_epi8(1);
  __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sp));
  const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dp));
  if constexpr (kWithAlpha) {
    s = _mm256_packus_epi16(Product(alpha256Plus1, _mm256_unpacklo_epi8(s, s)),
                            Product(alpha256Plus1, _mm256_unpackhi_epi8(s, s)));
  }
  const __m256i kept = _mm256_packus_epi16(Product(_mm256_unpacklo_epi8(ones, m), _mm256_unpacklo_epi8(d, d)),
                                           Product(_mm256_unpackhi_epi8(ones, m), _mm256_unpackhi_epi8(d, d)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dp), _mm256_adds_epu8(kept, s));
}

// The weight the destination keeps in a plain row: m, or 255 − T[255 − m][A].
template <bool kWithAlpha>
TAVREL_AVX2 inline __m256i KeepOf(__m256i m, __m256i alpha257) {
  if constexpr (kWithAlpha) {
    const __m256i ff = _mm256_set1_epi8(static_cast<char>(0xFF));
    return _mm256_xor_si256(ProductWithConstant(_mm256_xor_si256(m, ff), alpha257), ff);
  } else {
    (void)alpha257;
    return m;
  }
}

// How far ahead of the blocks the source and mask rows are fetched into the
// cache (prefetching never faults, even beyond the end of a picture).
constexpr size_t kPrefetchAhead = 4096;

// 32 pixels (96 bytes of each row).
template <bool kPremultiplied, bool kWithAlpha>
TAVREL_AVX2 inline void MaskedBlockAvx2(uint8_t* d, const uint8_t* s, const uint8_t* mask, __m256i alpha257,
                                        __m256i alpha256Plus1) {
  const __m256i m0 = SpreadMask<0, 0, 1>(mask), m1 = SpreadMask<32, 2, 0>(mask), m2 = SpreadMask<64, 1, 2>(mask);
  if constexpr (kPremultiplied) {
    (void)alpha257;
    AddChunk<kWithAlpha>(d, s, m0, alpha256Plus1);
    AddChunk<kWithAlpha>(d + 32, s + 32, m1, alpha256Plus1);
    AddChunk<kWithAlpha>(d + 64, s + 64, m2, alpha256Plus1);
  } else {
    (void)alpha256Plus1;
    BlendChunkSkipping(d, s, KeepOf<kWithAlpha>(m0, alpha257));
    BlendChunkSkipping(d + 32, s + 32, KeepOf<kWithAlpha>(m1, alpha257));
    BlendChunkSkipping(d + 64, s + 64, KeepOf<kWithAlpha>(m2, alpha257));
  }
}

template <bool kPremultiplied, bool kWithAlpha>
TAVREL_AVX2 void MaskedRowAvx2(uint8_t* d, const uint8_t* s, const uint8_t* mask, int32_t pixels, uint32_t alpha) {
  const __m256i alpha257 = _mm256_set1_epi16(static_cast<int16_t>(257 * alpha));
  const __m256i alpha256Plus1 = _mm256_set1_epi16(static_cast<int16_t>(256 * alpha + 1));
  int32_t x = 0;
  for (; x + 32 <= pixels; x += 32) {
    const size_t i = static_cast<size_t>(x) * 3;
    _mm_prefetch(reinterpret_cast<const char*>(s + i + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(s + i + kPrefetchAhead + 64), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(mask + i + kPrefetchAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(mask + i + kPrefetchAhead + 64), _MM_HINT_T0);
    MaskedBlockAvx2<kPremultiplied, kWithAlpha>(d + i, s + i, mask + i, alpha257, alpha256Plus1);
  }
  if (x == pixels) return;
  // The last pixels through one block on copies padded to its size: every
  // byte is computed on its own, so the padding changes nothing.
  const size_t done = static_cast<size_t>(x) * 3, rest = static_cast<size_t>(pixels - x) * 3;
  alignas(32) uint8_t td[96] = {}, ts[96] = {}, tm[96] = {};
  std::memcpy(td, d + done, rest);
  std::memcpy(ts, s + done, rest);
  std::memcpy(tm, mask + done, rest);
  MaskedBlockAvx2<kPremultiplied, kWithAlpha>(td, ts, tm, alpha257, alpha256Plus1);
  std::memcpy(d + done, td, rest);
}

void MaskedRowAvx2(uint8_t* d, const uint8_t* s, const uint8_t* mask, int32_t pixels, int32_t alpha,
                   bool premultiplied) {
  const uint32_t a = static_cast<uint32_t>(alpha);
  if (premultiplied && alpha < 0) {
    MaskedRowAvx2<true, false>(d, s, mask, pixels, 0);
  } else if (premultiplied) {
    MaskedRowAvx2<true, true>(d, s, mask, pixels, a);
  } else if (alpha < 0) {
    MaskedRowAvx2<false, false>(d, s, mask, pixels, 0);
  } else {
    MaskedRowAvx2<false, true>(d, s, mask, pixels, a);
  }
}

TAVREL_AVX2 void RowAvx2(uint8_t* d, const uint8_t* s, size_t bytes, uint32_t alpha) {
  const __m256i keep = _mm256_set1_epi8(static_cast<char>(255 - alpha));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) BlendChunk(d + i, s + i, keep);
  if (i == bytes) return;
  alignas(32) uint8_t td[32] = {}, ts[32] = {};
  std::memcpy(td, d + i, bytes - i);
  std::memcpy(ts, s + i, bytes - i);
  BlendChunk(td, ts, keep);
  std::memcpy(d + i, td, bytes - i);
}

bool CpuHasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// ---- Crossfade kernels ------------------------------------------------------

void CrossfadeBytesPortable(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end,
                            uint32_t a, uint32_t aOther, uint32_t parity) {
  for (size_t i = begin; i < end; ++i) {
    const uint32_t w = (i & 1) == parity ? a : aOther;
    row[i] = static_cast<uint8_t>(MulDiv255(w, fresh[i]) + MulDiv255(255 - w, old[i]));
  }
}

#ifdef TAVREL_X86_KERNELS
// Sixteen bytes at a time, widened to 16-bit lanes; the lanes alternate
// between the two levels as the bytes alternate in parity (the vectors
// start at even bytes). For t ≤ 65535, t / 255 = (t · 0x8081) >> 23: the
// high half of the product, shifted by 7.
// T[w][n] + T[255 − w][o] on 16-bit lanes.
__attribute__((target("sse2"), always_inline)) inline __m128i Blend16(__m128i n, __m128i o, __m128i w,
                                                                     __m128i wInverse, __m128i magic) {
  const __m128i pn = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(n, w), magic), 7);
  const __m128i po = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(o, wInverse), magic), 7);
  return _mm_add_epi16(pn, po);
}

__attribute__((target("avx2"), always_inline)) inline __m256i Blend32(__m256i n, __m256i o, __m256i w,
                                                                     __m256i wInverse, __m256i magic) {
  const __m256i pn = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(n, w), magic), 7);
  const __m256i po = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(o, wInverse), magic), 7);
  return _mm256_add_epi16(pn, po);
}

__attribute__((target("sse2"))) void CrossfadeBytesSse2(uint8_t* row, const uint8_t* fresh, const uint8_t* old,
                                                       size_t begin, size_t end, uint32_t a, uint32_t aOther,
                                                       uint32_t parity) {
  size_t i = (begin + 1) & ~size_t{1};
  CrossfadeBytesPortable(row, fresh, old, begin, std::min(i, end), a, aOther, parity);
  const uint32_t even = parity == 0 ? a : aOther, odd = parity == 0 ? aOther : a;
  const __m128i w = _mm_set1_epi32(static_cast<int32_t>(odd << 16 | even));
  const __m128i wInverse = _mm_sub_epi16(_mm_set1_epi16(255), w);
  const __m128i magic = _mm_set1_epi16(static_cast<int16_t>(0x8081));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= end; i += 16) {
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
    const __m128i lo = Blend16(_mm_unpacklo_epi8(n, zero), _mm_unpacklo_epi8(o, zero), w, wInverse, magic);
    const __m128i hi = Blend16(_mm_unpackhi_epi8(n, zero), _mm_unpackhi_epi8(o, zero), w, wInverse, magic);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(lo, hi));
  }
  CrossfadeBytesPortable(row, fresh, old, std::max(i, begin), end, a, aOther, parity);
}

__attribute__((target("avx2"))) void CrossfadeBytesAvx2(uint8_t* row, const uint8_t* fresh, const uint8_t* old,
                                                       size_t begin, size_t end, uint32_t a, uint32_t aOther,
                                                       uint32_t parity) {
  size_t i = (begin + 1) & ~size_t{1};
  CrossfadeBytesPortable(row, fresh, old, begin, std::min(i, end), a, aOther, parity);
  const uint32_t even = parity == 0 ? a : aOther, odd = parity == 0 ? aOther : a;
  const __m256i w = _mm256_set1_epi32(static_cast<int32_t>(odd << 16 | even));
  const __m256i wInverse = _mm256_sub_epi16(_mm256_set1_epi16(255), w);
  const __m256i magic = _mm256_set1_epi16(static_cast<int16_t>(0x8081));
  const __m256i zero = _mm256_setzero_si256();
  // The unpacks and the pack work within each 128-bit half alike, so the
  // bytes come back in their places.
  for (; i + 32 <= end; i += 32) {
    const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fresh + i));
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old + i));
    const __m256i lo = Blend32(_mm256_unpacklo_epi8(n, zero), _mm256_unpacklo_epi8(o, zero), w, wInverse, magic);
    const __m256i hi = Blend32(_mm256_unpackhi_epi8(n, zero), _mm256_unpackhi_epi8(o, zero), w, wInverse, magic);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_packus_epi16(lo, hi));
  }
  // The upper halves cleared before the SSE2 tail and whatever runs next:
  // legacy SSE instructions after a dirty upper state run about three times
  // slower, and the compiler leaves no vzeroupper in these kernels.
  _mm256_zeroupper();
  CrossfadeBytesSse2(row, fresh, old, std::max(i, begin), end, a, aOther, parity);
}
#endif

// Only the bytes of one parity, the others kept: the parity's bytes are the
// low (parity 0) or high (parity 1) halves of 16-bit lanes, so they are
// taken out with a mask or a shift instead of unpacking, and half the
// multiplications are needed.
void ParityBytesPortable(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end,
                         uint32_t a, uint32_t parity) {
  const uint32_t b = 255 - a;
  for (size_t i = begin + ((begin & 1) != parity ? 1 : 0); i < end; i += 2) {
    row[i] = static_cast<uint8_t>(MulDiv255(a, fresh[i]) + MulDiv255(b, old[i]));
  }
}

#ifdef TAVREL_X86_KERNELS
__attribute__((target("sse2"))) void ParityBytesSse2(uint8_t* row, const uint8_t* fresh, const uint8_t* old,
                                                    size_t begin, size_t end, uint32_t a, uint32_t parity) {
  size_t i = (begin + 1) & ~size_t{1};
  ParityBytesPortable(row, fresh, old, begin, std::min(i, end), a, parity);
  const __m128i w = _mm_set1_epi16(static_cast<int16_t>(a));
  const __m128i wInverse = _mm_set1_epi16(static_cast<int16_t>(255 - a));
  const __m128i magic = _mm_set1_epi16(static_cast<int16_t>(0x8081));
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i keep = parity == 0 ? _mm_set1_epi16(static_cast<int16_t>(0xFF00)) : low;
  for (; i + 16 <= end; i += 16) {
    __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + i));
    __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    if (parity == 0) {
      n = _mm_and_si128(n, low);
      o = _mm_and_si128(o, low);
    } else {
      n = _mm_srli_epi16(n, 8);
      o = _mm_srli_epi16(o, 8);
    }
    __m128i r = Blend16(n, o, w, wInverse, magic);
    if (parity != 0) r = _mm_slli_epi16(r, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_or_si128(_mm_and_si128(d, keep), r));
  }
  ParityBytesPortable(row, fresh, old, std::max(i, begin), end, a, parity);
}

__attribute__((target("avx2"))) void ParityBytesAvx2(uint8_t* row, const uint8_t* fresh, const uint8_t* old,
                                                    size_t begin, size_t end, uint32_t a, uint32_t parity) {
  size_t i = (begin + 1) & ~size_t{1};
  ParityBytesPortable(row, fresh, old, begin, std::min(i, end), a, parity);
  const __m256i w = _mm256_set1_epi16(static_cast<int16_t>(a));
  const __m256i wInverse = _mm256_set1_epi16(static_cast<int16_t>(255 - a));
  const __m256i magic = _mm256_set1_epi16(static_cast<int16_t>(0x8081));
  const __m256i low = _mm256_set1_epi16(0x00FF);
  const __m256i keep = parity == 0 ? _mm256_set1_epi16(static_cast<int16_t>(0xFF00)) : low;
  for (; i + 32 <= end; i += 32) {
    __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(fresh + i));
    __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(old + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
    if (parity == 0) {
      n = _mm256_and_si256(n, low);
      o = _mm256_and_si256(o, low);
    } else {
      n = _mm256_srli_epi16(n, 8);
      o = _mm256_srli_epi16(o, 8);
    }
    __m256i r = Blend32(n, o, w, wInverse, magic);
    if (parity != 0) r = _mm256_slli_epi16(r, 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), _mm256_or_si256(_mm256_and_si256(d, keep), r));
  }
  // The upper halves cleared before the SSE2 tail and whatever runs next:
  // legacy SSE instructions after a dirty upper state run about three times
  // slower, and the compiler leaves no vzeroupper in these kernels.
  _mm256_zeroupper();
  ParityBytesSse2(row, fresh, old, std::max(i, begin), end, a, parity);
}
#endif

int32_t CleanAlpha(int32_t alpha) { return alpha < 0 ? -1 : std::min(alpha, 255); }

}  // namespace

bool BlendKernelAvailable(BlendKernel kernel) {
  switch (kernel) {
    case BlendKernel::kPortable:
      return true;
    case BlendKernel::kAvx2:
#ifdef TAVREL_X86_KERNELS
      return CpuHasAvx2();
#else
      return false;
#endif
  }
  return false;
}

void BlendMaskedRowWith(BlendKernel kernel, uint8_t* destination, const uint8_t* source, const uint8_t* mask,
                        int32_t pixels, int32_t alpha, bool premultiplied) {
  if (pixels <= 0) return;
  alpha = CleanAlpha(alpha);
#ifdef TAVREL_X86_KERNELS
  if (kernel == BlendKernel::kAvx2 && CpuHasAvx2()) {
    return MaskedRowAvx2(destination, source, mask, pixels, alpha, premultiplied);
  }
#endif
  (void)kernel;
  MaskedRowPortable(destination, source, mask, pixels, alpha, premultiplied);
}

void BlendRowWith(BlendKernel kernel, uint8_t* destination, const uint8_t* source, size_t bytes, uint32_t alpha) {
  alpha = std::min<uint32_t>(alpha, 255);
  if (alpha == 0 || bytes == 0) return;  // T[s][0] + T[d][255] = d
  if (alpha == 255) {                    // T[s][255] + T[d][0] = s
    std::memmove(destination, source, bytes);
    return;
  }
#ifdef TAVREL_X86_KERNELS
  if (kernel == BlendKernel::kAvx2 && CpuHasAvx2()) return RowAvx2(destination, source, bytes, alpha);
#endif
  (void)kernel;
  RowPortable(destination, source, bytes, alpha);
}

void BlendMaskedRow(uint8_t* destination, const uint8_t* source, const uint8_t* mask, int32_t pixels, int32_t alpha,
                    bool premultiplied) {
  BlendMaskedRowWith(BlendKernel::kAvx2, destination, source, mask, pixels, alpha, premultiplied);
}

void BlendRow(uint8_t* destination, const uint8_t* source, size_t bytes, uint32_t alpha) {
  BlendRowWith(BlendKernel::kAvx2, destination, source, bytes, alpha);
}

bool CrossfadeKernelAvailable(CrossfadeKernel kernel) {
  switch (kernel) {
    case CrossfadeKernel::kPortable:
      return true;
#ifdef TAVREL_X86_KERNELS
    case CrossfadeKernel::kSse2:
      return __builtin_cpu_supports("sse2");
    case CrossfadeKernel::kAvx2:
      return CpuHasAvx2();
#endif
    default:
      return false;
  }
}

void CrossfadeRowWith(CrossfadeKernel kernel, uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin,
                      size_t end, uint32_t a, uint32_t aOther, uint32_t parity) {
  parity &= 1;
  switch (kernel) {
#ifdef TAVREL_X86_KERNELS
    case CrossfadeKernel::kSse2:
      CrossfadeBytesSse2(row, fresh, old, begin, end, a, aOther, parity);
      return;
    case CrossfadeKernel::kAvx2:
      CrossfadeBytesAvx2(row, fresh, old, begin, end, a, aOther, parity);
      return;
#endif
    default:
      CrossfadeBytesPortable(row, fresh, old, begin, end, a, aOther, parity);
      return;
  }
}

void CrossfadeParityRowWith(CrossfadeKernel kernel, uint8_t* row, const uint8_t* fresh, const uint8_t* old,
                            size_t begin, size_t end, uint32_t a, uint32_t parity) {
  parity &= 1;
  switch (kernel) {
#ifdef TAVREL_X86_KERNELS
    case CrossfadeKernel::kSse2:
      ParityBytesSse2(row, fresh, old, begin, end, a, parity);
      return;
    case CrossfadeKernel::kAvx2:
      ParityBytesAvx2(row, fresh, old, begin, end, a, parity);
      return;
#endif
    default:
      ParityBytesPortable(row, fresh, old, begin, end, a, parity);
      return;
  }
}

namespace {
CrossfadeKernel BestKernel() {
  static const CrossfadeKernel best = CrossfadeKernelAvailable(CrossfadeKernel::kAvx2)   ? CrossfadeKernel::kAvx2
                                      : CrossfadeKernelAvailable(CrossfadeKernel::kSse2) ? CrossfadeKernel::kSse2
                                                                                         : CrossfadeKernel::kPortable;
  return best;
}
}  // namespace

void CrossfadeRow(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end, uint32_t a,
                  uint32_t aOther, uint32_t parity) {
  CrossfadeRowWith(BestKernel(), row, fresh, old, begin, end, a, aOther, parity);
}

void CrossfadeParityRow(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end, uint32_t a,
                        uint32_t parity) {
  CrossfadeParityRowWith(BestKernel(), row, fresh, old, begin, end, a, parity);
}

}  // namespace tavrel
