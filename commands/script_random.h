#pragma once
// The script's random generator: the C library generator of the platform the
// scripts were written for (a linear congruential generator whose draws are
// 0 … 32,767), seeded from the engine clock. With the virtual clock every run
// draws the same numbers.
#include <cstdint>

namespace tavrel {

class ScriptRandom {
 public:
  void Seed(uint32_t seed) { state_ = seed; }
  int32_t Draw() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

}  // namespace tavrel
