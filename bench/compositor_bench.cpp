// Scene composition over an 800 × 600 screen: a background and ten
// screen-sized alpha-mask sprites recomposed whole, and a small dirty
// rectangle of the same scene. Each reports its time as a multiple of a
// plain memcpy of one frame measured in the same run ("x_memcpy").
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/compositor.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "platform/platform.h"

namespace tavrel::bench {
namespace {

constexpr int32_t kW = 800, kH = 600;

void Noise(DibImage& image, uint32_t seed) {
  for (uint8_t& byte : image.dib.bits) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
}

// The scene: a noisy background and sprites 10 … 19, each a screen-sized
// picture with a mask that varies smoothly across the screen (soft edges,
// mostly partial coverage, as a real game's characters and overlays).
std::unique_ptr<Engine> MakeScene() {
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  auto engine = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
  Engine& e = *engine;
  e.app.screenWidth = kW;
  e.app.screenHeight = kH;
  GraphicsState& g = *e.graphics;
  for (DibImage* surface : {&g.screen, &g.shown, &g.scene, &g.background, &g.work}) surface->CreateSurface(kW, kH);
  ResetScene(e.scene, kW, kH);
  Noise(g.background, 1);
  for (int n = 10; n < 20; ++n) {
    DibImage& sprite = g.sprites[static_cast<size_t>(n)];
    sprite.CreateSurface(2 * kW, kH);
    sprite.transMode = kTransAlphaMask;
    Noise(sprite, static_cast<uint32_t>(n));
    for (int32_t y = 0; y < kH; ++y) {
      uint8_t* mask = sprite.dib.Row(y) + size_t{kW} * 3;
      for (int32_t x = 0; x < kW; ++x) {
        const uint8_t m = static_cast<uint8_t>((x + y + n * 40) % 256);
        mask[x * 3] = mask[x * 3 + 1] = mask[x * 3 + 2] = m;
      }
    }
    e.scene.sprites[static_cast<size_t>(n)] = SpriteState{"mask" + std::to_string(n), true, 0, 0};
  }
  return engine;
}

// One refresh of the scene a step, against one copy of a frame.
template <typename Refresh>
void MeasureRefresh(benchmark::State& state, Engine& e, Refresh refresh) {
  MeasureAgainstCopy(state, size_t{kW} * kH * 3, [&] { refresh(e); });
}

void BM_RefreshWholeScreenTenMaskSprites(benchmark::State& state) {
  auto engine = MakeScene();
  MeasureRefresh(state, *engine, [](Engine& e) { RefreshScene(e); });
}
BENCHMARK(BM_RefreshWholeScreenTenMaskSprites)->Unit(benchmark::kMicrosecond);

// The same scene with only a 100 × 100 dirty rectangle: the cost follows
// the area, not the screen.
void BM_RefreshDirtyRectangleTenMaskSprites(benchmark::State& state) {
  auto engine = MakeScene();
  MeasureRefresh(state, *engine, [](Engine& e) { RefreshScene(e, ScreenRect{350, 250, 449, 349}); });
}
BENCHMARK(BM_RefreshDirtyRectangleTenMaskSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrel::bench
