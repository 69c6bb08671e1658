// Drawing one picture onto another: every transparency mode with and
// without alpha, cells, clipping against the clip rectangle, the screen and
// the destination, 8-bit sources, and the scaled and rotated drawing.
// Expected pixels are computed per pixel from the blending rules with the
// product table.
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "graphics/blend.h"
#include "graphics/draw_image.h"
#include "graphics/graphics_state.h"
#include "graphics/product_table.h"

namespace tavrel::test {
namespace {

struct Rgb {
  uint8_t b = 0, g = 0, r = 0;
  bool operator==(const Rgb&) const = default;
};

Rgb Get(const DibImage& image, int32_t x, int32_t y) {
  const uint8_t* p = image.dib.Row(y) + static_cast<size_t>(x) * 3;
  return Rgb{p[0], p[1], p[2]};
}
void Set(DibImage& image, int32_t x, int32_t y, Rgb c) {
  uint8_t* p = image.dib.Row(y) + static_cast<size_t>(x) * 3;
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

// Deterministic pseudo-random bytes.
struct Noise {
  uint32_t state;
  explicit Noise(uint32_t seed) : state(seed) {}
  uint8_t Next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state >> 24);
  }
  Rgb Color() { return Rgb{Next(), Next(), Next()}; }
};

DibImage Surface(int32_t w, int32_t h, uint32_t seed) {
  DibImage image;
  EXPECT_TRUE(image.CreateSurface(w, h));
  Noise noise(seed);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) Set(image, x, y, noise.Color());
  }
  return image;
}

uint8_t T(int a, int b) { return Product(static_cast<uint8_t>(a), static_cast<uint8_t>(b)); }

const Rgb kKey{10, 20, 30};

// A 24-bit source of `cells` cells, each cellWidth wide (twice for an
// alpha-mask picture, the right half being the mask), with noise; in
// keyed modes about a third of the pixels carry the transparent colour of
// the mode, and the mode's corner pixels too.
DibImage Source(int32_t mode, int32_t cellWidth, int32_t height, int32_t cells, uint32_t seed) {
  const int32_t perCell = mode == kTransAlphaMask ? 2 * cellWidth : cellWidth;
  DibImage s = Surface(perCell * cells, height, seed);
  s.transMode = mode;
  s.cells = cells;
  if (mode == kTransTopLeft || mode == kTransTopRight || mode == kTransKeyColor) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < s.dib.width; ++x) {
        if ((x * 7 + y * 3) % 3 == 0) Set(s, x, y, kKey);
      }
    }
    if (mode == kTransTopLeft) Set(s, 0, 0, kKey);
    if (mode == kTransTopRight) Set(s, s.dib.width - 1, 0, kKey);
    // Pixels one byte away from the key stay drawn.
    Set(s, 1, 1, Rgb{kKey.b, kKey.g, static_cast<uint8_t>(kKey.r + 1)});
    s.keyBlue = kKey.b;
    s.keyGreen = kKey.g;
    s.keyRed = kKey.r;
  }
  return s;
}

// What drawing the source's cell at (x, y) does to destination pixel
// (dx, dy) inside the drawn area, from the rules.
Rgb Blend(const DibImage& s, Rgb d, int32_t sx, int32_t sy) {
  const int32_t cw = s.CellWidth();
  const int32_t column = s.cell * (s.dib.width / s.cells) + sx;
  const Rgb c = Get(s, column, sy);
  const uint8_t sc[3] = {c.b, c.g, c.r};
  uint8_t dc[3] = {d.b, d.g, d.r};
  const int a = s.alpha;
  switch (s.transMode) {
    case kTransTopLeft:
    case kTransTopRight:
    case kTransKeyColor:
      if (c == kKey) return d;
      [[fallthrough]];
    case kTransCopy:
      for (int i = 0; i < 3; ++i) dc[i] = a < 0 ? sc[i] : static_cast<uint8_t>(T(sc[i], a) + T(dc[i], 255 - a));
      break;
    case kTransAlphaMask: {
      const int m = Get(s, column + cw, sy).b;
      for (int i = 0; i < 3; ++i) {
        if (s.premultiplied) {
          const int add = a < 0 ? sc[i] : T(a, sc[i]);
          dc[i] = static_cast<uint8_t>(std::min(255, T(dc[i], m) + add));
        } else if (a < 0) {
          dc[i] = static_cast<uint8_t>(T(sc[i], 255 - m) + T(dc[i], m));
        } else {
          const int e = T(255 - m, a);
          dc[i] = static_cast<uint8_t>(T(sc[i], e) + T(dc[i], 255 - e));
        }
      }
      break;
    }
  }
  return Rgb{dc[0], dc[1], dc[2]};
}

// Every pixel of `after` against `before` with the drawn area
// [left, right] × [top, bottom] (inclusive) of a picture at (x, y).
void ExpectDrawn(const DibImage& s, const DibImage& before, const DibImage& after, int32_t x, int32_t y,
                 int32_t left, int32_t top, int32_t right, int32_t bottom, const std::string& what) {
  int failures = 0;
  for (int32_t dy = 0; dy < before.dib.height && failures < 5; ++dy) {
    for (int32_t dx = 0; dx < before.dib.width && failures < 5; ++dx) {
      Rgb want = Get(before, dx, dy);
      if (dx >= left && dx <= right && dy >= top && dy <= bottom) want = Blend(s, want, dx - x, dy - y);
      const Rgb got = Get(after, dx, dy);
      if (!(got == want)) {
        ++failures;
        ADD_FAILURE() << what << ": pixel (" << dx << ", " << dy << ") is " << int(got.b) << "," << int(got.g) << ","
                      << int(got.r) << ", expected " << int(want.b) << "," << int(want.g) << "," << int(want.r);
      }
    }
  }
}

TEST(DrawImage, EveryModeAndAlphaMatchesTheBlendingRules) {
  struct Mode {
    int32_t mode;
    bool premultiplied;
  };
  const Mode modes[] = {{kTransTopLeft, false}, {kTransAlphaMask, false}, {kTransAlphaMask, true},
                        {kTransKeyColor, false}, {kTransCopy, false},     {kTransTopRight, false}};
  // A 100 × 20 destination on a 90 × 18 screen; a 70-pixel cell (wide
  // enough for the wide kernels and their tails) drawn at several places:
  // inside, cut on the left and top, cut by the screen on the right and
  // bottom, and cut by a clip rectangle on all four sides.
  struct Place {
    int32_t x, y;
    bool clip;
    const char* name;
  };
  const Place places[] = {{5, 2, false, "inside"},
                          {-9, -4, false, "cut left and top"},
                          {40, 6, false, "cut by the screen"},
                          {3, 1, true, "clip rectangle"}};
  const ScreenRect clip{10, 3, 60, 12};
  for (const Mode& m : modes) {
    for (int32_t alpha : {-1, 0, 1, 128, 254, 255}) {
      for (const Place& p : places) {
        DibImage s = Source(m.mode, 70, 15, 2, 7u + static_cast<uint32_t>(m.mode));
        s.premultiplied = m.premultiplied;
        s.alpha = alpha;
        s.cell = 1;
        DibImage d = Surface(100, 20, 99);
        const DibImage before = d;
        DrawImage(s, d, p.clip ? &clip : nullptr, p.x, p.y, 90, 18);
        const int32_t left = std::max(p.x, p.clip ? clip.left : 0);
        const int32_t top = std::max(p.y, p.clip ? clip.top : 0);
        const int32_t right = std::min(p.x + 69, p.clip ? clip.right : 89);
        const int32_t bottom = std::min(p.y + 14, p.clip ? clip.bottom : 17);
        ExpectDrawn(s, before, d, p.x, p.y, left, top, right, bottom,
                    "mode " + std::to_string(m.mode) + (m.premultiplied ? " premultiplied" : "") + " alpha " +
                        std::to_string(alpha) + " " + p.name);
      }
    }
  }
}

// Every row kernel the processor offers gives the rule's bytes, for every
// mask value and row lengths around the kernels' block sizes.
TEST(BlendKernels, EveryKernelGivesTheRuleBytes) {
  for (BlendKernel kernel : {BlendKernel::kPortable, BlendKernel::kAvx2}) {
    if (!BlendKernelAvailable(kernel)) continue;
    for (int32_t pixels : {1, 31, 32, 33, 95, 256}) {
      for (int32_t alpha : {-1, 0, 77, 255}) {
        for (bool premultiplied : {false, true}) {
          Noise noise(static_cast<uint32_t>(pixels * 1000 + alpha));
          const size_t bytes = static_cast<size_t>(pixels) * 3;
          std::vector<uint8_t> d(bytes), s(bytes), m(bytes);
          for (size_t i = 0; i < bytes; ++i) {
            d[i] = noise.Next();
            s[i] = noise.Next();
            m[i] = static_cast<uint8_t>(i / 3);  // every mask value in turn
          }
          std::vector<uint8_t> want = d;
          for (size_t i = 0; i < bytes; ++i) {
            const int mv = m[i / 3 * 3];
            if (premultiplied) {
              want[i] = static_cast<uint8_t>(std::min(255, T(d[i], mv) + (alpha < 0 ? s[i] : T(alpha, s[i]))));
            } else if (alpha < 0) {
              want[i] = static_cast<uint8_t>(T(s[i], 255 - mv) + T(d[i], mv));
            } else {
              const int e = T(255 - mv, alpha);
              want[i] = static_cast<uint8_t>(T(s[i], e) + T(d[i], 255 - e));
            }
          }
          std::vector<uint8_t> got = d;
          BlendMaskedRowWith(kernel, got.data(), s.data(), m.data(), pixels, alpha, premultiplied);
          EXPECT_EQ(got, want) << "kernel " << int(kernel) << " masked, " << pixels << " pixels, alpha " << alpha
                               << (premultiplied ? " premultiplied" : "");
          if (premultiplied || alpha < 0) continue;
          got = d;
          BlendRowWith(kernel, got.data(), s.data(), bytes, static_cast<uint32_t>(alpha));
          for (size_t i = 0; i < bytes; ++i) want[i] = static_cast<uint8_t>(T(s[i], alpha) + T(d[i], 255 - alpha));
          EXPECT_EQ(got, want) << "kernel " << int(kernel) << " plain, " << pixels << " pixels, alpha " << alpha;
        }
      }
    }
  }
}

TEST(DrawImage, HalfMaskMixesAboutEvenly) {
  DibImage s;
  ASSERT_TRUE(s.CreateSurface(2, 1));
  s.transMode = kTransAlphaMask;
  Set(s, 0, 0, Rgb{200, 0, 255});
  Set(s, 1, 0, Rgb{128, 128, 128});
  DibImage d;
  ASSERT_TRUE(d.CreateSurface(1, 1));
  Set(d, 0, 0, Rgb{100, 255, 0});
  DrawImage(s, d, nullptr, 0, 0, 1, 1);
  // T[s][127] + T[d][128] per channel.
  EXPECT_EQ(Get(d, 0, 0), (Rgb{149, 128, 127}));
}

TEST(DrawImage, CellBeyondTheLastShowsTheLast) {
  DibImage s;
  ASSERT_TRUE(s.CreateSurface(3, 1));
  s.cells = 3;
  s.cell = 7;
  for (uint8_t i = 0; i < 3; ++i) Set(s, i, 0, Rgb{i, i, i});
  DibImage d;
  ASSERT_TRUE(d.CreateSurface(1, 1));
  DrawImage(s, d, nullptr, 0, 0, 1, 1);
  EXPECT_EQ(Get(d, 0, 0), (Rgb{2, 2, 2}));
  EXPECT_EQ(s.cell, 2);
}

TEST(DrawImage, TopRightKeyIsTakenFromTheWholePictureWhateverTheCell) {
  // Two 2-pixel cells; the key is the last pixel of the top row (cell 1),
  // and it is transparent in cell 0 too.
  DibImage s;
  ASSERT_TRUE(s.CreateSurface(4, 1));
  s.transMode = kTransTopRight;
  s.cells = 2;
  const Rgb key{1, 2, 3}, other{9, 9, 9};
  Set(s, 0, 0, key);
  Set(s, 1, 0, other);
  Set(s, 2, 0, other);
  Set(s, 3, 0, key);
  DibImage d;
  ASSERT_TRUE(d.CreateSurface(2, 1));
  const Rgb under{50, 60, 70};
  Set(d, 0, 0, under);
  Set(d, 1, 0, under);
  DrawImage(s, d, nullptr, 0, 0, 2, 1);
  EXPECT_EQ(Get(d, 0, 0), under);
  EXPECT_EQ(Get(d, 1, 0), other);
}

// An 8-bit picture w × 1 whose pixel i has palette index indices[i]; entry
// k of the palette is (k, 2k, 3k) as blue, green, red.
DibImage Paletted(const std::vector<uint8_t>& indices) {
  DibImage s;
  EXPECT_TRUE(s.CreateSurface(static_cast<int32_t>(indices.size()), 1, 8));
  for (int k = 0; k < 256; ++k) {
    s.dib.palette[size_t(k) * 4] = static_cast<uint8_t>(k);
    s.dib.palette[size_t(k) * 4 + 1] = static_cast<uint8_t>(2 * k);
    s.dib.palette[size_t(k) * 4 + 2] = static_cast<uint8_t>(3 * k);
  }
  std::memcpy(s.dib.Row(0), indices.data(), indices.size());
  return s;
}
Rgb Entry(int k) { return Rgb{uint8_t(k), uint8_t(2 * k), uint8_t(3 * k)}; }

TEST(DrawImage, PaletteSourcesCompareIndicesAndDrawTheirEntries) {
  // Index 5 and index 6 share a colour, so only an index comparison keeps 6.
  const std::vector<uint8_t> indices = {5, 6, 7, 5, 9};
  struct Case {
    int32_t mode, keyIndex, alpha;
    std::vector<bool> drawn;
  };
  const Case cases[] = {
      {kTransTopLeft, 0, -1, {false, true, true, false, true}},
      {kTransTopRight, 0, -1, {true, true, true, true, false}},
      {kTransKeyColor, 7, -1, {true, true, false, true, true}},
      {kTransCopy, 0, -1, {true, true, true, true, true}},
      {kTransCopy, 0, 100, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    DibImage s = Paletted(indices);
    std::memcpy(&s.dib.palette[6 * 4], &s.dib.palette[5 * 4], 4);
    s.transMode = c.mode;
    s.keyIndex = c.keyIndex;
    s.alpha = c.alpha;
    DibImage d = Surface(5, 1, 3);
    const DibImage before = d;
    DrawImage(s, d, nullptr, 0, 0, 5, 1);
    for (int32_t i = 0; i < 5; ++i) {
      Rgb want = Get(before, i, 0);
      if (c.drawn[size_t(i)]) {
        const Rgb e = Entry(indices[size_t(i)] == 6 ? 5 : indices[size_t(i)]);
        if (c.alpha < 0) {
          want = e;
        } else {
          want = Rgb{uint8_t(T(e.b, c.alpha) + T(want.b, 255 - c.alpha)),
                     uint8_t(T(e.g, c.alpha) + T(want.g, 255 - c.alpha)),
                     uint8_t(T(e.r, c.alpha) + T(want.r, 255 - c.alpha))};
        }
      }
      EXPECT_EQ(Get(d, i, 0), want) << "mode " << c.mode << " alpha " << c.alpha << " pixel " << i;
    }
  }
}

TEST(DrawImage, OtherDepthsAndPaletteMasksDrawNothing) {
  DibImage d = Surface(4, 2, 5);
  const DibImage before = d;
  for (int32_t depth : {1, 4, 16, 32}) {
    DibImage s;
    ASSERT_TRUE(s.CreateSurface(4, 2, depth));
    std::memset(s.dib.bits.data(), 0x77, s.dib.bits.size());
    DrawImage(s, d, nullptr, 0, 0, 4, 2);
  }
  DibImage masked = Paletted({1, 2, 3, 4});
  masked.transMode = kTransAlphaMask;
  DrawImage(masked, d, nullptr, 0, 0, 4, 2);
  DibImage empty;
  DrawImage(empty, d, nullptr, 0, 0, 4, 2);
  EXPECT_EQ(d.dib.bits, before.dib.bits);
}

TEST(DrawImage, FarPositionsAndEmptyClipsDrawNothing) {
  DibImage s = Source(kTransCopy, 4, 4, 1, 1);
  DibImage d = Surface(8, 8, 2);
  const DibImage before = d;
  const ScreenRect inverted{5, 5, 2, 2};
  DrawImage(s, d, &inverted, 0, 0, 8, 8);
  for (int32_t v : {INT32_MIN, -4, 8, INT32_MAX}) {
    DrawImage(s, d, nullptr, v, 0, 8, 8);
    DrawImage(s, d, nullptr, 0, v, 8, 8);
  }
  DrawImage(s, d, nullptr, 0, 0, 0, 0);  // no screen
  EXPECT_EQ(d.dib.bits, before.dib.bits);
}

// ---- Scaled and rotated drawing ---------------------------------------------

TEST(DrawImageRotated, NoTurnAtFullSizeReproducesTheCellCentred) {
  DibImage s = Source(kTransCopy, 6, 4, 2, 11);
  s.cell = 1;
  s.alpha = 255;  // T[255][s] = s
  DibImage d = Surface(20, 16, 12);
  const DibImage before = d;
  DrawImageRotated(s, d, 9, 7, 100, 100, 0);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const int32_t sx = x - (9 - 3), sy = y - (7 - 2);
      const bool inside = sx >= 0 && sx < 6 && sy >= 0 && sy < 4;
      EXPECT_EQ(Get(d, x, y), inside ? Get(s, 6 + sx, sy) : Get(before, x, y)) << x << "," << y;
    }
  }
}

TEST(DrawImageRotated, QuarterTurnMovesTheTopEdgeToTheLeft) {
  DibImage s = Source(kTransCopy, 6, 4, 1, 13);
  s.alpha = 255;
  DibImage d = Surface(20, 16, 14);
  const DibImage before = d;
  const int32_t cx = 9, cy = 7;
  DrawImageRotated(s, d, cx, cy, 100, 100, 90);
  // Destination (x, y) shows source (w/2 − (y − cy), h/2 + (x − cx)),
  // inside the radius box (r = 3: columns 6 … 11, rows 4 … 9).
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 20; ++x) {
      const int32_t u = 3 - (y - cy), v = 2 + (x - cx);
      const bool inside = u >= 0 && u < 6 && v >= 0 && v < 4 && x >= 6 && x < 12 && y >= 4 && y < 10;
      EXPECT_EQ(Get(d, x, y), inside ? Get(s, u, v) : Get(before, x, y)) << x << "," << y;
    }
  }
  // -270 is the same turn (the remainder keeps the sign) and 450 as well.
  for (int32_t angle : {-270, 450}) {
    DibImage again = before;
    DrawImageRotated(s, again, cx, cy, 100, 100, angle);
    EXPECT_EQ(again.dib.bits, d.dib.bits) << angle;
  }
}

TEST(DrawImageRotated, ScalingSamplesTheNearestPixelAndReusesRepeatedOnes) {
  // A 4 × 2 alpha-mask picture doubled in width and halved in height.
  DibImage s = Source(kTransAlphaMask, 4, 2, 1, 21);
  s.alpha = 30;
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t x = 0; x < 4; ++x) Set(s, 4 + x, y, Rgb{uint8_t(60 * x + 10 * y), 0, 0});
  }
  DibImage d = Surface(16, 8, 22);
  const DibImage before = d;
  const int32_t cx = 8, cy = 4;
  DrawImageRotated(s, d, cx, cy, 200, 50, 0);
  // fx = 0.5, fy = 2: column x samples u = 2 + (x − cx) / 2, row y
  // v = 1 + 2 (y − cy). The radius is 4, so the box is 4 … 11 by 0 … 7.
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      const int32_t u = (2 * 65536 + (x - cx) * 32768) >> 16, v = 1 + 2 * (y - cy);
      const bool inside = x >= 4 && x < 12 && u >= 0 && u < 4 && v >= 0 && v < 2;
      Rgb want = Get(before, x, y);
      if (inside) {
        // The second of two pixels sampling the same source pixel repeats
        // the first one's result.
        const bool repeat = x > 4 && ((2 * 65536 + (x - 1 - cx) * 32768) >> 16) == u;
        const int32_t first = repeat ? x - 1 : x;
        const Rgb c = Get(s, u, v), under = Get(before, first, y);
        const int e = T(255 - Get(s, 4 + u, v).b, 255 - 30);
        want = Rgb{uint8_t(T(c.b, e) + T(under.b, 255 - e)), uint8_t(T(c.g, e) + T(under.g, 255 - e)),
                   uint8_t(T(c.r, e) + T(under.r, 255 - e))};
      }
      EXPECT_EQ(Get(d, x, y), want) << x << "," << y;
    }
  }
}

TEST(DrawImageRotated, KeyedPixelsAreSkippedAndOthersDarkenedByAlpha) {
  for (int32_t mode : {kTransTopLeft, kTransKeyColor, kTransTopRight, kTransCopy}) {
    DibImage s = Source(mode, 5, 3, 1, 31);
    s.alpha = 100;
    DibImage d = Surface(12, 9, 32);
    const DibImage before = d;
    DrawImageRotated(s, d, 6, 4, 100, 100, 0);
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 12; ++x) {
        // u = 5/2 + (x − 6), v = 3/2 + (y − 4), in whole pixels, inside the
        // radius box: r = 2, columns 4 … 7, rows 2 … 5 (the last source
        // column lies outside it).
        const int32_t u = x - 4, v = y - 3;
        Rgb want = Get(before, x, y);
        if (u >= 0 && u < 5 && v >= 0 && v < 3 && x >= 4 && x < 8 && y >= 2 && y < 6) {
          const Rgb c = Get(s, u, v);
          if (mode == kTransCopy || !(c == kKey)) want = Rgb{T(100, c.b), T(100, c.g), T(100, c.r)};
        }
        EXPECT_EQ(Get(d, x, y), want) << "mode " << mode << " at " << x << "," << y;
      }
    }
  }
}

TEST(DrawImageRotated, ClipsToTheDestinationAndRefusesZeroScales) {
  DibImage s = Source(kTransCopy, 8, 8, 1, 41);
  s.alpha = 255;
  DibImage d = Surface(6, 5, 42);
  const DibImage before = d;
  DrawImageRotated(s, d, 0, 0, 100, 0, 45);
  DrawImageRotated(s, d, 0, 0, 0, 100, 45);
  EXPECT_EQ(d.dib.bits, before.dib.bits);
  for (int32_t angle : {0, 33, 90, 180, 271, -45}) {
    DrawImageRotated(s, d, 5, 4, 300, 250, angle);
    DrawImageRotated(s, d, -3, 7, 100, 100, angle);
    DrawImageRotated(s, d, INT32_MAX, INT32_MIN, 100, 100, angle);
    DrawImageRotated(s, d, 2, 2, INT32_MAX, INT32_MIN, angle);
    DrawImageRotated(s, d, 2, 2, 1, -1, angle);
  }
}

}  // namespace
}  // namespace tavrel::test
