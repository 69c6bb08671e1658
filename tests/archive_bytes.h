#pragma once
// Archive files built byte by byte for tests and benchmarks: the engine's
// ZRC archives and the plain archives of the built-in reader, plus the two
// simplest encodings of their compressed kinds (LZSS of literals only, SPB
// of raw pixel values).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/bytes.h"

namespace tavrel::test {

struct ZrcMember {
  std::string name;  // as stored (Shift-JIS bytes)
  uint8_t kind = 0;
  std::string data;  // as stored
  int64_t originalSize = -1;  // -1: data.size()
};

// The index alone: count, base, entries with their data placed back to back
// from offset 0 of the data area. `base` -1 puts the data area right after
// the index.
inline std::string ZrcIndex(const std::vector<ZrcMember>& members, int64_t base = -1) {
  std::string entries;
  uint32_t offset = 0;
  for (const ZrcMember& m : members) {
    entries += m.name;
    entries += '\0';
    entries += static_cast<char>(m.kind);
    PutBe32(entries, offset);
    PutBe32(entries, static_cast<uint32_t>(m.data.size()));
    PutBe32(entries, static_cast<uint32_t>(m.originalSize < 0 ? m.data.size() : m.originalSize));
    offset += static_cast<uint32_t>(m.data.size());
  }
  std::string out;
  PutBe16(out, static_cast<uint32_t>(members.size()));
  PutBe32(out, static_cast<uint32_t>(base < 0 ? 6 + entries.size() : base));
  return out + entries;
}

// A whole ZRC archive; `shift` filler bytes in front (zr2: 1, zr3: 2).
inline std::string Zrc(const std::vector<ZrcMember>& members, int shift = 0) {
  std::string out(static_cast<size_t>(shift), '\xEE');
  out += ZrcIndex(members);
  for (const ZrcMember& m : members) out += m.data;
  return out;
}

// A plain archive: u16 count, u32 base, entries of name, offset, size.
inline std::string PlainArchive(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string entries, data;
  for (const auto& [name, bytes] : members) {
    entries += name;
    entries += '\0';
    PutBe32(entries, static_cast<uint32_t>(data.size()));
    PutBe32(entries, static_cast<uint32_t>(bytes.size()));
    data += bytes;
  }
  std::string out;
  PutBe16(out, static_cast<uint32_t>(members.size()));
  PutBe32(out, static_cast<uint32_t>(6 + entries.size()));
  return out + entries + data;
}

// Writes bits most significant first.
class BitSink {
 public:
  void Put(uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ == 0) out_ += '\0';
      if (value >> i & 1) out_.back() = static_cast<char>(out_.back() | 0x80 >> used_);
      used_ = (used_ + 1) & 7;
    }
  }
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
  int used_ = 0;
};

// LZSS of literals only: a 1 bit and the byte, for every byte.
inline std::string LzssLiterals(const std::string& plain) {
  BitSink s;
  for (char c : plain) {
    s.Put(1, 1);
    s.Put(static_cast<uint8_t>(c), 8);
  }
  return s.bytes();
}

// SPB whose every group is coded with 8 raw bits per pixel. `rgb` holds
// the picture's pixels as 0xRRGGBB, row by row from the top.
inline std::string SpbRaw(int width, int height, const std::vector<uint32_t>& rgb) {
  BitSink s;
  s.Put(static_cast<uint32_t>(width), 16);
  s.Put(static_cast<uint32_t>(height), 16);
  for (int plane = 0; plane < 3; ++plane) {
    auto value = [&](int x, int y) { return rgb[static_cast<size_t>(y * width + x)] >> (8 * plane) & 0xFF; };
    s.Put(value(0, 0), 8);
    // The other pixels in serpentine order, in groups of four.
    std::vector<uint32_t> order;
    for (int y = 0; y < height; ++y) {
      for (int i = 0; i < width; ++i) {
        int x = y % 2 == 0 ? i : width - 1 - i;
        if (x == 0 && y == 0) continue;
        order.push_back(value(x, y));
      }
    }
    for (size_t i = 0; i < order.size(); i += 4) {
      s.Put(6, 3);  // m = 8: raw values
      for (size_t k = i; k < i + 4; ++k) s.Put(k < order.size() ? order[k] : 0, 8);
    }
  }
  return s.bytes();
}

}  // namespace tavrel::test
