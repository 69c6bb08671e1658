// Decoding speed of the archive codecs, in bytes of output a second: LZSS
// on script text, on a bitmap file and on noise (literals only), and SPB
// pictures of 800 × 600 (a smooth picture with soft noise, and pure noise,
// which is coded raw). The streams are made once by the author tool's
// encoders. The goals are 300 MB/s for LZSS and 150 MB/s for SPB.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "resources/lzss.h"
#include "resources/resource_state.h"
#include "resources/spb.h"
#include "tools/pack/lzss_encoder.h"
#include "tools/pack/spb_encoder.h"

namespace tavrel::bench {
namespace {

// Builds repeatable inputs, encodes each one and times decoding it back. Generators with constant
// seeds make the text, pictures and noise; the registered functions keep these in static locals
// and pass them to one of two shared loops, one for each codec. Each loop encodes before timing
// starts, decodes into an output object that outlives the iterations, then compares the last
// result with the input and reports throughput and size ratio.
constexpr size_t kLzssBytes = size_t{4} << 20;

// Each line holds 10 to 39 two-byte characters, 0x82 followed by 0x9F to 0xF1, and ends in "@".
// About a third are followed by a bg command and a quarter by a dwave command, so the encoder
// meets recurring phrases.
std::vector<uint8_t> ScriptText() {
  std::mt19937 rng(1);
  std::string text;
  while (text.size() < kLzssBytes) {
    int chars = 10 + static_cast<int>(rng() % 30);
    for (int i = 0; i < chars; ++i) {
      text += static_cast<char>(0x82);
      text += static_cast<char>(0x9F + rng() % 0x53);
    }
    text += "@\n";
    if (rng() % 3 == 0) text += "bg \"cg\\bg" + std::to_string(rng() % 300) + ".bmp\",10,1000\n";
    if (rng() % 4 == 0) text += "dwave 0,\"voice\\v" + std::to_string(rng() % 50000) + ".wav\"\n";
  }
  // The loop ends at or past the target size, so this only trims the tail and never pads with zero
  // bytes.
  text.resize(kLzssBytes);
  return {text.begin(), text.end()};
}

// A picture with smooth gradients and soft noise, like a scanned
// background.
DibSection SmoothPicture(int32_t w, int32_t h) {
  std::mt19937 rng(2);
  DibSection d;
  d.Create(w, h, 24);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = d.Row(y) + x * 3;
      // The cast keeps the low eight bits: at x = 799, y = 599 the gradient is 199 + 74 = 273,
      // stored as 17 plus noise of 0 to 4.
      p[0] = static_cast<uint8_t>(x / 4 + y / 8 + rng() % 5);
      p[1] = static_cast<uint8_t>(128 + (x - y) / 6 + rng() % 5);
      p[2] = static_cast<uint8_t>(y / 3 + rng() % 5);
    }
  }
  return d;
}

DibSection NoisePicture(int32_t w, int32_t h) {
  std::mt19937 rng(3);
  DibSection d;
  d.Create(w, h, 24);
  for (uint8_t& b : d.bits) b = static_cast<uint8_t>(rng());
  return d;
}

void LzssDecodeBench(benchmark::State& state, const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> stream = pack::LzssEncode(data.data(), data.size());
  LzssWindow window;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // Clearing keeps the capacity, so memory gained in one iteration is there for the next.
    out.clear();
    LzssDecode(window, stream.data(), stream.size(), out);
    benchmark::DoNotOptimize(out.data());
  }
  if (out != data) state.SkipWithError("the decoded bytes differ");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
  // Encoded size over decoded size: below 1 the stream is smaller than its data.
  state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(data.size());
}

void BM_LzssDecodeScript(benchmark::State& state) {
  // The library may call this function several times while settling the iteration count; the
  // static builds the text only once.
  static const std::vector<uint8_t> data = ScriptText();
  LzssDecodeBench(state, data);
}
BENCHMARK(BM_LzssDecodeScript)->Unit(benchmark::kMillisecond);

void BM_LzssDecodeBitmap(benchmark::State& state) {
  static const std::vector<uint8_t> data = [] {
    std::string file = SmoothPicture(800, 600).EncodeBmp();
    return std::vector<uint8_t>(file.begin(), file.end());
  }();
  LzssDecodeBench(state, data);
}
BENCHMARK(BM_LzssDecodeBitmap)->Unit(benchmark::kMillisecond);

void BM_LzssDecodeNoise(benchmark::State& state) {
  static const std::vector<uint8_t> data = [] {
    std::mt19937 rng(4);
    std::vector<uint8_t> v(kLzssBytes);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
  }();
  LzssDecodeBench(state, data);
}
BENCHMARK(BM_LzssDecodeNoise)->Unit(benchmark::kMillisecond);

void SpbDecodeBench(benchmark::State& state, const DibSection& picture) {
  std::vector<uint8_t> stream;
  pack::SpbEncode(picture, &stream);
  DibSection out;
  for (auto _ : state) {
    SpbDecode(stream.data(), stream.size(), out);
    benchmark::DoNotOptimize(out.bits.data());
  }
  if (out.bits != picture.bits) state.SkipWithError("the decoded picture differs");
  // Starting from int64_t keeps the product in 64 bits; 800 × 600 gives 1,440,000 bytes.
  const int64_t pixelBytes = int64_t{3} * picture.width * picture.height;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * pixelBytes);
  state.counters["ratio"] = static_cast<double>(stream.size()) / static_cast<double>(pixelBytes);
}

void BM_SpbDecodeSmooth(benchmark::State& state) {
  static const DibSection picture = SmoothPicture(800, 600);
  SpbDecodeBench(state, picture);
}
BENCHMARK(BM_SpbDecodeSmooth)->Unit(benchmark::kMillisecond);

void BM_SpbDecodeNoise(benchmark::State& state) {
  static const DibSection picture = NoisePicture(800, 600);
  SpbDecodeBench(state, picture);
}
BENCHMARK(BM_SpbDecodeNoise)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrel::bench
