#include "graphics/drawing.h"

#include <algorithm>
#include <cstdio>

#include "core/dib_image.h"
#include "core/engine.h"
#include "core/numbers.h"
#include "graphics/box.h"
#include "graphics/graphics_state.h"
#include "graphics/product_table.h"
#include "platform/fonts/font_library.h"
#include "text/glyph_raster.h"
#include "text/text_defaults.h"

namespace tavrel {
namespace {

// A rectangle with right and bottom exclusive, in 64 bits so that no
// position or size a script gives can overflow.
struct Span {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

Span Intersect(const Span& a, const Span& b) {
  return Span{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// The composed area (inclusive) as a span, cut to the picture.
Span AreaOn(const DibImage& picture, const ScreenRect& area) {
  return Intersect(Span{area.left, area.top, int64_t{area.right} + 1, int64_t{area.bottom} + 1},
                   Span{0, 0, picture.dib.width, picture.dib.height});
}

// Filled width of a bar: value × width / maximum; 0 for a maximum of 0.
int64_t FilledWidth(const Bar& bar) {
  if (bar.maximum == 0) return 0;
  return int64_t{bar.value} * bar.width / bar.maximum;
}

// What the filters make of one pixel: for each channel, a table from the
// sum b + g + r (0 … 765) to the output byte, built for the current mode.
struct MonochromeTables {
  uint8_t blue[766], green[766], red[766];
};

void BuildMonochromeTables(const DrawingState& d, MonochromeTables& t) {
  const bool before = d.negative == 1, after = d.negative == 2;
  for (int sum = 0; sum <= 765; ++sum) {
    // Inverting every byte first turns the sum s into 765 − s.
    const uint8_t grey = static_cast<uint8_t>((before ? 765 - sum : sum) / 3);
    uint8_t b = Product(static_cast<uint8_t>(d.monoBlue), grey);
    uint8_t g = Product(static_cast<uint8_t>(d.monoGreen), grey);
    uint8_t r = Product(static_cast<uint8_t>(d.monoRed), grey);
    if (after) {
      b = static_cast<uint8_t>(255 - b);
      g = static_cast<uint8_t>(255 - g);
      r = static_cast<uint8_t>(255 - r);
    }
    t.blue[sum] = b;
    t.green[sum] = g;
    t.red[sum] = r;
  }
}

void InvertBytes(uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(~p[i]);
}

void MonochromePixels(uint8_t* p, size_t pixels, const MonochromeTables& t) {
  for (size_t i = 0; i < pixels; ++i, p += 3) {
    const unsigned sum = unsigned{p[0]} + p[1] + p[2];
    p[0] = t.blue[sum];
    p[1] = t.green[sum];
    p[2] = t.red[sum];
  }
}

// The coverage of a number display's "%3d" text: drawn white on black at
// three times the size (font height 3 × H, width 3 × W, weight 400, the
// default face) and reduced with the 3 × 3 filter. Null when the size
// cannot be drawn.
const uint8_t* NumberCoverageOf(Engine& e, int slot, const NumberDisplay& n) {
  NumberCoverage& cache = e.drawing.numberCoverage[static_cast<size_t>(slot)];
  if (cache.valid && cache.value == n.value && cache.charWidth == n.charWidth && cache.charHeight == n.charHeight) {
    return cache.coverage.data();
  }
  constexpr int64_t kMaxWorkPixels = int64_t{16} << 20;
  const int64_t workW = int64_t{9} * n.charWidth, workH = int64_t{3} * n.charHeight;
  if (n.charWidth <= 0 || n.charHeight <= 0 || workW * workH > kMaxWorkPixels) return nullptr;

  std::vector<uint8_t>& work = e.drawing.numberWork;
  work.assign(static_cast<size_t>(workW * workH), 0);
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%3d", n.value);
  FontRequest font;
  font.face = DefaultFontFaceName();
  font.height = static_cast<int32_t>(workH);
  font.width = 3 * n.charWidth;
  font.weight = 400;
  GlyphCanvas canvas{work.data(), static_cast<int32_t>(workW), static_cast<int32_t>(workH),
                     static_cast<int32_t>(workW)};
  Glyphs(e).DrawText(font, std::string_view(text, static_cast<size_t>(length)), canvas, 0, 0);

  const int32_t w = 3 * n.charWidth, h = n.charHeight;
  cache.coverage.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  FilterCoverage(work.data(), canvas.stride, w, h, cache.coverage.data(), w);
  cache.valid = true;
  cache.value = n.value;
  cache.charWidth = n.charWidth;
  cache.charHeight = n.charHeight;
  return cache.coverage.data();
}

// Each pixel of the span takes min(255, T[d][255 − c] + T[colour][c]) per
// channel, c the coverage at its place in the number's area at (x, y).
void BlendNumber(DibImage& scene, const Span& span, int64_t x, int64_t y, const uint8_t* coverage, int32_t stride,
                 uint32_t rgb) {
  const uint8_t color[3] = {static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>(rgb >> 8 & 0xFF),
                            static_cast<uint8_t>(rgb >> 16 & 0xFF)};
  for (int64_t py = span.top; py < span.bottom; ++py) {
    const uint8_t* c = coverage + (py - y) * stride + (span.left - x);
    uint8_t* p = scene.dib.Row(static_cast<int32_t>(py)) + span.left * 3;
    for (int64_t px = span.left; px < span.right; ++px, ++c, p += 3) {
      for (int k = 0; k < 3; ++k) {
        const unsigned v = unsigned{Product(p[k], static_cast<uint8_t>(255 - *c))} + Product(color[k], *c);
        p[k] = static_cast<uint8_t>(std::min(255u, v));
      }
    }
  }
}

}  // namespace

ScreenRect BarArea(const Bar& bar) {
  const int64_t reach = std::max<int64_t>(bar.width, FilledWidth(bar));
  const int64_t x2 = int64_t{bar.x} + reach, y2 = int64_t{bar.y} + bar.height;
  return ScreenRect{Clamp32(std::min<int64_t>(bar.x, x2)), Clamp32(std::min<int64_t>(bar.y, y2)),
                    Clamp32(std::max<int64_t>(bar.x, x2)), Clamp32(std::max<int64_t>(bar.y, y2))};
}

ScreenRect NumberArea(const NumberDisplay& number) {
  const int64_t x2 = int64_t{number.x} + int64_t{3} * number.charWidth, y2 = int64_t{number.y} + number.charHeight;
  return ScreenRect{Clamp32(std::min<int64_t>(number.x, x2)), Clamp32(std::min<int64_t>(number.y, y2)),
                    Clamp32(std::max<int64_t>(number.x, x2)), Clamp32(std::max<int64_t>(number.y, y2))};
}

void ApplyColorFilters(Engine& e, const ScreenRect& area) {
  const DrawingState& d = e.drawing;
  const bool invert = d.negative == 1 || d.negative == 2;
  if (!invert && !d.monochrome) return;
  DibImage& scene = e.graphics->scene;
  if (!scene.HasBitmap() || scene.dib.BitCount() != 24) return;
  const Span span = AreaOn(scene, area);
  if (span.Empty()) return;
  DibSection& dib = scene.dib;

  MonochromeTables tables;
  if (d.monochrome) BuildMonochromeTables(d, tables);
  const bool wholeScreen = span.left == 0 && span.top == 0 && span.right == dib.width && span.bottom == dib.height;
  const bool packedRows = dib.Stride() == static_cast<uint32_t>(dib.width) * 3;
  if (wholeScreen && (!d.monochrome || packedRows)) {
    // Every byte of the memory at once. Inverting the row padding as well
    // changes nothing anyone sees.
    if (d.monochrome) {
      MonochromePixels(dib.bits.data(), dib.bits.size() / 3, tables);
    } else {
      InvertBytes(dib.bits.data(), dib.bits.size());
    }
    return;
  }
  const size_t pixels = static_cast<size_t>(span.right - span.left);
  for (int64_t y = span.top; y < span.bottom; ++y) {
    uint8_t* p = dib.Row(static_cast<int32_t>(y)) + span.left * 3;
    if (d.monochrome) {
      MonochromePixels(p, pixels, tables);
    } else {
      InvertBytes(p, pixels * 3);
    }
  }
}

void DrawBarsAndNumbers(Engine& e, const ScreenRect& area) {
  DibImage& scene = e.graphics->scene;
  if (!scene.HasBitmap() || scene.dib.BitCount() != 24) return;
  const Span clip = AreaOn(scene, area);
  if (clip.Empty()) return;
  DrawingState& d = e.drawing;

  for (const Bar& bar : d.bars) {
    if (bar.x == -1) continue;
    const int64_t filled = FilledWidth(bar);
    if (filled <= 0) continue;
    const Span fill = Intersect(Span{bar.x, bar.y, bar.x + filled, int64_t{bar.y} + bar.height}, clip);
    if (fill.Empty()) continue;
    const uint32_t bgr = (bar.color & 0xFF) << 16 | (bar.color & 0xFF00) | (bar.color >> 16 & 0xFF);
    scene.FillRect(static_cast<int32_t>(fill.left), static_cast<int32_t>(fill.top), static_cast<int32_t>(fill.right),
                   static_cast<int32_t>(fill.bottom), bgr);
  }

  for (int slot = 0; slot < kNumberSlots; ++slot) {
    const NumberDisplay& n = d.numbers[static_cast<size_t>(slot)];
    if (n.x == -1 || n.charWidth <= 0 || n.charHeight <= 0) continue;
    const Span span = Intersect(Span{n.x, n.y, n.x + int64_t{3} * n.charWidth, int64_t{n.y} + n.charHeight}, clip);
    if (span.Empty()) continue;
    const uint8_t* coverage = NumberCoverageOf(e, slot, n);
    if (coverage == nullptr) continue;
    BlendNumber(scene, span, n.x, n.y, coverage, 3 * n.charWidth, n.color);
  }
}

}  // namespace tavrel
