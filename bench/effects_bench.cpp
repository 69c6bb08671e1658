// Effects: one crossfade frame over an 800 × 600 screen (every second byte
// blended from the new and the old picture into the window's picture; or
// every byte, one parity at the frame's level and the other at the level
// before), beside a plain memcpy of the same number of bytes measured in the
// same rounds. The counters NAME_x_memcpy_median are the frame's time over
// the memcpy's; the goal is at most 3.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "graphics/blend.h"

namespace tavrel::bench {
namespace {

constexpr int32_t kWidth = 800, kHeight = 600;
constexpr size_t kStride = kWidth * 3, kBytes = kStride * kHeight;

struct Pictures {
  std::vector<uint8_t> fresh, old, shown;
  Pictures() : fresh(kBytes), old(kBytes), shown(kBytes) {
    for (size_t i = 0; i < kBytes; ++i) {
      fresh[i] = static_cast<uint8_t>(i * 7);
      old[i] = static_cast<uint8_t>(i * 13 + 5);
    }
  }
};

// As the effect draws a frame: row by row into the window's picture,
// usually only the bytes of the frame's parity (`whole` = both parities,
// the frame after the window handled messages).
void Frame(Pictures& p, CrossfadeKernel kernel, uint32_t level, uint32_t parity, bool whole) {
  for (int32_t y = 0; y < kHeight; ++y) {
    const size_t row = static_cast<size_t>(y) * kStride;
    if (whole) {
      CrossfadeRowWith(kernel, p.shown.data() + row, p.fresh.data() + row, p.old.data() + row, 0, kStride, level,
                       level - 1, parity);
    } else {
      CrossfadeParityRowWith(kernel, p.shown.data() + row, p.fresh.data() + row, p.old.data() + row, 0, kStride, level,
                             parity);
    }
  }
}

// One crossfade frame after another with one kernel, the level going round
// 1 … 255 and the parity alternating, as an effect's frames do.
Contender FramesOf(const char* name, Pictures& p, CrossfadeKernel kernel, bool whole) {
  return {name, [&p, kernel, whole, level = uint32_t{1}, parity = uint32_t{0}]() mutable {
            Frame(p, kernel, level, parity, whole);
            level = level % 255 + 1;
            parity ^= 1;
          }};
}

// Every kernel and the memcpy in alternating rounds of 8 frames (a round an
// iteration), so that the figures of one run compare: NAME_us, the median
// frame, and NAME_x_memcpy_median, the median over the rounds of the frame
// over the memcpy of the same round. avx2_whole is the AVX2 kernel drawing
// whole frames; the others draw one parity.
void BM_CrossfadeFrame(benchmark::State& state) {
  Pictures p;
  std::vector<Contender> contenders = {FramesOf("portable", p, CrossfadeKernel::kPortable, false)};
  if (CrossfadeKernelAvailable(CrossfadeKernel::kSse2)) {
    contenders.push_back(FramesOf("sse2", p, CrossfadeKernel::kSse2, false));
  }
  if (CrossfadeKernelAvailable(CrossfadeKernel::kAvx2)) {
    contenders.push_back(FramesOf("avx2", p, CrossfadeKernel::kAvx2, false));
    contenders.push_back(FramesOf("avx2_whole", p, CrossfadeKernel::kAvx2, true));
  }
  MeasureInRoundsAgainstCopy(state, kBytes, contenders, 8);
}
BENCHMARK(BM_CrossfadeFrame)->Iterations(61)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrel::bench
