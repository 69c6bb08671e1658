#pragma once
// Fixed-width integers in byte order: the loads and stores every reader and
// writer of the engine's file formats uses (bitmap and wave files are
// little-endian; archives, MIDI files and the compressed bit streams
// big-endian). A load reads exactly its width from `p`, which must hold it.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

namespace tavrel {

inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadLe32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline uint16_t LoadBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint32_t LoadBe32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
// Eight bytes as one big-endian word, in one unaligned load: the bit
// readers of the decompressors refill from it.
inline uint64_t LoadBe64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Appends the low 16 or 32 bits of v, little-endian.
inline void AppendLe16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
inline void AppendLe32(std::string& out, uint32_t v) {
  AppendLe16(out, v & 0xFFFF);
  AppendLe16(out, v >> 16);
}

}  // namespace tavrel
