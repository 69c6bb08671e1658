#include "resources/lzss.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/bytes.h"
#include "resources/resource_state.h"

namespace tavrel {
namespace {

}  // namespace

void LzssDecode(LzssWindow& window, const uint8_t* data, size_t size, std::vector<uint8_t>& out) {
  uint8_t* const win = window.bytes;
  std::memset(win, ' ', kLzssStartPosition);
  uint8_t write = kLzssStartPosition;  // wraps at 256 by its type

  // The unread bits stand at the top of `acc`, `bits` of them. Below them
  // the accumulator may hold the first bits of the next input byte, which a
  // refill ORs in again unchanged.
  const uint8_t* in = data;
  const uint8_t* const end = data + size;
  uint64_t acc = 0;
  unsigned bits = 0;
  auto refill = [&] {
    if (end - in >= 8) {
      acc |= LoadBe64(in) >> bits;
      in += (63 - bits) >> 3;
      bits |= 56;
    } else {
      while (bits <= 56 && in < end) {
        acc |= static_cast<uint64_t>(*in++) << (56 - bits);
        bits += 8;
      }
    }
  };

  // Output room is made ahead of need, so that the loop checks it once per
  // code rather than once per byte; there are always kLzssMaxMatch bytes
  // of room past dst.
  const size_t start = out.size();
  out.resize(start + std::min<size_t>(size, size_t{16} << 20) * 2 + 64);
  uint8_t* dst = out.data() + start;
  uint8_t* limit = out.data() + out.size() - kLzssMaxMatch;
  auto makeRoom = [&] {
    size_t used = static_cast<size_t>(dst - out.data());
    out.resize(out.size() * 2);
    dst = out.data() + used;
    limit = out.data() + out.size() - kLzssMaxMatch;
  };

  // The first 256 bytes go through the window itself.
  bool ended = false;
  while (static_cast<size_t>(dst - (out.data() + start)) < kLzssWindowSize) {
    if (bits < 13) refill();
    if (dst > limit) makeRoom();
    if (acc >> 63) {
      if (bits < 9) {
        ended = true;
        break;
      }
      uint8_t b = static_cast<uint8_t>(acc >> 55);
      acc <<= 9;
      bits -= 9;
      win[write++] = b;
      *dst++ = b;
    } else {
      if (bits < 13) {
        ended = true;
        break;
      }
      uint8_t from = static_cast<uint8_t>(acc >> 55);
      unsigned length = static_cast<unsigned>((acc >> 51) & 15) + kLzssMinMatch;
      acc <<= 13;
      bits -= 13;
      // One byte at a time: the source may be a byte written by this copy.
      for (unsigned k = 0; k < length; ++k) {
        uint8_t b = win[from++];
        win[write++] = b;
        dst[k] = b;
      }
      dst += length;
    }
  }
  if (ended) {
    out.resize(static_cast<size_t>(dst - out.data()));
    return;
  }

  // From here on the window's bytes are the last 256 output bytes: window
  // position p holds the byte written d = ((write - p - 1) mod 256) + 1
  // bytes ago, so a reference copies from the output itself.
  for (;;) {
    if (bits < 13) refill();
    if (dst > limit) makeRoom();
    if (acc >> 63) {
      if (bits < 9) break;
      *dst++ = static_cast<uint8_t>(acc >> 55);
      acc <<= 9;
      bits -= 9;
      ++write;
      continue;
    }
    if (bits < 13) break;
    const uint8_t from = static_cast<uint8_t>(acc >> 55);
    const unsigned length = static_cast<unsigned>((acc >> 51) & 15) + kLzssMinMatch;
    acc <<= 13;
    bits -= 13;
    const size_t distance = static_cast<size_t>(static_cast<uint8_t>(write - from - 1)) + 1;
    const uint8_t* src = dst - distance;
    write = static_cast<uint8_t>(write + length);
    if (distance >= length) {
      // The source lies wholly before the copy: a fixed-size block, loaded
      // before it is stored; the bytes past `length` are overwritten later.
      uint8_t block[kLzssMaxMatch];
      std::memcpy(block, src, sizeof block);
      std::memcpy(dst, block, sizeof block);
    } else {
      // The copy reads bytes it writes: one at a time.
      for (unsigned k = 0; k < length; ++k) dst[k] = src[k];
    }
    dst += length;
  }
  for (unsigned back = 1; back <= kLzssWindowSize; ++back) {
    win[static_cast<uint8_t>(write - back)] = *(dst - back);
  }
  out.resize(static_cast<size_t>(dst - out.data()));
}

}  // namespace tavrel
