// Bitmap loading through LoadImageTag: a 640 × 480 24-bit file decoded into
// a fresh image each time, beside loading the tag the image already holds,
// which must cost no more than comparing the tags (no file access, no
// allocation), even for a long tag.
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/image_loader.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"

namespace tavrel::bench {
namespace {

struct BmpGame {
  ScratchFolder folder;
  std::unique_ptr<Engine> engine;

  BmpGame() {
    DibSection d;
    d.Create(640, 480, 24);
    for (size_t i = 0; i < d.bits.size(); ++i) d.bits[i] = static_cast<uint8_t>(i * 7);
    folder.Write("cg/bg01.bmp", d.EncodeBmp());
    EngineOptions options;
    options.headless = true;
    options.virtualTime = true;
    options.errorStream = nullptr;
    engine = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
    engine->folders.game = PathResolver(folder.path());
  }
};

void BM_LoadBmpFile(benchmark::State& state) {
  BmpGame game;
  DibImage image;
  for (auto _ : state) {
    image.tag.clear();  // forces a decode
    LoadImageTag(*game.engine, image, ":c;cg\\bg01.bmp");
    benchmark::DoNotOptimize(image.dib.bits.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * 3);
}
BENCHMARK(BM_LoadBmpFile)->Unit(benchmark::kMicrosecond);

void BM_ReloadSameTag(benchmark::State& state) {
  BmpGame game;
  // A tag of the given length: filler bytes before ';' are ignored.
  const std::string tag = ":c" + std::string(static_cast<size_t>(state.range(0)) - 16, ' ') + ";cg\\bg01.bmp";
  DibImage image;
  LoadImageTag(*game.engine, image, tag);
  for (auto _ : state) {
    LoadImageTag(*game.engine, image, tag);
    benchmark::DoNotOptimize(image.cell);
  }
}
BENCHMARK(BM_ReloadSameTag)->Arg(32)->Arg(511);

}  // namespace
}  // namespace tavrel::bench
