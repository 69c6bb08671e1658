// Glyph drawing: one character cell at the text window's default size
// (26 × 26, bold) drawn at triple size and filtered, the same cell taken from
// the coverage cache, and a whole text sprite of twenty characters in two
// colours.
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/image_loader.h"
#include "platform/fonts/font_library.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "text/glyph_raster.h"
#include "text/text_defaults.h"

namespace tavrel::bench {
namespace {

// Hiragana あ … ん: Shift-JIS 0x82 0x9F … 0x82 0xF1.
std::vector<std::string> Hiragana() {
  std::vector<std::string> out;
  for (int trail = 0x9F; trail <= 0xF1; ++trail) out.push_back(std::string{'\x82', static_cast<char>(trail)});
  return out;
}

void BM_GlyphDrawnAndFiltered(benchmark::State& state) {
  GlyphRaster raster;
  const std::string face = DefaultFontFaceName();
  const GlyphCell cell{face, 26, 26, true, false};
  const FontRequest font = TripleSizeFont(cell);
  std::vector<uint8_t> work(78 * 78), coverage(26 * 26);
  const GlyphCanvas canvas{work.data(), 78, 78, 78};
  const std::vector<std::string> chars = Hiragana();
  size_t i = 0;
  for (auto _ : state) {
    std::fill(work.begin(), work.end(), 0);
    const std::string& c = chars[i++ % chars.size()];
    raster.DrawText(font, c, canvas, 0, 0);
    raster.DrawText(font, c, canvas, 1, 0);
    FilterCoverage(work.data(), 78, 26, 26, coverage.data(), 26);
    benchmark::DoNotOptimize(coverage.data());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlyphDrawnAndFiltered);

void BM_GlyphFromCache(benchmark::State& state) {
  GlyphRaster raster;
  const std::string face = DefaultFontFaceName();
  const GlyphCell cell{face, 26, 26, true, false};
  const std::vector<std::string> chars = Hiragana();
  for (const std::string& c : chars) raster.CellCoverage(cell, c.c_str());
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(raster.CellCoverage(cell, chars[i++ % chars.size()].c_str()));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlyphFromCache);

void BM_TextSprite(benchmark::State& state) {
  Engine e(EngineOptions{}, MakeHeadlessPlatform(true));
  e.text.fontFace = DefaultFontFaceName();
  const std::string tag = Utf8ToSjis(":s/26,26,0;#ffffff#ffff00吾輩は猫である。名前はまだ無い。どこで生れたかとんと");
  for (auto _ : state) {
    DibImage image;
    LoadImageTag(e, image, tag);
    benchmark::DoNotOptimize(image.dib.bits.data());
  }
}
BENCHMARK(BM_TextSprite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrel::bench
