// The glyph rasteriser: the 3 × 3 coverage filter on hand-made work
// pictures, the choice of faces, the mapping of font sizes and placement,
// bold, vertical glyphs, the coverage cache, and requests that cannot be
// drawn.
#include <algorithm>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "platform/fonts/font_library.h"
#include "platform/text_encoding.h"
#include "tests/golden/golden.h"
#include "text/glyph_raster.h"

namespace tavrel::test {
namespace {

TEST(CoverageFilter, WeighsCornersEdgesAndCentreOneTwoFour) {
  struct Case {
    const char* what;
    uint8_t block[9];  // row by row
    uint8_t expected;
  };
  const Case cases[] = {
      {"empty", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"full", {255, 255, 255, 255, 255, 255, 255, 255, 255}, 255},
      {"centre only", {0, 0, 0, 0, 255, 0, 0, 0, 0}, 63},
      {"one corner", {255, 0, 0, 0, 0, 0, 0, 0, 0}, 15},
      {"one edge", {0, 255, 0, 0, 0, 0, 0, 0, 0}, 31},
      {"left column", {255, 0, 0, 255, 0, 0, 255, 0, 0}, 63},
      {"corners and centre", {255, 0, 255, 0, 255, 0, 255, 0, 255}, 127},
      {"edges only", {0, 255, 0, 255, 0, 255, 0, 255, 0}, 127},
      {"even grey", {16, 16, 16, 16, 16, 16, 16, 16, 16}, 16},
      {"all but a corner", {255, 255, 255, 255, 255, 255, 255, 255, 0}, 239},
  };
  for (const Case& c : cases) {
    uint8_t out = 0xAA;
    FilterCoverage(c.block, 3, 1, 1, &out, 1);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(CoverageFilter, EachOutputPixelReadsItsOwnBlockAndNothingBeyondTheCell) {
  // A 2 × 2 cell from a 6 × 6 work picture whose rows are 8 bytes apart;
  // the two bytes right of the work picture are 255 and must not count.
  // Block (i, j) holds only its centre, 16 × (1 + i + 2j).
  constexpr int32_t kStride = 8;
  std::vector<uint8_t> work(6 * kStride, 0);
  for (int32_t y = 0; y < 6; ++y) work[y * kStride + 6] = work[y * kStride + 7] = 255;
  for (int32_t j = 0; j < 2; ++j) {
    for (int32_t i = 0; i < 2; ++i) work[(3 * j + 1) * kStride + 3 * i + 1] = static_cast<uint8_t>(16 * (1 + i + 2 * j));
  }
  // Output rows 3 bytes apart: the byte after each row stays as it was.
  uint8_t out[6];
  std::memset(out, 0xEE, sizeof out);
  FilterCoverage(work.data(), kStride, 2, 2, out, 3);
  const uint8_t expected[6] = {4, 8, 0xEE, 12, 16, 0xEE};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], expected[k]) << "byte " << k;
}

// ---------------------------------------------------------------------------
// With the installed Japanese fonts.

class GlyphRasterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ChooseFace(gothic).file.empty()) GTEST_SKIP() << "no Japanese font is installed";
  }

  // Ink bounds of a coverage cell: left, top, right, bottom (exclusive).
  static PixelRect Ink(const uint8_t* cov, int32_t w, int32_t h) {
    PixelRect r{w, h, 0, 0};
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        if (cov[y * w + x] == 0) continue;
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
    }
    return r;
  }
  std::vector<uint8_t> Cell(const GlyphCell& cell, const std::string& utf8) {
    const std::string s = Pair(utf8);
    const uint8_t* cov = raster.CellCoverage(cell, s.c_str());
    if (cov == nullptr) return {};
    return std::vector<uint8_t>(cov, cov + static_cast<size_t>(cell.width) * cell.height);
  }
  // The character as Shift-JIS, with zero bytes behind it.
  static std::string Pair(const std::string& utf8) { return Utf8ToSjis(utf8) + std::string(2, '\0'); }

  const std::string gothic = Utf8ToSjis("ＭＳ ゴシック");
  GlyphRaster raster;
};

TEST_F(GlyphRasterTest, WindowsFaceNamesMapToTheirStandIns) {
  struct Case {
    const char* face;  // UTF-8, as a script would give it
    const char* family;
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"},  {"MS Gothic", "IPAGothic"},  {"ｍｓ　ゴシック", "IPAGothic"},
      {"ＭＳ 明朝", "IPAMincho"},      {"@ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"IPAMincho", "IPAMincho"},      {"ipa p gothic", "IPAPGothic"},
      {"No Such Face", "IPAGothic"},   {"", "IPAGothic"},
  };
  auto installed = [](const char* family) { return ChooseFace(Utf8ToSjis(family)).family == family; };
  for (const Case& c : cases) {
    if (!installed(c.family)) continue;  // that stand-in is missing here
    EXPECT_EQ(ChooseFace(Utf8ToSjis(c.face)).family, c.family) << c.face;
  }
  // The font menu offers the fixed-pitch faces only.
  const std::vector<std::string> menu = ListJapaneseFixedPitchFaces();
  auto listed = [&](const char* family) { return std::find(menu.begin(), menu.end(), family) != menu.end(); };
  EXPECT_TRUE(listed("IPAGothic"));
  if (installed("IPAPGothic")) {
    EXPECT_FALSE(listed("IPAPGothic"));
  }
}

TEST_F(GlyphRasterTest, FontSizesFollowTheWindowsCellAndAverageWidth) {
  // Height 78 is the cell: IPAGothic's winAscent 1802 and winDescent 401 give
  // an ascent of round(1802 × 78 / 2203) = 64 pixels.
  FontLibrary& fonts = raster.fonts();
  FontRequest request{gothic, 78, 39, 400, false};
  const FontMetrics& m = fonts.Metrics(fonts.Open(request));
  EXPECT_EQ(m.ascent, 64);
  EXPECT_EQ(m.height, 78);
  EXPECT_EQ(m.descent, 14);

  // A full-width character advances 2 × width, a half-width one width: the
  // text repeats its picture at that period. Vertical text does the same
  // downwards, a full-width character taking 2 × width.
  struct Case {
    const char* text;
    bool vertical;
    int32_t period;
  };
  const Case cases[] = {{"ＡＡ", false, 78}, {"AA", false, 39}, {"ああ", true, 78}, {"AA", true, 39}};
  for (const Case& c : cases) {
    const int32_t w = 240, h = 240;
    std::vector<uint8_t> canvas(static_cast<size_t>(w) * h, 0);
    FontRequest f{gothic, 78, 39, 400, c.vertical};
    PixelRect r = raster.DrawText(f, Utf8ToSjis(c.text), GlyphCanvas{canvas.data(), w, h, w}, c.vertical ? 100 : 0, 0);
    ASSERT_FALSE(r.Empty()) << c.text;
    int mismatches = 0, ink = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const int32_t x2 = c.vertical ? x : x + c.period, y2 = c.vertical ? y + c.period : y;
        const bool first = c.vertical ? y < c.period : x < c.period;
        if (!first || x2 >= w || y2 >= h) continue;
        ink += canvas[y * w + x] != 0;
        mismatches += canvas[y * w + x] != canvas[y2 * w + x2];
      }
    }
    EXPECT_GT(ink, 100) << c.text;
    EXPECT_EQ(mismatches, 0) << c.text << (c.vertical ? " vertical" : "");
  }
}

TEST_F(GlyphRasterTest, CoverageIsFullInsideAGlyphAndZeroOutside) {
  const GlyphCell cell{gothic, 26, 26, false, false};
  std::vector<uint8_t> square = Cell(cell, "■");
  ASSERT_EQ(square.size(), 26u * 26u);
  PixelRect ink = Ink(square.data(), 26, 26);
  ASSERT_FALSE(ink.Empty());
  // The square lies inside the cell with room around it, full inside its
  // border pixels and graded only on them.
  EXPECT_GT(ink.left, 0);
  EXPECT_GT(ink.top, 0);
  EXPECT_LT(ink.right, 26);
  EXPECT_LT(ink.bottom, 26);
  for (int32_t y = ink.top + 1; y < ink.bottom - 1; ++y) {
    for (int32_t x = ink.left + 1; x < ink.right - 1; ++x) EXPECT_EQ(square[y * 26 + x], 255) << x << "," << y;
  }
  std::vector<uint8_t> blank = Cell(cell, "　");
  EXPECT_EQ(blank, std::vector<uint8_t>(26 * 26, 0));
  // A half-width katakana is a single-byte character of its own.
  std::vector<uint8_t> kana = Cell(cell, "ｱ");
  EXPECT_FALSE(Ink(kana.data(), 26, 26).Empty());
}

TEST_F(GlyphRasterTest, BoldThickensToTheRightAndKeepsTheLeftEdge) {
  for (const char* c : {"｜", "目", "l"}) {
    std::vector<uint8_t> regular = Cell(GlyphCell{gothic, 26, 26, false, false}, c);
    std::vector<uint8_t> bold = Cell(GlyphCell{gothic, 26, 26, true, false}, c);
    PixelRect r = Ink(regular.data(), 26, 26), b = Ink(bold.data(), 26, 26);
    EXPECT_EQ(b.left, r.left) << c;
    EXPECT_GT(b.right, r.right) << c;
    EXPECT_EQ(b.top, r.top) << c;
    long sumRegular = 0, sumBold = 0;
    for (size_t k = 0; k < regular.size(); ++k) {
      sumRegular += regular[k];
      sumBold += bold[k];
    }
    EXPECT_GT(sumBold, sumRegular * 5 / 4) << c;
  }
}

TEST_F(GlyphRasterTest, VerticalCellsUseVerticalFormsAndTurnSingleBytes) {
  // Ink bounds in horizontal and vertical writing: the long vowel mark
  // turns upright, the full stop moves to the top right, a Latin letter
  // lies on its side, a kanji stays as it is.
  const int32_t n = 30;
  auto ink = [&](const char* c, bool vertical) {
    std::vector<uint8_t> cov = Cell(GlyphCell{gothic, n, n, false, vertical}, c);
    return Ink(cov.data(), n, n);
  };
  PixelRect dashH = ink("ー", false), dashV = ink("ー", true);
  EXPECT_GT(dashH.right - dashH.left, 3 * (dashH.bottom - dashH.top));
  EXPECT_GT(dashV.bottom - dashV.top, 3 * (dashV.right - dashV.left));
  PixelRect stopH = ink("。", false), stopV = ink("。", true);
  EXPECT_LT(stopH.right, n / 2);
  EXPECT_GT(stopH.top, n / 2);
  EXPECT_GT(stopV.left, n / 2);
  EXPECT_LT(stopV.bottom, n / 2);
  PixelRect lH = ink("l", false), lV = ink("l", true);
  EXPECT_GT(lH.bottom - lH.top, 3 * (lH.right - lH.left));
  EXPECT_GT(lV.right - lV.left, 3 * (lV.bottom - lV.top));
  PixelRect kanjiV = ink("漢", true);
  EXPECT_GT(kanjiV.right - kanjiV.left, n / 2);
  EXPECT_GT(kanjiV.bottom - kanjiV.top, n / 2);
}

TEST_F(GlyphRasterTest, CachedCoverageBelongsToItsCharacterAndCell) {
  const GlyphCell big{gothic, 26, 26, false, false}, small{gothic, 20, 20, false, false};
  const GlyphCell boldBig{gothic, 26, 26, true, false};
  std::vector<uint8_t> first = Cell(big, "あ");
  std::vector<uint8_t> other = Cell(big, "い");
  std::vector<uint8_t> smaller = Cell(small, "あ");
  std::vector<uint8_t> bolder = Cell(boldBig, "あ");
  EXPECT_NE(first, other);
  EXPECT_NE(first, bolder);
  EXPECT_EQ(smaller.size(), 400u);
  EXPECT_EQ(Cell(big, "あ"), first);
  // A fresh rasteriser draws the same.
  GlyphRaster fresh;
  const std::string s = Pair("あ");
  const uint8_t* again = fresh.CellCoverage(big, s.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(again, again + first.size()), first);
}

TEST_F(GlyphRasterTest, RequestsThatCannotBeDrawnDrawNothing) {
  struct Case {
    const char* what;
    GlyphCell cell;
    std::string pair;
    bool null;  // no coverage at all, else all zero
  };
  const Case cases[] = {
      {"no width", {gothic, 0, 26, false, false}, Pair("あ"), true},
      {"negative height", {gothic, 26, -3, false, false}, Pair("あ"), true},
      {"beyond the work limit", {gothic, 5000, 5000, false, false}, Pair("あ"), true},
      {"lead byte without trail", {gothic, 26, 26, false, false}, std::string("\x82\0", 2), false},
      {"zero bytes", {gothic, 26, 26, false, false}, std::string(2, '\0'), false},
  };
  for (const Case& c : cases) {
    const uint8_t* cov = raster.CellCoverage(c.cell, c.pair.c_str());
    if (c.null) {
      EXPECT_EQ(cov, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(cov, nullptr) << c.what;
    EXPECT_TRUE(Ink(cov, c.cell.width, c.cell.height).Empty()) << c.what;
  }
  // Text output with a font beyond the size limit, or far off the canvas.
  std::vector<uint8_t> canvas(64 * 64, 0);
  const GlyphCanvas target{canvas.data(), 64, 64, 64};
  EXPECT_TRUE(raster.DrawText(FontRequest{gothic, 100000, 0, 400, false}, Utf8ToSjis("あ"), target, 0, 0).Empty());
  EXPECT_TRUE(raster.DrawText(FontRequest{gothic, 40, 20, 400, false}, Utf8ToSjis("ああ"), target, INT32_MAX, 0).Empty());
  EXPECT_TRUE(raster.DrawText(FontRequest{gothic, 40, 20, 400, true}, Utf8ToSjis("ああ"), target, 0, INT32_MIN).Empty());
  EXPECT_EQ(canvas, std::vector<uint8_t>(64 * 64, 0));
}

TEST_F(GlyphRasterTest, CoverageSheetMatchesItsGolden) {
  // One row per cell form, the same characters in each: regular, bold,
  // vertical, and Mincho.
  const std::string text = "あ漢。ー「Ag";
  const int32_t n = 24;
  const std::string mincho = Utf8ToSjis("ＭＳ 明朝");
  const GlyphCell forms[] = {{gothic, n, n, false, false},
                             {gothic, n, n, true, false},
                             {gothic, n, n, false, true},
                             {mincho, n, n, false, false}};
  const std::string sjis = Utf8ToSjis(text);
  const int32_t columns = static_cast<int32_t>(sjis.size() / 2);
  DibSection sheet;
  ASSERT_TRUE(sheet.Create(columns * n, 4 * n, 24));
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t col = 0; col < columns; ++col) {
      const uint8_t* cov = raster.CellCoverage(forms[row], &sjis[2 * col]);
      ASSERT_NE(cov, nullptr);
      for (int32_t y = 0; y < n; ++y) {
        uint8_t* p = sheet.Row(row * n + y) + 3 * col * n;
        for (int32_t x = 0; x < n; ++x, p += 3) p[0] = p[1] = p[2] = cov[y * n + x];
      }
    }
  }
  ExpectGolden("coverage_sheet.bmp", sheet.EncodeBmp());
}

}  // namespace
}  // namespace tavrel::test
