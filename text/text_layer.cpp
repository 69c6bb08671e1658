/*
 * Draws characters onto the screen surface and remembers them, so that the text window can be
 * rebuilt over a freshly drawn picture. RasterizeGlyph takes a coverage map from GlyphCoverage,
 * blends it with BlendGlyph and, when recording, stores the coverage and the colour already
 * weighted by it in two screen-sized layers. ComposeTextWindowOnto later draws the window's
 * background and then darkens and adds from those layers. Both paths depend on the layers matching
 * the screen's size: composing skips the text when they do not, while recording and clearing make
 * them anew.
 */
#include "text/text_layer.h"

#include <algorithm>
#include <cstring>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/box.h"
#include "graphics/draw_image.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/product_table.h"
#include "text/glyph_raster.h"
#include "text/text_state.h"

namespace tavrel {
namespace {

// Boxes here are inclusive: a 640 × 480 screen gives 0 … 639 and 0 … 479, which is why the loops
// over them run with <=.
Box ScreenBox(const Engine& e) { return Box{0, 0, int64_t{e.app.screenWidth} - 1, int64_t{e.app.screenHeight} - 1}; }

Box WindowBox(const TextState& t) { return Box{t.windowLeft, t.windowTop, t.windowRight, t.windowBottom}; }

// The share of channel s that stays visible under coverage a: all of it at 0, nothing at 255.
inline uint8_t Darken(uint8_t s, uint8_t a) { return Product(s, static_cast<uint8_t>(255 - a)); }

// Makes the text layers at the screen's size when they are not, empty.
bool EnsureLayers(Engine& e) {
  // Layers of the right size are kept with the text in them; only a missing layer or a changed
  // screen size leads to new, empty ones.
  if (TextLayersReady(e)) return true;
  const int32_t w = e.app.screenWidth, h = e.app.screenHeight;
  if (w <= 0 || h <= 0 || !e.graphics->textLayer.CreateSurface(w, h)) return false;
  // One byte per pixel with rows exactly w bytes apart, unlike the surface, whose rows are reached
  // through Row().
  e.text.coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  return true;
}

// The window's background over the area (inclusive, inside the screen) of
// the target picture.
void DrawBackground(Engine& e, const Box& area, DibImage& target) {
  const TextState& t = e.text;
  GraphicsState& g = *e.graphics;
  DibSection& scene = target.dib;
  // A colour of -1 selects the window picture; other values are used as a 0xRRGGBB filter.
  if (t.windowColor == -1) {
    DibImage& image = g.window;
    if (!image.HasBitmap()) return;
    // The picture may reach two pixels past the window's right and bottom edges, whereas the
    // colour filter below stops at them.
    const Box clip = Intersect(area, Box{t.windowLeft, t.windowTop, int64_t{t.windowRight} + 2,
                                         int64_t{t.windowBottom} + 2});
    if (clip.Empty()) return;
    const ScreenRect r{static_cast<int32_t>(clip.left), static_cast<int32_t>(clip.top),
                       static_cast<int32_t>(clip.right), static_cast<int32_t>(clip.bottom)};
    // The position passed is the window's own corner whatever the area is, so redrawing in parts
    // keeps the picture in place; r carries the clipped area.
    DrawImage(image, target, &r, t.windowLeft, t.windowTop, e.app.screenWidth, e.app.screenHeight);
    return;
  }
  const uint32_t c = static_cast<uint32_t>(t.windowColor) & 0xFFFFFF;
  // White would multiply each channel by one, so the pass is skipped.
  if (c == 0xFFFFFF) return;
  const Box box = Intersect(area, WindowBox(t));
  if (box.Empty()) return;
  FilterByColor(scene, box, c);
}

// The text of the layers over the area: the shade-distance shadow, then the
// text itself. The shadow is gathered per target pixel (each composed pixel
// darkened by the coverage dx, dy up-left of it), so that composing bands of
// an area apart gives what composing it whole gives.
void DrawLayerText(Engine& e, const Box& area, DibImage& target) {
  const TextState& t = e.text;
  // The coverage is indexed with the screen's width below, so layers of another size would be read
  // out of bounds.
  if (!TextLayersReady(e)) return;
  DibSection& scene = target.dib;
  const DibSection& layer = e.graphics->textLayer.dib;
  const int64_t w = e.app.screenWidth;
  const Box window = Intersect(WindowBox(t), ScreenBox(e));
  if (window.Empty()) return;
  if (t.shadow && t.shadeDistanceSet) {
    const int64_t dx = t.shadeDx, dy = t.shadeDy;
    // The window moved by the shade distance, cut to the area. Each target pixel then has its
    // source inside the window, hence inside the layers: with dx = 2 and a window starting at 10,
    // the first target column is 12 and reads coverage column 10.
    const Box targets = Intersect(area, Box{window.left + dx, window.top + dy, window.right + dx, window.bottom + dy});
    for (int64_t y = targets.top; y <= targets.bottom; ++y) {
      uint8_t* p = scene.Row(static_cast<int32_t>(y)) + targets.left * 3;
      const uint8_t* cov = t.coverage.data() + (y - dy) * w + (targets.left - dx);
      for (int64_t x = targets.left; x <= targets.right; ++x, p += 3, ++cov) {
        const uint8_t a = *cov;
        if (a == 0) continue;
        p[0] = Darken(p[0], a);
        p[1] = Darken(p[1], a);
        p[2] = Darken(p[2], a);
      }
    }
  }
  // Text recorded outside the window stays in the layers but is not composed.
  const Box box = Intersect(area, window);
  for (int64_t y = box.top; y <= box.bottom; ++y) {
    uint8_t* p = scene.Row(static_cast<int32_t>(y)) + box.left * 3;
    const uint8_t* l = layer.Row(static_cast<int32_t>(y)) + box.left * 3;
    const uint8_t* cov = t.coverage.data() + y * w + box.left;
    for (int64_t x = box.left; x <= box.right; ++x, p += 3, l += 3, ++cov) {
      const uint8_t a = *cov;
      if (a == 0) continue;
      // The layer's colour is already multiplied by the coverage, so it is only added. With a =
      // 128, a white glyph and a picture value of 200, about 100 remains and 128 is added, giving
      // about 228.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::min(255, Darken(p[k], a) + l[k]));
    }
  }
}

// Shows the area of the screen surface in the window at once.
void ShowScreenPart(Engine& e, const Box& area) {
  const DibSection& screen = e.graphics->screen.dib;
  const Box box = Intersect(area, Box{0, 0, int64_t{screen.width} - 1, int64_t{screen.height} - 1});
  if (box.Empty()) return;
  PresentScreenArea(e, ScreenRect{static_cast<int32_t>(box.left), static_cast<int32_t>(box.top),
                                  static_cast<int32_t>(box.right), static_cast<int32_t>(box.bottom)});
}

// The coverage of a ruby character: its own font at weight 700, drawn once
// at three times its size and filtered. Null when the cell cannot be drawn.
const uint8_t* RubyCoverage(Engine& e, const GlyphCell& cell, const char pair[2]) {
  constexpr int64_t kMaxWorkPixels = int64_t{16} << 20;
  const int64_t workW = int64_t{3} * cell.width, workH = int64_t{3} * cell.height;
  // The work area is three times the cell each way: a 26 × 26 cell needs 78 × 78 pixels. The limit
  // of 16,777,216 pixels admits square cells up to 1365.
  if (cell.width <= 0 || cell.height <= 0 || workW * workH > kMaxWorkPixels) return nullptr;
  TextState& t = e.text;
  // Cleared for each character, since the buffer is reused and would otherwise still hold the
  // previous one.
  t.rubyWork.assign(static_cast<size_t>(workW * workH), 0);
  t.rubyCoverage.resize(static_cast<size_t>(cell.width) * static_cast<size_t>(cell.height));
  GlyphCell heavy = cell;
  heavy.bold = true;
  const GlyphCanvas canvas{t.rubyWork.data(), static_cast<int32_t>(workW), static_cast<int32_t>(workH),
                           static_cast<int32_t>(workW)};
  // A zero byte ends the text, so a pair may hold no character, a single byte or a two-byte
  // character.
  const std::string_view text(pair, pair[0] == '\0' ? 0 : (pair[1] == '\0' ? 1 : 2));
  Glyphs(e).DrawText(TripleSizeFont(heavy), text, canvas, cell.vertical ? static_cast<int32_t>(workW) : 0, 0);
  FilterCoverage(t.rubyWork.data(), canvas.stride, cell.width, cell.height, t.rubyCoverage.data(), cell.width);
  return t.rubyCoverage.data();
}

}  // namespace

// The two text layers exist at the screen's size.
bool TextLayersReady(const Engine& e) {
  const DibSection& layer = e.graphics->textLayer.dib;
  const size_t pixels = static_cast<size_t>(e.app.screenWidth) * static_cast<size_t>(e.app.screenHeight);
  return layer.exists && layer.width == e.app.screenWidth && layer.height == e.app.screenHeight &&
         e.text.coverage.size() == pixels && pixels > 0;
}

void ClearTextLayers(Engine& e) {
  if (!EnsureLayers(e)) return;
  // Only the remembered text goes; pixels already on the screen surface stay until something is
  // drawn over them.
  std::fill(e.graphics->textLayer.dib.bits.begin(), e.graphics->textLayer.dib.bits.end(), 0);
  std::fill(e.text.coverage.begin(), e.text.coverage.end(), 0);
}

// Clips once by working out index ranges, then runs up to two passes. The distance shadow comes
// first so that it cannot darken the glyph's own pixels; the second pass blends the glyph, records
// it and casts the one-pixel or ruby shadow as it goes. Coverage rows are `width` bytes apart.
void BlendGlyph(DibSection& target, const GlyphTarget& where, const uint8_t* coverage, int32_t width, int32_t height,
                int64_t x, int64_t y, Rgb8 color, GlyphShadow shadow, int32_t dx, int32_t dy, TextLayers* layers) {
  const Box clip = Intersect(Box{where.left, where.top, where.right, where.bottom},
                             Box{0, 0, int64_t{target.width} - 1, int64_t{target.height} - 1});
  if (clip.Empty() || !target.exists || target.BitCount() != 24 || width <= 0 || height <= 0) return;
  // The cell's columns i0 … i1 − 1 and rows j0 … j1 − 1 that fall inside.
  auto columns = [&](int64_t offset, int64_t* i0, int64_t* i1) {
    *i0 = std::max<int64_t>(0, clip.left - x - offset);
    *i1 = std::min<int64_t>(width, clip.right - x - offset + 1);
  };
  // On 480 rows, a 26-row cell at y = 470 gets j1 = min(26, 479 - 470 + 1) = 10, and one at y = -5
  // starts at j0 = 5. A cell wholly outside gives an empty range, so the loops do not run.
  auto rows = [&](int64_t offset, int64_t* j0, int64_t* j1) {
    *j0 = std::max<int64_t>(0, clip.top - y - offset);
    *j1 = std::min<int64_t>(height, clip.bottom - y - offset + 1);
  };
  int64_t i0, i1, j0, j1;
  if (shadow == GlyphShadow::kDistance) {
    columns(dx, &i0, &i1);
    rows(dy, &j0, &j1);
    for (int64_t j = j0; j < j1; ++j) {
      const uint8_t* cov = coverage + j * width;
      uint8_t* row = target.Row(static_cast<int32_t>(y + j + dy));
      for (int64_t i = i0; i < i1; ++i) {
        const uint8_t a = cov[i];
        if (a == 0) continue;
        // The table holds 256 results per factor, so this points at the row for 255 - a, and
        // keep[v] is the darkened v.
        const uint8_t* keep = &kProductTable[size_t{255u - a} << 8];
        uint8_t* p = row + (x + dx + i) * 3;
        p[0] = keep[p[0]];
        p[1] = keep[p[1]];
        p[2] = keep[p[2]];
      }
    }
  }
  // Pixels are stored blue, green, red. The channels are clamped because the narrowing to a byte
  // would otherwise wrap.
  const uint8_t channel[3] = {static_cast<uint8_t>(std::clamp(color.b, 0, 255)),
                              static_cast<uint8_t>(std::clamp(color.g, 0, 255)),
                              static_cast<uint8_t>(std::clamp(color.r, 0, 255))};
  columns(0, &i0, &i1);
  rows(0, &j0, &j1);
  // The pixel right of the cell's last column inside takes a shadow too.
  const int64_t lastShadowed = clip.right - x - 1;
  for (int64_t j = j0; j < j1; ++j) {
    const int64_t py = y + j;
    const uint8_t* cov = coverage + j * width;
    uint8_t* row = target.Row(static_cast<int32_t>(py));
    uint8_t* c = nullptr;
    uint8_t* l = nullptr;
    if (layers != nullptr) {
      c = layers->coverage + static_cast<size_t>(py) * layers->width;
      l = layers->layer->Row(static_cast<int32_t>(py));
      // Zeros are copied too, so a new glyph replaces what was recorded in its cell; a blank
      // character erases it there.
      if (i1 > i0) std::memcpy(c + x + i0, cov + i0, static_cast<size_t>(i1 - i0));
    }
    for (int64_t i = i0; i < i1; ++i) {
      const uint8_t a = cov[i];
      if (a == 0) {
        // The colour is cleared along with the coverage, so nothing of an earlier glyph stays in
        // the layer.
        if (l != nullptr) std::memset(l + (x + i) * 3, 0, 3);
        continue;
      }
      const uint8_t* keep = &kProductTable[size_t{255u - a} << 8];
      const uint8_t* weight = &kProductTable[size_t{a} << 8];
      const uint8_t w[3] = {weight[channel[0]], weight[channel[1]], weight[channel[2]]};
      // Stored already weighted, which leaves DrawLayerText only the darkening and the addition.
      if (l != nullptr) std::memcpy(l + (x + i) * 3, w, 3);
      uint8_t* p = row + (x + i) * 3;
      if (a == 255) {
        std::memcpy(p, channel, 3);  // fully covered: the colour itself
      } else {
        for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::min(255, keep[p[k]] + w[k]));
      }
      // The shadow writes one pixel to the right. With clip.right = 639 and x = 630, column 9
      // lands on pixel 639 and must not cast one; column 8 is the last that may.
      if (i > lastShadowed) continue;
      // Going left to right matters: the neighbour is darkened before its own turn, so a glyph
      // pixel there is blended over the shadow and not dimmed by it.
      if (shadow == GlyphShadow::kOnePixel) {
        p[3] = keep[p[3]];
        p[4] = keep[p[4]];
        p[5] = keep[p[5]];
      } else if (shadow == GlyphShadow::kQuarter && a > 64) {
        p[3] = static_cast<uint8_t>(p[3] >> 2);
        p[4] = static_cast<uint8_t>(p[4] >> 2);
        p[5] = static_cast<uint8_t>(p[5] >> 2);
      }
    }
  }
}

// The order of the tests decides: a style without shadow gets none, and ruby keeps its own form
// even when a shade distance is set.
GlyphShadow ShadowFormOf(const Engine& e, const GlyphStyle& style) {
  if (!style.shadow) return GlyphShadow::kNone;
  if (style.ruby) return GlyphShadow::kQuarter;
  return e.text.shadeDistanceSet ? GlyphShadow::kDistance : GlyphShadow::kOnePixel;
}

const uint8_t* GlyphCoverage(Engine& e, const char pair[2], const GlyphStyle& style) {
  const GlyphCell cell{style.face, style.width, style.height, style.bold, style.vertical};
  // Ruby takes the enlarged, filtered path, which forces bold whatever the style says.
  if (style.ruby) return RubyCoverage(e, cell, pair);
  return Glyphs(e).CellCoverage(cell, pair);
}

// One table row is picked per channel, blue from the lowest byte to match the pixel order. With
// 0x999999 each factor is 153, so a channel of 200 becomes 120.
void FilterByColor(DibSection& target, const Box& box, uint32_t rgb) {
  const uint8_t* tb = &kProductTable[size_t{rgb & 0xFF} << 8];
  const uint8_t* tg = &kProductTable[size_t{rgb >> 8 & 0xFF} << 8];
  const uint8_t* tr = &kProductTable[size_t{rgb >> 16 & 0xFF} << 8];
  for (int64_t y = box.top; y <= box.bottom; ++y) {
    uint8_t* p = target.Row(static_cast<int32_t>(y)) + box.left * 3;
    for (int64_t x = box.left; x <= box.right; ++x, p += 3) {
      p[0] = tb[p[0]];
      p[1] = tg[p[1]];
      p[2] = tr[p[2]];
    }
  }
}

void ComposeTextWindow(Engine& e, const ScreenRect& rect) { ComposeTextWindowOnto(e, rect, e.graphics->scene); }

void ComposeTextWindowOnto(Engine& e, const ScreenRect& rect, DibImage& target) {
  const TextState& t = e.text;
  if (t.textMode == 0) return;
  const DibSection& scene = target.dib;
  if (!scene.exists || scene.BitCount() != 24) return;
  // Cut to both sizes: the layers cover the screen, the target picture may be smaller, and the
  // drawing steps below do no check against the target.
  const Box area = Intersect(Box{rect.left, rect.top, rect.right, rect.bottom},
                             Intersect(ScreenBox(e), Box{0, 0, int64_t{scene.width} - 1, int64_t{scene.height} - 1}));
  if (area.Empty()) return;
  DrawBackground(e, area, target);
  // The background has been drawn by now, so hiding the text leaves an empty window standing.
  if (t.textHidden || t.lookbackViewing) return;
  DrawLayerText(e, area, target);
}

// Ruby stays false here; face is a view of the state's font name, so a style must not be kept
// across a change of font.
GlyphStyle WindowGlyphStyle(const Engine& e) {
  const TextState& t = e.text;
  GlyphStyle s;
  s.face = t.fontFace;
  s.width = t.fontWidth;
  s.height = t.fontHeight;
  s.bold = t.bold;
  s.shadow = t.shadow;
  s.vertical = t.vertical;
  s.color = t.textColor;
  return s;
}

void RasterizeGlyph(Engine& e, const char pair[2], int32_t x, int32_t y, const GlyphStyle& style, bool record,
                    bool showNow) {
  DibSection& screen = e.graphics->screen.dib;
  if (!screen.exists || screen.BitCount() != 24) return;
  const uint8_t* coverage = GlyphCoverage(e, pair, style);
  if (coverage == nullptr) return;
  TextLayers layers;
  // If the layers cannot be made, the glyph is still drawn but not recorded. The pointers are
  // taken after this call because it may reallocate the coverage.
  if (record && EnsureLayers(e)) {
    layers.layer = &e.graphics->textLayer.dib;
    layers.coverage = e.text.coverage.data();
    layers.width = static_cast<size_t>(e.app.screenWidth);
  }
  const Box clip = Intersect(ScreenBox(e), Box{0, 0, int64_t{screen.width} - 1, int64_t{screen.height} - 1});
  const GlyphTarget where{clip.left, clip.top, clip.right, clip.bottom};
  const GlyphShadow shadow = ShadowFormOf(e, style);
  const int32_t dx = e.text.shadeDx, dy = e.text.shadeDy;
  BlendGlyph(screen, where, coverage, style.width, style.height, x, y, style.color, shadow, dx, dy,
             layers.layer != nullptr ? &layers : nullptr);
  if (!showNow) return;
  Box cell{x, y, int64_t{x} + style.width - 1, int64_t{y} + style.height - 1};
  if (shadow == GlyphShadow::kDistance) {
    // The smallest box holding both the cell and its shifted shadow: columns 100 … 125 become 100
    // … 127 with dx = 2, and 98 … 125 with dx = -2.
    cell = Box{std::min(cell.left, cell.left + dx), std::min(cell.top, cell.top + dy),
               std::max(cell.right, cell.right + dx), std::max(cell.bottom, cell.bottom + dy)};
  }
  ShowScreenPart(e, cell);
}

// Vertical writing swaps the roles: rows run from right to left and columns downwards. With textX
// 21, pitchX 26 and 23 columns, vertical row 0 stands at x = 21 + 26 · 22 = 593; horizontally,
// column 2 stands at 21 + 52 = 73.
void TextCellPixel(const TextState& t, int64_t column, int64_t row, int64_t* x, int64_t* y) {
  if (t.vertical) {
    *x = int64_t{t.textX} + int64_t{t.pitchX} * (int64_t{t.columns} - row - 1);
    *y = int64_t{t.textY} + int64_t{t.pitchY} * column;
  } else {
    *x = int64_t{t.textX} + int64_t{t.pitchX} * column;
    *y = int64_t{t.textY} + int64_t{t.pitchY} * row;
  }
}

// Keeps the low 32 bits of the wide result, so 4294967396 comes out as 100. The detour through
// unsigned types makes the wrap explicit.
void TextCellPosition(const Engine& e, int32_t column, int32_t row, int32_t* x, int32_t* y) {
  int64_t px, py;
  TextCellPixel(e.text, column, row, &px, &py);
  // Out-of-range positions wrap in 32 bits, so that scripts that place
  // choices and buttons by wrapped positions find them in the same cells.
  *x = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(px)));
  *y = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(py)));
}

}  // namespace tavrel
