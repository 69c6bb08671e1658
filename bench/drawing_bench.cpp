// The full-screen colour filters over an 800 × 600 scene (negative,
// monochrome, both) and the redraw of ten number displays whose glyphs are
// already drawn. Each reports its time as a multiple of a plain memcpy of one
// frame measured in the same run ("x_memcpy").
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "core/engine.h"
#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "platform/platform.h"

namespace tavrel::bench {
namespace {

constexpr int32_t kW = 800, kH = 600;
constexpr ScreenRect kWholeScreen{0, 0, kW - 1, kH - 1};

std::unique_ptr<Engine> MakeScene() {
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  auto engine = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
  Engine& e = *engine;
  e.app.screenWidth = kW;
  e.app.screenHeight = kH;
  e.graphics->scene.CreateSurface(kW, kH);
  uint32_t seed = 1;
  for (uint8_t& byte : e.graphics->scene.dib.bits) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return engine;
}

template <typename Step>
void Measure(benchmark::State& state, Engine& e, Step step) {
  MeasureAgainstCopy(state, size_t{kW} * kH * 3, [&] { step(e); });
}

// state.range(0): the negative mode; state.range(1): monochrome on.
void BM_ColorFiltersWholeScreen(benchmark::State& state) {
  auto engine = MakeScene();
  DrawingState& d = engine->drawing;
  d.negative = static_cast<int32_t>(state.range(0));
  d.monochrome = state.range(1) != 0;
  d.monoRed = 255;
  d.monoGreen = 200;
  d.monoBlue = 128;
  Measure(state, *engine, [](Engine& e) { ApplyColorFilters(e, kWholeScreen); });
}
BENCHMARK(BM_ColorFiltersWholeScreen)->Args({1, 0})->Args({0, 1})->Args({2, 1})->Unit(benchmark::kMicrosecond);

// Ten 24 × 24 number displays drawn again over the whole screen.
void BM_TenNumberDisplays(benchmark::State& state) {
  auto engine = MakeScene();
  for (int n = 0; n < 10; ++n) {
    engine->drawing.numbers[static_cast<size_t>(n)] = NumberDisplay{100 * n + 7, 10, 30 * n, 24, 24, 0xFFC040};
  }
  Measure(state, *engine, [](Engine& e) { DrawBarsAndNumbers(e, kWholeScreen); });
}
BENCHMARK(BM_TenNumberDisplays)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrel::bench
