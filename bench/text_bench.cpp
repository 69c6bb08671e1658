// The text window: a whole page of 23 × 16 characters drawn at speed 0 (every
// glyph from the cache, recorded in the text layers, nothing shown until the
// page is done), and the window recomposed from those layers over a colour
// filter.
#include <benchmark/benchmark.h>
#include <string>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "text/text_defaults.h"
#include "text/text_layer.h"
#include "text/text_window.h"

namespace tavrel::bench {
namespace {

// An engine with 640 × 480 surfaces and the default text window shown.
struct PageEngine {
  PageEngine() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    std::string error;
    e.video().CreateMainWindow(640, 480, &error);
    GraphicsState& g = *e.graphics;
    for (DibImage* surface : {&g.screen, &g.shown, &g.scene, &g.background, &g.work}) surface->CreateSurface(640, 480);
    ResetScene(e.scene, 640, 480);
    ResetEffects(e.effects);
    e.text.fontFace = e.text.setFontFace = DefaultFontFaceName();
    ResetTextWindowForGame(e);
    ShowTextWindow(e);
    text = Utf8ToSjis("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で");
  }

  // One page: every cell of the default window, characters taken in turn.
  void DrawPage() {
    const GlyphStyle style = WindowGlyphStyle(e);
    size_t i = 0;
    for (int32_t row = 0; row < e.text.rows; ++row) {
      for (int32_t column = 0; column < e.text.columns; ++column) {
        int32_t x = 0, y = 0;
        TextCellPosition(e, column, row, &x, &y);
        RasterizeGlyph(e, text.data() + i, x, y, style, true, false);
        i = (i + 2) % text.size();
      }
    }
  }

  Engine e;
  std::string text;
};

void BM_TextPageAtSpeedZero(benchmark::State& state) {
  PageEngine p;
  p.DrawPage();  // fills the glyph cache
  for (auto _ : state) {
    p.DrawPage();
    benchmark::DoNotOptimize(p.e.graphics->screen.dib.bits.data());
  }
  state.SetItemsProcessed(state.iterations() * p.e.text.rows * p.e.text.columns);
}
BENCHMARK(BM_TextPageAtSpeedZero)->Unit(benchmark::kMicrosecond);

void BM_TextWindowRecomposed(benchmark::State& state) {
  PageEngine p;
  p.DrawPage();
  const ScreenRect window{0, 0, 639, 479};
  for (auto _ : state) {
    RefreshScene(p.e, window);
    benchmark::DoNotOptimize(p.e.graphics->scene.dib.bits.data());
  }
}
BENCHMARK(BM_TextWindowRecomposed)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavrel::bench
