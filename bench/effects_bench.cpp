// Effects: one crossfade frame over an 800 × 600 screen (every second byte
// blended from the new and the old picture into the window's picture; or
// every byte, one parity at the frame's level and the other at the level
// before), beside a plain memcpy of the same screen bytes measured in the
// same run. The counter
// x_memcpy is the frame's time over the memcpy's; the goal is at most 3.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "graphics/effects.h"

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

// The memcpy of the screen bytes, repeated `times`; seconds each.
double MemcpySeconds(Pictures& p, int64_t times) {
  const auto start = std::chrono::steady_clock::now();
  for (int64_t i = 0; i < times; ++i) {
    std::memcpy(p.shown.data(), p.old.data(), kBytes);
    benchmark::ClobberMemory();
  }
  return SecondsSince(start) / static_cast<double>(times);
}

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
      CrossfadeParityRowWith(kernel, p.shown.data() + row, p.fresh.data() + row, p.old.data() + row, 0, kStride,
                             level, parity);
    }
  }
}

// range(0): the kernel (0 portable, 1 SSE2, 2 AVX2); range(1): 1 = whole
// frames.
void BM_CrossfadeFrame(benchmark::State& state) {
  const auto kernel = static_cast<CrossfadeKernel>(state.range(0));
  if (!CrossfadeKernelAvailable(kernel)) {
    state.SkipWithError("kernel not available on this processor");
    return;
  }
  const bool whole = state.range(1) != 0;
  Pictures p;
  uint32_t level = 1, parity = 0;
  int64_t frames = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Frame(p, kernel, level, parity, whole);
    benchmark::ClobberMemory();
    level = level % 255 + 1;
    parity ^= 1;
    ++frames;
  }
  const double frameSeconds = SecondsSince(start) / static_cast<double>(frames);
  const double memcpySeconds = MemcpySeconds(p, frames);
  state.counters["x_memcpy"] = frameSeconds / memcpySeconds;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_CrossfadeFrame)
    ->ArgNames({"kernel", "whole"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_MemcpyScreen(benchmark::State& state) {
  Pictures p;
  for (auto _ : state) {
    std::memcpy(p.shown.data(), p.old.data(), kBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_MemcpyScreen)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrel::bench
