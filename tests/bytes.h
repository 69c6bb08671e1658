#pragma once
// Numbers as bytes in the files that tests and benchmarks build and take
// apart. Every helper names its byte order: little-endian for RIFF waves,
// bitmaps, pointer files and gloval.sav, big-endian for the engine's
// archives and MIDI files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel::test {

// Appends the low `bytes` bytes of v, least significant first.
inline void PutLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}
// Appends the low `bytes` bytes of v, most significant first.
inline void PutBe(std::string& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}
inline void PutLe16(std::string& out, uint32_t v) { PutLe(out, v, 2); }
inline void PutLe32(std::string& out, uint32_t v) { PutLe(out, v, 4); }
inline void PutBe16(std::string& out, uint32_t v) { PutBe(out, v, 2); }
inline void PutBe32(std::string& out, uint32_t v) { PutBe(out, v, 4); }

// The four bytes of v on their own, for files written as one expression.
inline std::string Le32(uint32_t v) {
  std::string s;
  PutLe32(s, v);
  return s;
}
inline std::string Be32(uint32_t v) {
  std::string s;
  PutBe32(s, v);
  return s;
}

// Overwrites `bytes` bytes at `at` with v; bytes past the end of `s` are
// left out, so that a test can patch a field of a file cut short.
inline void SetLe(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes && at + static_cast<size_t>(i) < s.size(); ++i) {
    s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i) & 0xFF);
  }
}
inline void SetBe(std::string& s, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes && at + static_cast<size_t>(i) < s.size(); ++i) {
    s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * (bytes - 1 - i)) & 0xFF);
  }
}

// Reads `bytes` bytes at `at`; the caller keeps them inside `s`.
inline uint32_t GetLe(std::string_view s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= uint32_t{static_cast<uint8_t>(s[at + static_cast<size_t>(i)])} << (8 * i);
  return v;
}
inline uint32_t GetBe(std::string_view s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
  return v;
}
inline uint32_t GetLe16(std::string_view s, size_t at) { return GetLe(s, at, 2); }
inline uint32_t GetLe32(std::string_view s, size_t at) { return GetLe(s, at, 4); }
inline uint32_t GetBe16(std::string_view s, size_t at) { return GetBe(s, at, 2); }
inline uint32_t GetBe32(std::string_view s, size_t at) { return GetBe(s, at, 4); }

}  // namespace tavrel::test
