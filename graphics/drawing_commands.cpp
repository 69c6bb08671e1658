// The commands that paint directly: the draw family, which composes a free
// picture on the screen surface and shows it in one step without the
// compositor; the colour filters, bars and number displays the compositor
// draws; the shadow distance of glyphs; and screenshots.
#include <algorithm>
#include <cstdlib>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/animation_list.h"
#include "graphics/bmp_file.h"
#include "graphics/compositor.h"
#include "graphics/draw_image.h"
#include "graphics/drawing.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "interp/readers.h"
#include "text/text_layer.h"

namespace tavrel {
namespace {

int32_t ClampByte(int32_t v) { return std::clamp(v, 0, 255); }

int32_t ScreenWidth(const Engine& e) { return e.app.screenWidth; }
int32_t ScreenHeight(const Engine& e) { return e.app.screenHeight; }

// A `#rrggbb` colour written directly in the script (not an expression):
// 0xRRGGBB.
int32_t ReadDirectColor(Engine& e) {
  SkipBlanks(e);
  const char* at = e.script.data() + e.pos;
  if (*at != '#') {
    ShowErrorF(e, "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  }
  const int32_t rgb = ReadColor(e, at + 1);
  e.pos += 7;
  return rgb;
}

// The sprite of drawsp and drawsp2 with its cell (limited to its cells) and
// alpha (limited to 0 … 255) set; they stay set.
DibImage& PrepareSprite(Engine& e, int32_t n, int32_t cell, int32_t alpha) {
  DibImage& sprite = e.graphics->sprites[static_cast<size_t>(n)];
  sprite.cell = std::clamp(cell, 0, std::max(sprite.cells - 1, 0));
  sprite.alpha = ClampByte(alpha);
  WatchSpriteAnimation(e, n);
  return sprite;
}

// Scaled and rotated drawing onto the screen surface. A scale of 0 leaves
// nothing to draw (and would divide by zero).
void DrawRotatedOnScreen(Engine& e, DibImage& source, int32_t cx, int32_t cy, int32_t xs, int32_t ys,
                         int32_t angle) {
  if (xs == 0 || ys == 0) return;
  DrawImageRotated(source, e.graphics->screen, cx, cy, xs, ys, angle);
}

// One source pixel as blue, green, red, whatever the source's depth.
inline void SourcePixel(const DibSection& s, int32_t x, int32_t y, uint8_t out[3]) {
  if (s.BitCount() == 24) {
    const uint8_t* p = s.Row(y) + static_cast<size_t>(x) * 3;
    out[0] = p[0];
    out[1] = p[1];
    out[2] = p[2];
    return;
  }
  const uint32_t rgb = s.PixelRgb(x, y);
  out[0] = static_cast<uint8_t>(rgb & 0xFF);
  out[1] = static_cast<uint8_t>(rgb >> 8 & 0xFF);
  out[2] = static_cast<uint8_t>(rgb >> 16 & 0xFF);
}

// The pixels of one axis of a stretch: destination pixel i (0 … |dn| − 1,
// counted from d in the direction of dn's sign) takes source pixel
// i × |sn| / |dn| (counted from s likewise). Only the destination pixels
// inside 0 … limit − 1 are visited.
struct StretchAxis {
  int64_t d, dn, s, sn;
  int64_t First(int64_t limit) const { return std::max<int64_t>(0, dn > 0 ? -d : d - limit); }
  int64_t End(int64_t limit) const { return std::min<int64_t>(std::llabs(dn), dn > 0 ? limit - d : d); }
  int64_t Dest(int64_t i) const { return dn > 0 ? d + i : d - 1 - i; }
  int64_t Source(int64_t i) const {
    const int64_t offset = i * std::llabs(sn) / std::llabs(dn);
    return sn > 0 ? s + offset : s - 1 - offset;
  }
};

// Stretches (sx, sy, sw, sh) of the source onto (dx, dy, dw, dh) of the
// destination, nearest pixel; negative sizes mirror. Source pixels outside
// the source leave the destination as it is.
void StretchBlt(DibImage& destination, const DibSection& source, const StretchAxis& ax, const StretchAxis& ay) {
  if (!destination.HasBitmap() || destination.dib.BitCount() != 24 || !source.exists) return;
  if (ax.dn == 0 || ay.dn == 0 || ax.sn == 0 || ay.sn == 0) return;
  DibSection& d = destination.dib;
  for (int64_t j = ay.First(d.height), jEnd = ay.End(d.height); j < jEnd; ++j) {
    const int64_t sy = ay.Source(j);
    if (sy < 0 || sy >= source.height) continue;
    uint8_t* row = d.Row(static_cast<int32_t>(ay.Dest(j)));
    for (int64_t i = ax.First(d.width), iEnd = ax.End(d.width); i < iEnd; ++i) {
      const int64_t sx = ax.Source(i);
      if (sx < 0 || sx >= source.width) continue;
      SourcePixel(source, static_cast<int32_t>(sx), static_cast<int32_t>(sy), row + ax.Dest(i) * 3);
    }
  }
}

int32_t ReadBarSlot(Engine& e) {
  const int32_t n = ReadExpression(e);
  if (n < 0 || n >= kBarSlots) ShowErrorF(e, "エラー", "bar命令の番号%dは範囲外です（0～99）。", n);
  return n;
}

int32_t ReadNumberSlot(Engine& e) {
  const int32_t n = ReadExpression(e);
  if (n < 0 || n >= kNumberSlots) ShowErrorF(e, "エラー", "prnum命令の番号%dは範囲外です（0～99）。", n);
  return n;
}

void MarkDirty(Engine& e, const ScreenRect& r) { AddDirty(e, r.left, r.top, r.right, r.bottom); }

void SaveScreenshot(Engine& e, bool release) {
  StrBuf file;
  ReadString(e, file);
  DibImage& shot = e.graphics->screenshot;
  if (shot.HasBitmap()) {
    SaveBmpFile(shot.dib, e.folders.game.PathForWrite(file.view()));
    e.folders.game.ForgetListings();
  }
  if (release) shot.Release();
}

}  // namespace

void CopyPicture(DibImage& destination, int32_t x, int32_t y, const DibSection& source) {
  if (!destination.HasBitmap() || destination.dib.BitCount() != 24 || !source.exists) return;
  DibSection& d = destination.dib;
  const int64_t x0 = std::max<int64_t>(0, x), x1 = std::min<int64_t>(d.width, int64_t{x} + source.width);
  const int64_t y0 = std::max<int64_t>(0, y), y1 = std::min<int64_t>(d.height, int64_t{y} + source.height);
  for (int64_t py = y0; py < y1; ++py) {
    uint8_t* row = d.Row(static_cast<int32_t>(py));
    for (int64_t px = x0; px < x1; ++px) {
      SourcePixel(source, static_cast<int32_t>(px - x), static_cast<int32_t>(py - y), row + px * 3);
    }
  }
}

bool ScaleAreaAveraged(const DibSection& source, int32_t w, int32_t h, DibImage& out) {
  out.Release();
  if (!source.exists || source.width <= 0 || source.height <= 0) return false;
  if (!out.CreateSurface(w, h)) return false;
  const int64_t sw = source.width, sh = source.height;
  // Measured in units in which a source pixel is w (or h) long and an output
  // pixel sw (or sh): output pixel i covers [i·sw, (i+1)·sw), source pixel j
  // covers [j·w, (j+1)·w). Each output pixel is the average of the source
  // pixels under it, weighted by the overlap, rounded to the nearest value.
  struct Tap {
    int32_t first = 0, count = 0;  // source pixels
    size_t weights = 0;            // where their weights start
  };
  auto taps = [](int64_t outSize, int64_t srcSize, std::vector<Tap>& list, std::vector<uint32_t>& weights) {
    list.resize(static_cast<size_t>(outSize));
    for (int64_t i = 0; i < outSize; ++i) {
      const int64_t from = i * srcSize, to = (i + 1) * srcSize;
      const int64_t j0 = from / outSize, j1 = (to - 1) / outSize;
      Tap& t = list[static_cast<size_t>(i)];
      t.first = static_cast<int32_t>(j0);
      t.count = static_cast<int32_t>(j1 - j0 + 1);
      t.weights = weights.size();
      for (int64_t j = j0; j <= j1; ++j) {
        weights.push_back(static_cast<uint32_t>(std::min(to, (j + 1) * outSize) - std::max(from, j * outSize)));
      }
    }
  };
  std::vector<Tap> columns, rows;
  std::vector<uint32_t> columnWeights, rowWeights;
  taps(w, sw, columns, columnWeights);
  taps(h, sh, rows, rowWeights);

  // Each output row: the source rows under it summed with their weights,
  // then the columns.
  const uint64_t total = static_cast<uint64_t>(sw) * static_cast<uint64_t>(sh);
  std::vector<uint64_t> sums(static_cast<size_t>(sw) * 3);
  for (int32_t y = 0; y < h; ++y) {
    std::fill(sums.begin(), sums.end(), 0);
    const Tap& ty = rows[static_cast<size_t>(y)];
    for (int32_t k = 0; k < ty.count; ++k) {
      const uint64_t wy = rowWeights[ty.weights + static_cast<size_t>(k)];
      const int32_t sy = ty.first + k;
      for (int32_t sx = 0; sx < source.width; ++sx) {
        uint8_t p[3];
        SourcePixel(source, sx, sy, p);
        for (int c = 0; c < 3; ++c) sums[static_cast<size_t>(sx) * 3 + c] += wy * p[c];
      }
    }
    uint8_t* row = out.dib.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      const Tap& tx = columns[static_cast<size_t>(x)];
      uint64_t acc[3] = {0, 0, 0};
      for (int32_t k = 0; k < tx.count; ++k) {
        const uint64_t wx = columnWeights[tx.weights + static_cast<size_t>(k)];
        const size_t at = static_cast<size_t>(tx.first + k) * 3;
        for (int c = 0; c < 3; ++c) acc[c] += wx * sums[at + static_cast<size_t>(c)];
      }
      for (int c = 0; c < 3; ++c) row[static_cast<size_t>(x) * 3 + c] = static_cast<uint8_t>((acc[c] + total / 2) / total);
    }
  }
  return true;
}

// drawclear: the screen surface black.
void Cmd_drawclear(Engine& e) { e.graphics->screen.FillRect(0, 0, ScreenWidth(e), ScreenHeight(e), 0); }

// drawfill r, g, b: the screen surface in that colour (each value taken as
// a byte, as a platform colour value is built).
void Cmd_drawfill(Engine& e) {
  const int32_t r = ReadExpression(e);
  const int32_t g = ReadNextNumber(e);
  const int32_t b = ReadNextNumber(e);
  const uint32_t bgr = static_cast<uint32_t>(b & 0xFF) << 16 | static_cast<uint32_t>(g & 0xFF) << 8 |
                       static_cast<uint32_t>(r & 0xFF);
  e.graphics->screen.FillRect(0, 0, ScreenWidth(e), ScreenHeight(e), bgr);
}

// drawbg: the background copied onto the screen surface at (0, 0).
void Cmd_drawbg(Engine& e) { CopyPicture(e.graphics->screen, 0, 0, e.graphics->background.dib); }

// drawbg2 cx, cy, xs, ys, angle: the background, as one opaque cell at full
// alpha, scaled and rotated about (cx, cy).
void Cmd_drawbg2(Engine& e) {
  const int32_t cx = ReadExpression(e);
  const int32_t cy = ReadNextNumber(e);
  const int32_t xs = ReadNextNumber(e);
  const int32_t ys = ReadNextNumber(e);
  const int32_t angle = ReadNextNumber(e);
  DibImage& bg = e.graphics->background;
  bg.transMode = kTransCopy;
  bg.cells = 1;
  bg.cell = 0;
  bg.alpha = 255;
  DrawRotatedOnScreen(e, bg, cx, cy, xs, ys, angle);
}

// drawsp n, cell, alpha, x, y: sprite n's picture at (x, y).
void Cmd_drawsp(Engine& e) {
  const int32_t n = CheckSpriteNumber(e, ReadExpression(e));
  const int32_t cell = ReadNextNumber(e);
  const int32_t alpha = ReadNextNumber(e);
  const int32_t x = ReadNextNumber(e);
  const int32_t y = ReadNextNumber(e);
  DibImage& sprite = PrepareSprite(e, n, cell, alpha);
  DrawImage(sprite, e.graphics->screen, nullptr, x, y, ScreenWidth(e), ScreenHeight(e));
}

// drawsp2 n, cell, alpha, cx, cy, xs, ys, angle: sprite n's picture scaled
// and rotated about (cx, cy).
void Cmd_drawsp2(Engine& e) {
  const int32_t n = CheckSpriteNumber(e, ReadExpression(e));
  const int32_t cell = ReadNextNumber(e);
  const int32_t alpha = ReadNextNumber(e);
  const int32_t cx = ReadNextNumber(e);
  const int32_t cy = ReadNextNumber(e);
  const int32_t xs = ReadNextNumber(e);
  const int32_t ys = ReadNextNumber(e);
  const int32_t angle = ReadNextNumber(e);
  DibImage& sprite = PrepareSprite(e, n, cell, alpha);
  DrawRotatedOnScreen(e, sprite, cx, cy, xs, ys, angle);
}

// drawtext: the text window composed onto the screen surface (the drawing
// buffer), shown with the next draw.
void Cmd_drawtext(Engine& e) {
  ComposeTextWindowOnto(e, ScreenRect{0, 0, ScreenWidth(e) - 1, ScreenHeight(e) - 1}, e.graphics->screen);
}

// draw: the window shows the screen surface now.
void Cmd_draw(Engine& e) { PresentScreen(e); }

// ofscpy: what the window shows copied into the screen surface.
void Cmd_ofscpy(Engine& e) {
  e.graphics->screen.BltFrom(0, 0, ScreenWidth(e), ScreenHeight(e), e.graphics->shown, 0, 0);
}

// blt dx, dy, dw, dh, sx, sy [, sw, sh]: a rectangle of the button picture
// stretched straight onto the window; sw, sh default to dw, dh.
void Cmd_blt(Engine& e) {
  const int32_t dx = ReadExpression(e);
  const int32_t dy = ReadNextNumber(e);
  const int32_t dw = ReadNextNumber(e);
  const int32_t dh = ReadNextNumber(e);
  const int32_t sx = ReadNextNumber(e);
  const int32_t sy = ReadNextNumber(e);
  int32_t sw = dw, sh = dh;
  if (SkipBlanks(e) == ',') {
    sw = ReadNextNumber(e);
    sh = ReadNextNumber(e);
  }
  StretchBlt(e.graphics->shown, e.graphics->button.dib, StretchAxis{dx, dw, sx, sw}, StretchAxis{dy, dh, sy, sh});
  PresentShown(e);
}

// repaint: the whole scene recomposed and shown at once.
void Cmd_repaint(Engine& e) {
  RefreshScene(e);
  RunEffect(e, EffectSpec{1, 0, ""}, nullptr);
}

// nega n: negative mode 0 (off), 1 (before monochrome) or 2 (after).
void Cmd_nega(Engine& e) {
  e.drawing.negative = ReadExpression(e);
  MarkWholeScreenDirty(e);
}

// monocro off | #rrggbb: monochrome off, or on in that colour; either is
// written directly in the script.
void Cmd_monocro(Engine& e) {
  DrawingState& d = e.drawing;
  if (SkipBlanks(e) == '#') {
    const int32_t rgb = ReadDirectColor(e);
    d.monochrome = true;
    d.monoRed = rgb >> 16 & 0xFF;
    d.monoGreen = rgb >> 8 & 0xFF;
    d.monoBlue = rgb & 0xFF;
  } else {
    Token word;
    ReadToken(e, word);
    if (word.view() != "off") {
      ShowErrorF(e, "構文エラー",
                 "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。");
    }
    d.monochrome = false;
  }
  MarkWholeScreenDirty(e);
}

// bar n, value, x, y, width, height, maximum, #rrggbb: gauge bar n.
void Cmd_bar(Engine& e) {
  const int32_t n = ReadBarSlot(e);
  Bar next;
  next.value = ReadNextNumber(e);
  next.x = ReadNextNumber(e);
  next.y = ReadNextNumber(e);
  next.width = ReadNextNumber(e);
  next.height = ReadNextNumber(e);
  next.maximum = ReadNextNumber(e);
  ExpectComma(e);
  next.color = static_cast<uint32_t>(ReadDirectColor(e));
  Bar& bar = e.drawing.bars[static_cast<size_t>(n)];
  if (bar.x != -1) MarkDirty(e, BarArea(bar));
  bar = next;
  if (bar.x != -1) MarkDirty(e, BarArea(bar));
}

// prnum n, value, x, y, width, height, #rrggbb: number display n, its
// characters width × height.
void Cmd_prnum(Engine& e) {
  const int32_t n = ReadNumberSlot(e);
  NumberDisplay next;
  next.value = ReadNextNumber(e);
  next.x = ReadNextNumber(e);
  next.y = ReadNextNumber(e);
  next.charWidth = ReadNextNumber(e);
  next.charHeight = ReadNextNumber(e);
  ExpectComma(e);
  next.color = static_cast<uint32_t>(ReadDirectColor(e));
  NumberDisplay& number = e.drawing.numbers[static_cast<size_t>(n)];
  if (number.x != -1) MarkDirty(e, NumberArea(number));
  number = next;
  if (number.x != -1) MarkDirty(e, NumberArea(number));
}

// barclear: every bar slot empty (what was drawn stays until the next
// refresh of its area).
void Cmd_barclear(Engine& e) {
  for (Bar& bar : e.drawing.bars) bar.x = -1;
}

// prnumclear: every number display empty.
void Cmd_prnumclear(Engine& e) {
  for (NumberDisplay& number : e.drawing.numbers) number.x = -1;
}

// shadedistance dx, dy: where text shadows fall.
void Cmd_shadedistance(Engine& e) {
  const int32_t dx = ReadExpression(e);
  const int32_t dy = ReadNextNumber(e);
  e.text.shadeDistanceSet = true;
  e.text.shadeDx = dx;
  e.text.shadeDy = dy;
}

// getscreenshot w, h: the screen surface reduced (or enlarged) to w × h by
// area averaging; a size that cannot be made leaves no screenshot.
void Cmd_getscreenshot(Engine& e) {
  const int32_t w = ReadExpression(e);
  const int32_t h = ReadNextNumber(e);
  ScaleAreaAveraged(e.graphics->screen.dib, w, h, e.graphics->screenshot);
}

// savescreenshot file: the screenshot written as a bitmap file, then let go.
void Cmd_savescreenshot(Engine& e) { SaveScreenshot(e, true); }

// savescreenshot2 file: the same, keeping the screenshot.
void Cmd_savescreenshot2(Engine& e) { SaveScreenshot(e, false); }

// deletescreenshot: the screenshot let go.
void Cmd_deletescreenshot(Engine& e) { e.graphics->screenshot.Release(); }

}  // namespace tavrel
