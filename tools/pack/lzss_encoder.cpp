#include "tools/pack/lzss_encoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "resources/resource_state.h"
#include "tools/pack/bit_writer.h"

namespace tavrel::pack {
namespace {

constexpr unsigned kLiteralBits = 9;
constexpr unsigned kReferenceBits = 13;

// The decoder's window as it stands before each input byte. Which window
// bytes a reference can reach depends only on how many bytes were written
// before it, not on how they were coded, so the longest reference at every
// position can be found in one pass.
class WindowModel {
 public:
  WindowModel() {
    for (int p = 0; p < kLzssStartPosition; ++p) Store(static_cast<uint8_t>(p), ' ');
  }

  // The longest reference (at most maxLength bytes) that produces data[0 …];
  // its length is 0 when none produces even one byte. `data` is followed
  // by at least maxLength - 1 bytes.
  unsigned LongestMatch(const uint8_t* data, unsigned maxLength, uint8_t* from) const {
    unsigned best = 0;
    const uint64_t* candidates = positions_[data[0]];
    for (unsigned word = 0; word < 4; ++word) {
      for (uint64_t set = candidates[word]; set != 0; set &= set - 1) {
        const unsigned p = word * 64 + static_cast<unsigned>(std::countr_zero(set));
        unsigned length = 1;
        while (length < maxLength) {
          const uint8_t at = static_cast<uint8_t>(p + length);
          // Distance from the write position: the first bytes of this very
          // reference are written at write_, write_ + 1, …
          const uint8_t written = static_cast<uint8_t>(at - write_);
          int value;
          if (written < length) {
            value = data[written];
          } else if (known_[at]) {
            value = bytes_[at];
          } else {
            break;
          }
          if (value != data[length]) break;
          ++length;
        }
        if (length > best) {
          best = length;
          *from = static_cast<uint8_t>(p);
          if (best == maxLength) return best;
        }
      }
    }
    return best;
  }

  // The decoder writes every output byte at the write position.
  void Append(uint8_t b) { Store(write_++, b); }

 private:
  void Store(uint8_t at, uint8_t b) {
    if (known_[at]) positions_[bytes_[at]][at >> 6] &= ~(uint64_t{1} << (at & 63));
    bytes_[at] = b;
    known_[at] = true;
    positions_[b][at >> 6] |= uint64_t{1} << (at & 63);
  }

  uint8_t bytes_[kLzssWindowSize] = {};
  bool known_[kLzssWindowSize] = {};
  // For every byte value, the known window positions that hold it.
  uint64_t positions_[256][4] = {};
  uint8_t write_ = kLzssStartPosition;
};

}  // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
  // Forward: the longest reference at every position.
  std::vector<uint8_t> length(size), from(size);
  {
    auto window = std::make_unique<WindowModel>();
    for (size_t i = 0; i < size; ++i) {
      const unsigned maxLength = static_cast<unsigned>(std::min<size_t>(kLzssMaxMatch, size - i));
      unsigned longest = window->LongestMatch(data + i, maxLength, &from[i]);
      length[i] = static_cast<uint8_t>(longest >= kLzssMinMatch ? longest : 0);
      window->Append(data[i]);
    }
  }

  // Backward: the cheapest coding of every suffix. A reference of any
  // length up to the longest is possible; among equal costs the longer one
  // wins (fewer codes to decode). `length` then holds the choice.
  constexpr size_t kRing = 32;  // > kLzssMaxMatch
  uint64_t cost[kRing] = {};
  uint64_t total = 0;
  for (size_t i = size; i-- > 0;) {
    uint64_t best = kLiteralBits + cost[(i + 1) % kRing];
    unsigned choice = 0;
    for (unsigned l = length[i]; l >= kLzssMinMatch; --l) {
      uint64_t c = kReferenceBits + cost[(i + l) % kRing];
      if (c < best) {
        best = c;
        choice = l;
      }
    }
    length[i] = static_cast<uint8_t>(choice);
    cost[i % kRing] = best;
    total = best;
  }

  BitWriter out;
  out.Reserve(static_cast<size_t>(total / 8 + 1));
  for (size_t i = 0; i < size;) {
    if (length[i] == 0) {
      out.Put(1, 1);
      out.Put(data[i], 8);
      ++i;
    } else {
      out.Put(0, 1);
      out.Put(from[i], 8);
      out.Put(length[i] - kLzssMinMatch, 4);
      i += length[i];
    }
  }
  return out.Finish();
}

}  // namespace tavrel::pack
