#pragma once
// Bit output, most significant bit first, as the archive codecs read it.
#include <cstdint>
#include <vector>

namespace tavrel::pack {

class BitWriter {
 public:
  // Appends the low n bits of value (n at most 32), highest first.
  void Put(uint32_t value, unsigned n) {
    acc_ = (acc_ << n) | (value & ((uint64_t{1} << n) - 1));
    bits_ += n;
    while (bits_ >= 8) {
      bits_ -= 8;
      bytes_.push_back(static_cast<uint8_t>(acc_ >> bits_));
    }
  }
  // The bytes written, the last one filled up with 0 bits.
  std::vector<uint8_t> Finish() {
    if (bits_ > 0) bytes_.push_back(static_cast<uint8_t>(acc_ << (8 - bits_)));
    bits_ = 0;
    return std::move(bytes_);
  }
  void Reserve(size_t bytes) { bytes_.reserve(bytes); }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;  // the last bits_ bits are not yet written
  unsigned bits_ = 0;
};

}  // namespace tavrel::pack
