/*
 * Draws pictures onto a 24-bit surface, either upright or scaled and turned, taking 8-bit sources
 * through their palette. The upright path cuts the target area, then goes row by row: mask rows
 * pass to BlendMaskedRow, others to PutRun, which KeyedRow calls for each opaque run. The turned
 * path walks target pixels and looks up the source pixel behind each. Both may store a corrected
 * cell number in the source, so threads sharing a picture need it settled beforehand.
 */
#include "graphics/draw_image.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/dib_image.h"
#include "graphics/blend.h"
#include "graphics/box.h"
#include "graphics/graphics_state.h"

namespace tavrel {
namespace {

// Every negative value becomes −1, which PutRun and BlendMaskedRow take as drawing without an
// alpha level; 300 becomes 255.
int32_t CleanAlpha(int32_t alpha) { return alpha < 0 ? -1 : std::min(alpha, 255); }

// The transparent colour of a keyed source: three bytes blue, green, red
// (24-bit) or an index (8-bit); `none` when nothing can match.
struct Key {
  bool none = false;
  uint8_t blue = 0, green = 0, red = 0;
  uint8_t index = 0;
};

// The corner modes sample the top row of the whole bitmap, not of the current cell, so all cells
// share one key: three cells in 300 columns use column 299 for top-right.
Key KeyOf(const DibImage& s) {
  Key k;
  const DibSection& d = s.dib;
  const bool palette = d.BitCount() == 8;
  auto fromCorner = [&](int32_t column) {
    const uint8_t* row = d.Row(0);
    if (palette) {
      k.index = row[column];
    } else {
      k.blue = row[size_t(column) * 3];
      k.green = row[size_t(column) * 3 + 1];
      k.red = row[size_t(column) * 3 + 2];
    }
  };
  if (s.transMode == kTransTopLeft) {
    fromCorner(0);
  } else if (s.transMode == kTransTopRight) {
    fromCorner(d.width - 1);
  } else if (palette) {
    if (s.keyIndex < 0 || s.keyIndex > 255) k.none = true;
    // The cast wraps, turning 256 into 0, so only `none` keeps an index out of range from matching
    // real pixels.
    k.index = static_cast<uint8_t>(s.keyIndex);
  } else {
    auto byte = [&](int32_t v) {
      if (v < 0 || v > 255) k.none = true;
      return static_cast<uint8_t>(v);
    };
    k.blue = byte(s.keyBlue);
    k.green = byte(s.keyGreen);
    k.red = byte(s.keyRed);
  }
  return k;
}

// Writes `n` source pixels onto the destination: d = s, or with alpha A
// each byte T[s][A] + T[d][255 − A].
inline void PutRun(uint8_t* d, const uint8_t* s, int64_t n, int32_t alpha) {
  const size_t bytes = static_cast<size_t>(n) * 3;
  if (alpha < 0) {
    std::memcpy(d, s, bytes);
  } else {
    BlendRow(d, s, bytes, static_cast<uint32_t>(alpha));
  }
}

// One keyed row: the runs of pixels that are not transparent are put.
// `isKey(i)` tells whether pixel i of the row is transparent.
template <typename IsKey>
void KeyedRow(uint8_t* d, const uint8_t* s, int64_t n, int32_t alpha, IsKey isKey) {
  // With K transparent, the row K A B K C puts two runs, pixels 1 to 2 and pixel 4. A transparent
  // tail yields an empty run, hence the check before PutRun.
  int64_t i = 0;
  while (i < n) {
    while (i < n && isKey(i)) ++i;
    const int64_t start = i;
    while (i < n && !isKey(i)) ++i;
    if (i > start) PutRun(d + start * 3, s + start * 3, i - start, alpha);
  }
}

}  // namespace

void DrawImage(DibImage& source, DibImage& destination, const ScreenRect* clip, int32_t x, int32_t y,
               int32_t screenWidth, int32_t screenHeight) {
  if (source.cells < 1) source.cells = 1;
  if (source.cell >= source.cells) source.cell = source.cells - 1;
  const DibSection& sd = source.dib;
  DibSection& dd = destination.dib;
  if (!dd.exists || dd.BitCount() != 24) return;
  const bool palette = IsDrawable8(sd);
  if (!palette && !IsDrawable24(sd)) return;
  const int32_t mode = source.transMode;
  // The mask is read as 24-bit pixels from the same rows as the picture, so an indexed source
  // draws nothing here.
  if (mode == kTransAlphaMask && palette) return;

  Box area{0, 0, dd.width - 1, dd.height - 1};
  if (clip) area = Box{clip->left, clip->top, clip->right, clip->bottom};
  area = Intersect(area, Box{0, 0, int64_t{screenWidth} - 1, int64_t{screenHeight} - 1});
  area = Intersect(area, Box{0, 0, dd.width - 1, dd.height - 1});
  const int32_t cellWidth = source.CellWidth();
  const Box picture{x, y, int64_t{x} + cellWidth - 1, int64_t{y} + sd.height - 1};
  area = Intersect(area, picture);
  if (area.Empty()) return;

  // A picture drawn onto itself is read from a copy.
  DibSection copy;
  // Without the copy, rows already written could be read back as source, and the blend kernels
  // could get overlapping rows.
  const DibSection& s = (&source == &destination) ? (copy = sd) : sd;

  // Clipping on the left moves the start inside the cell: with 300 columns, 3 cells, cell 1, x =
  // −5 and area.left = 0, reading starts at column 105.
  const int64_t firstColumn = int64_t{std::max(source.cell, 0)} * (s.width / source.cells) + (area.left - x);
  const int64_t n = area.right - area.left + 1;
  const int32_t alpha = CleanAlpha(source.alpha);
  const bool keyed = mode == kTransTopLeft || mode == kTransKeyColor || mode == kTransTopRight;
  const Key key = keyed ? KeyOf(source) : Key{};
  std::vector<uint8_t> converted;
  if (palette) converted.resize(static_cast<size_t>(n) * 3);

  // Rows are visited in the order they lie in memory (bottom-up), which
  // streams best.
  for (int64_t row = area.bottom; row >= area.top; --row) {
    uint8_t* d = dd.Row(static_cast<int32_t>(row)) + area.left * 3;
    const uint8_t* sRow = s.Row(static_cast<int32_t>(row - y));
    if (mode == kTransAlphaMask) {
      const uint8_t* sp = sRow + firstColumn * 3;
      BlendMaskedRow(d, sp, sp + int64_t{cellWidth} * 3, static_cast<int32_t>(n), alpha, source.premultiplied);
      continue;
    }
    if (palette) {
      const uint8_t* indices = sRow + firstColumn;
      for (int64_t i = 0; i < n; ++i) std::memcpy(&converted[size_t(i) * 3], PaletteEntry(s, indices[i]), 3);
      if (!keyed || key.none) {
        PutRun(d, converted.data(), n, alpha);
      } else {
        // Compares indices, not converted colours, so another palette entry of the same colour
        // stays opaque.
        KeyedRow(d, converted.data(), n, alpha, [&](int64_t i) { return indices[i] == key.index; });
      }
      continue;
    }
    const uint8_t* sp = sRow + firstColumn * 3;
    if (!keyed || key.none) {
      PutRun(d, sp, n, alpha);
    } else {
      KeyedRow(d, sp, n, alpha, [&](int64_t i) {
        const uint8_t* p = sp + i * 3;
        return p[0] == key.blue && p[1] == key.green && p[2] == key.red;
      });
    }
  }
}

// Works backwards from the target: each pixel in a box around (cx, cy) is traced to one source
// pixel, so enlarging leaves no holes. Source positions are 16.16 fixed point, and the source
// point (w / 2, h / 2) lands on (cx, cy).
void DrawImageRotated(DibImage& source, DibImage& destination, int32_t cx, int32_t cy, int32_t xScalePercent,
                      int32_t yScalePercent, int32_t angleDegrees) {
  if (source.cells < 1) source.cells = 1;
  if (source.cell >= source.cells) source.cell = source.cells - 1;
  DibSection& dd = destination.dib;
  if (!dd.exists || dd.BitCount() != 24) return;
  // Zero would divide by zero below, while a negative scale passes and mirrors the picture.
  if (xScalePercent == 0 || yScalePercent == 0) return;
  const bool palette = IsDrawable8(source.dib);
  if (!palette && !IsDrawable24(source.dib)) return;
  const int32_t mode = source.transMode;
  if (mode == kTransAlphaMask && palette) return;

  DibSection copy;
  const DibSection& s = (&source == &destination) ? (copy = source.dib) : source.dib;
  const int32_t w = source.CellWidth(), h = s.height;
  if (w <= 0 || h <= 0) return;

  const double theta = -(angleDegrees % 360) * 0.017453292519943278;
  // The inverse scale, since steps are counted in target pixels: at 200 percent each one advances
  // 0.5 source pixels, 32768 in 16.16.
  const double fx = xScalePercent == 100 ? 1.0 : 100.0 / xScalePercent;
  const double fy = yScalePercent == 100 ? 1.0 : 100.0 / yScalePercent;
  const double c = std::cos(theta), sn = std::sin(theta);
  auto fixed = [](double v) { return static_cast<int64_t>(v * 65536.0); };  // truncated 16.16
  // At 90 degrees and 100 percent, du is 0 and dv 65536: one target pixel to the right reads one
  // source row further down, a counterclockwise quarter turn.
  const int64_t du = fixed(c * fx), dv = fixed(-sn * fy);  // per destination column
  const int64_t duRow = fixed(sn * fx), dvRow = fixed(c * fy);  // per destination row

  const double hs = static_cast<double>(h) * yScalePercent * 0.01;
  const double ws = static_cast<double>(w) * xScalePercent * 0.01;
  // Half the diagonal of the scaled picture, rounded down, serves for every angle: 30 by 40 at 100
  // percent gives 25.
  const int64_t r = static_cast<int64_t>(0.5 * std::sqrt(hs * hs + ws * ws));
  const int64_t x0 = std::max<int64_t>(0, cx - r), x1 = std::min<int64_t>(cx + r, destination.CellWidth());
  const int64_t y0 = std::max<int64_t>(0, cy - r), y1 = std::min<int64_t>(cy + r, dd.height);
  if (x0 >= x1 || y0 >= y1) return;

  // The source position of the box's first pixel, then stepped.
  int64_t uRow = (int64_t{w / 2} << 16) + fixed((x0 - cx) * c * fx) + fixed((y0 - cy) * sn * fx);
  int64_t vRow = (int64_t{h / 2} << 16) - fixed((x0 - cx) * sn * fy) + fixed((y0 - cy) * c * fy);

  const int64_t firstColumn = int64_t{std::max(source.cell, 0)} * (s.width / source.cells);
  const int32_t a = std::clamp(source.alpha, 0, 255);
  const bool keyed = mode == kTransTopLeft || mode == kTransKeyColor || mode == kTransTopRight;
  const Key key = keyed ? KeyOf(source) : Key{};

  for (int64_t py = y0; py < y1; ++py, uRow += duRow, vRow += dvRow) {
    uint8_t* d = dd.Row(static_cast<int32_t>(py));
    int64_t u = uRow, v = vRow;
    // The previous pixel's source position and what it gave, for reuse.
    int64_t lastU = -1, lastV = -1;
    bool lastSkipped = false;
    uint8_t last[3] = {0, 0, 0};
    for (int64_t px = x0; px < x1; ++px, u += du, v += dv) {
      // The shift rounds down, so −0.5 becomes −1 and is rejected; truncation would draw it as
      // column 0.
      const int64_t su = u >> 16, sv = v >> 16;
      // Testing against the cell's width rather than the bitmap's keeps neighbouring cells out.
      if (su < 0 || su >= w || sv < 0 || sv >= h) {
        lastU = -1;
        continue;
      }
      uint8_t* dp = d + px * 3;
      if (su == lastU && sv == lastV) {
        if (!lastSkipped) std::memcpy(dp, last, 3);
        continue;
      }
      lastU = su;
      lastV = sv;
      lastSkipped = false;
      const uint8_t* sRow = s.Row(static_cast<int32_t>(sv));
      const int64_t column = firstColumn + su;
      const uint8_t* sp;
      if (palette) {
        const uint8_t index = sRow[column];
        if (keyed && !key.none && index == key.index) {
          lastSkipped = true;
          continue;
        }
        sp = PaletteEntry(s, index);
      } else {
        sp = sRow + column * 3;
        if (keyed && !key.none && sp[0] == key.blue && sp[1] == key.green && sp[2] == key.red) {
          lastSkipped = true;
          continue;
        }
      }
      if (mode == kTransAlphaMask) {
        const uint32_t m = sp[int64_t{w} * 3];
        const uint32_t keep = 255 - MulDiv255(255 - m, 255 - static_cast<uint32_t>(a));
        for (int ch = 0; ch < 3; ++ch) {
          // The two weights add up to 255, so the truncated products together stay within a byte.
          dp[ch] = static_cast<uint8_t>(MulDiv255(sp[ch], 255 - keep) + MulDiv255(dp[ch], keep));
        }
      } else {
        for (int ch = 0; ch < 3; ++ch) dp[ch] = static_cast<uint8_t>(MulDiv255(static_cast<uint32_t>(a), sp[ch]));
      }
      std::memcpy(last, dp, 3);
    }
  }
}

}  // namespace tavrel
