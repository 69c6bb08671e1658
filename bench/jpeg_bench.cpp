// JPEG loading beside TurboJPEG's own decode of the same bytes, at 800 × 600
// and 1920 × 1080. Each iteration decodes the file three ways, one after the
// other, so that all three see the same machine state:
//
//   turbojpeg  tjDecompressHeader3 + tjDecompress2 into a buffer allocated
//              once (bottom-up, blue-green-red, rows padded to 4 bytes);
//   decode     DecodeJpeg from the same bytes, replacing the picture it
//              made the time before;
//   load       LoadImageTag of the file in a game folder, replacing the
//              image's previous picture (the file read included).
//
// The reported time is the load's; the counters give each way's mean in ms
// and decode and load as multiples of turbojpeg.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <turbojpeg.h>
#include <vector>

#include "bench/bench_support.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/image_loader.h"
#include "platform/files/path_resolver.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/platform.h"

namespace tavrel::bench {
namespace {

// A photograph-like picture: smooth colour gradients with soft noise, so
// that the file is about as dense as a scanned background (quality 85,
// 4:2:0, a few bits a pixel).
std::string MakeJpeg(int w, int h) {
  std::mt19937 rng(static_cast<uint32_t>(w * 7919 + h));
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * w + x) * 3];
      const int noise = static_cast<int>(rng() % 24);
      p[0] = static_cast<uint8_t>((x * 255 / w + noise) & 0xFF);
      p[1] = static_cast<uint8_t>((y * 255 / h + noise / 2) & 0xFF);
      p[2] = static_cast<uint8_t>(((x + y) * 128 / (w + h) + 64 + noise) & 0xFF);
    }
  }
  tjhandle c = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  std::string out;
  if (tjCompress2(c, pixels.data(), w, 0, h, TJPF_BGR, &jpeg, &size, TJSAMP_420, 85, 0) == 0) {
    out.assign(reinterpret_cast<char*>(jpeg), size);
  }
  tjFree(jpeg);
  tjDestroy(c);
  return out;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_JpegLoad(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const std::string jpeg = MakeJpeg(w, h);
  ScratchFolder game;
  if (jpeg.empty() || !game.Write("bg.jpg", jpeg)) {
    state.SkipWithError("could not make the test picture");
    return;
  }
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  e.folders.game = PathResolver(game.path());

  tjhandle d = tjInitDecompress();
  const uint32_t pitch = DibStride(w, 24);
  std::vector<uint8_t> reference(static_cast<size_t>(pitch) * h);
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());

  // As in a game, each way keeps one picture that every load replaces: the
  // old pixels are freed and the new ones allocated in their place.
  DibSection picture;
  DibImage image;
  double turbo = 0, decode = 0, load = 0;
  for (auto _ : state) {
    auto t = std::chrono::steady_clock::now();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    bool ok = tjDecompressHeader3(d, bytes, jpeg.size(), &width, &height, &subsampling, &colorspace) == 0 &&
              tjDecompress2(d, bytes, jpeg.size(), reference.data(), width, static_cast<int>(pitch), height,
                            TJPF_BGR, TJFLAG_BOTTOMUP) == 0;
    turbo += Seconds(t);

    t = std::chrono::steady_clock::now();
    ok = DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), picture) && ok;
    decode += Seconds(t);
    benchmark::DoNotOptimize(picture.bits.data());

    image.tag.clear();  // not the same tag again: the load decodes the file
    t = std::chrono::steady_clock::now();
    LoadImageTag(e, image, "bg.jpg");
    const double loadSeconds = Seconds(t);
    load += loadSeconds;
    state.SetIterationTime(loadSeconds);

    if (!ok || !image.HasBitmap() || image.dib.bits != reference || picture.bits != reference) {
      state.SkipWithError("the decodes disagree or failed");
      break;
    }
  }
  tjDestroy(d);
  const double n = static_cast<double>(state.iterations());
  state.counters["turbojpeg_ms"] = turbo / n * 1000;
  state.counters["decode_ms"] = decode / n * 1000;
  state.counters["load_ms"] = load / n * 1000;
  state.counters["decode_vs_turbojpeg"] = decode / turbo;
  state.counters["load_vs_turbojpeg"] = load / turbo;
  state.SetLabel(std::to_string(jpeg.size() / 1024) + " KiB");
}
BENCHMARK(BM_JpegLoad)->Args({800, 600})->Args({1920, 1080})->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrel::bench
