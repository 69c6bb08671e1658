#include "resources/spb.h"

#include <array>
#include <bit>
#include <cstring>

#include "core/bytes.h"
#include "core/dib_image.h"

namespace tavrel {
namespace {

// Bit input, most significant bit first; past the end of the stream every
// bit is 1. The unread bits stand at the top of `acc`; below them it may
// hold the first bits of the next input byte, which a refill ORs in again
// unchanged.
class OnesPaddedBits {
 public:
  OnesPaddedBits(const uint8_t* data, size_t size) : in_(data), end_(data + size) {}

  // At least 56 unread bits afterwards.
  void Refill() {
    if (end_ - in_ >= 8) {
      acc_ |= LoadBe64(in_) >> bits_;
      in_ += (63 - bits_) >> 3;
      bits_ |= 56;
      return;
    }
    while (bits_ <= 56) {
      uint64_t b = in_ < end_ ? *in_++ : 0xFF;
      acc_ |= b << (56 - bits_);
      bits_ += 8;
    }
  }
  // The next n bits (1 … 32); they must be available.
  uint32_t Read(unsigned n) {
    uint32_t v = static_cast<uint32_t>(acc_ >> (64 - n));
    acc_ <<= n;
    bits_ -= n;
    return v;
  }
  uint32_t Peek4() const { return static_cast<uint32_t>(acc_ >> 60); }

 private:
  const uint8_t* in_;
  const uint8_t* end_;
  uint64_t acc_ = 0;
  unsigned bits_ = 0;
};

// A group header by its first four bits: the bit count m and the header's
// own length. n = 0 gives m = 0, n = 1 … 6 gives n + 2, and n = 7 takes one
// more bit b for m = b + 1.
struct GroupHeader {
  uint8_t bitCount;
  uint8_t length;
};
constexpr std::array<GroupHeader, 16> kGroupHeaders = [] {
  std::array<GroupHeader, 16> t{};
  for (unsigned top = 0; top < 16; ++top) {
    unsigned n = top >> 1;
    if (n == 7) {
      t[top] = {static_cast<uint8_t>((top & 1) + 1), 4};
    } else {
      t[top] = {static_cast<uint8_t>(n == 0 ? 0 : n + 2), 3};
    }
  }
  return t;
}();

// The change of the running value for a code k of fewer than 8 bits: odd
// codes add (k + 1) / 2, even ones subtract k / 2.
constexpr std::array<uint32_t, 128> kChanges = [] {
  std::array<uint32_t, 128> t{};
  for (uint32_t k = 0; k < 128; ++k) t[k] = (k & 1) ? (k + 1) / 2 : 0u - k / 2;
  return t;
}();

// Where the pixels of one plane go, in serpentine order: even rows (from the
// top) left to right, odd rows right to left.
class SerpentineCursor {
 public:
  SerpentineCursor(DibSection& picture, int channel)
      : bits_(picture.bits.data()),
        stride_(static_cast<ptrdiff_t>(picture.Stride())),
        lastColumn_(static_cast<ptrdiff_t>(picture.width - 1) * 3),
        rowStart_(static_cast<ptrdiff_t>(picture.RowOffset(0)) + channel),
        at_(rowStart_),
        left_(picture.width) {}

  void Put(uint8_t value) {
    if (left_ == 0) NextRow();
    bits_[at_] = value;
    at_ += step_;
    --left_;
  }

 private:
  void NextRow() {
    rowStart_ -= stride_;  // rows are stored bottom-up
    step_ = -step_;
    at_ = step_ > 0 ? rowStart_ : rowStart_ + lastColumn_;
    left_ = lastColumn_ / 3 + 1;
  }

  uint8_t* bits_;
  ptrdiff_t stride_;
  ptrdiff_t lastColumn_;  // byte offset of the last pixel in a row
  ptrdiff_t rowStart_;    // byte index of the current row's first pixel, channel included
  ptrdiff_t at_;          // byte index of the next pixel
  ptrdiff_t step_ = 3;
  ptrdiff_t left_;        // pixels still to store in the current row
};

void DecodePlane(OnesPaddedBits& in, DibSection& picture, int channel) {
  SerpentineCursor cursor(picture, channel);
  in.Refill();
  uint32_t v = in.Read(8);  // kept unmasked; a pixel is its low 8 bits
  cursor.Put(static_cast<uint8_t>(v));

  const uint64_t others = static_cast<uint64_t>(picture.width) * static_cast<uint64_t>(picture.height) - 1;
  const uint64_t fullGroups = others / 4;
  const unsigned lastStored = static_cast<unsigned>(others % 4);
  const uint64_t groups = fullGroups + (lastStored != 0 ? 1 : 0);

  for (uint64_t g = 0; g < groups; ++g) {
    const unsigned stored = g < fullGroups ? 4 : lastStored;
    in.Refill();  // a group takes at most 4 + 4 × 8 bits
    const GroupHeader header = kGroupHeaders[in.Peek4()];
    in.Read(header.length);
    const unsigned m = header.bitCount;
    uint8_t pixels[4];
    if (m == 0) {
      std::memset(pixels, static_cast<uint8_t>(v), 4);
    } else if (m == kSpbRawBits) {
      for (unsigned i = 0; i < 4; ++i) {
        v = in.Read(8);
        pixels[i] = static_cast<uint8_t>(v);
      }
    } else {
      for (unsigned i = 0; i < 4; ++i) {
        v += kChanges[in.Read(m)];
        pixels[i] = static_cast<uint8_t>(v);
      }
    }
    if (stored == 4) {
      cursor.Put(pixels[0]);
      cursor.Put(pixels[1]);
      cursor.Put(pixels[2]);
      cursor.Put(pixels[3]);
    } else {
      for (unsigned i = 0; i < stored; ++i) cursor.Put(pixels[i]);
    }
  }
}

}  // namespace

bool SpbDecode(const uint8_t* data, size_t size, DibSection& out) {
  OnesPaddedBits in(data, size);
  in.Refill();
  const int32_t width = static_cast<int32_t>(in.Read(16));
  const int32_t height = static_cast<int32_t>(in.Read(16));
  if (!out.Create(width, height, 24)) return false;
  for (int channel = 0; channel < 3; ++channel) DecodePlane(in, out, channel);
  return true;
}

}  // namespace tavrel
