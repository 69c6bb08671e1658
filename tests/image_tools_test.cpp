// The picture tools for authors, checked through the files they write: alpha
// pictures from shots on black and white, cutting and joining bitmaps, the
// placeholder picture, the font sheet, decoding onto the background, and the
// key-colour gradient.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <turbojpeg.h>
#include <vector>

#include "core/dib_image.h"
#include "platform/fonts/font_library.h"
#include "platform/image/jpeg_decoder.h"
#include "tests/game_runner.h"
#include "text/text_defaults.h"

namespace tavrel::test {
namespace {

// The pixels of a bitmap file, rows top first; empty when it is no bitmap.
struct Pixels {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;
  bool operator==(const Pixels&) const = default;
};

Pixels Decode(const std::string& bytes) {
  DibSection d;
  Pixels out;
  if (!d.LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return out;
  out.width = d.width;
  out.height = d.height;
  for (int32_t y = 0; y < d.height; ++y) {
    for (int32_t x = 0; x < d.width; ++x) out.rgb.push_back(d.PixelRgb(x, y));
  }
  return out;
}

Pixels Expect(int32_t w, int32_t h, std::vector<uint32_t> rgb) { return Pixels{w, h, std::move(rgb)}; }

std::ostream& operator<<(std::ostream& os, const Pixels& p) {
  os << p.width << "x" << p.height << std::hex;
  for (uint32_t v : p.rgb) os << " " << v;
  return os << std::dec;
}

GameRun RunIn(TestGame& g, const std::string& define, const std::string& start) {
  g.Script(Game(define, start + "\nend"));
  return g.Run();
}

bool FontsInstalled() { return !ChooseFace(DefaultFontFaceName()).file.empty(); }

// Shots of a small picture on black and on white, 5 × 4: a clear border of
// one column on the left, two on the right and a row above and below
// around a 2 × 2 interior: an opaque pixel (the same on both), a half
// transparent one (128 brighter on white), a clear one and a nearly opaque
// one.
uint32_t OnBlack(int32_t x, int32_t y) {
  if (x == 1 && y == 1) return 0x336699;
  if (x == 2 && y == 1) return 0x1E140A;
  return 0x000000;
}
uint32_t OnWhite(int32_t x, int32_t y) {
  if (x == 1 && y == 1) return 0x336699;
  if (x == 2 && y == 1) return 0x9E948A;
  if (x == 2 && y == 2) return 0x030303;
  return 0xFFFFFF;
}

TEST(AlphaFromBlackAndWhite, Bw2aTrimsAndPutsTheMaskOnTheRight) {
  TestGame g;
  g.Write("c_b.bmp", BitmapFile(5, 4, OnBlack));
  g.Write("c_w.bmp", BitmapFile(5, 4, OnWhite));
  GameRun r = RunIn(g, "", "bw2a \"c\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // Colour (the shot on black) left, mask right: 0 opaque, the mean of the
  // channel differences elsewhere; the clear pixel inside stays.
  EXPECT_EQ(Decode(g.Read("out/c.bmp")),
            Expect(4, 2, {0x336699, 0x1E140A, 0x000000, 0x808080, 0x000000, 0x000000, 0xFFFFFF, 0x030303}));
}

TEST(AlphaFromBlackAndWhite, Bw2a2StandsWhiteInAndBw2a3KeepsTheWholePicture) {
  TestGame g;
  g.Write("d_b.bmp", BitmapFile(3, 3, [](int32_t x, int32_t y) { return x == 1 && y == 1 ? 0x336699u : 0u; }));
  g.Write("b/e.bmp", BitmapFile(5, 4, OnBlack));
  g.Write("w/e.bmp", BitmapFile(5, 4, OnWhite));
  GameRun r = RunIn(g, "", "bw2a2 \"d\"\nbw2a3 \"e.bmp\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // (0xCC + 0x99 + 0x66) / 3 = 0x99.
  EXPECT_EQ(Decode(g.Read("out/d.bmp")), Expect(2, 1, {0x336699, 0x999999}));

  const Pixels whole = Decode(g.Read("out/e.bmp"));
  ASSERT_EQ(whole.width, 10);
  ASSERT_EQ(whole.height, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 5; ++x) {
      const uint32_t mask = OnBlack(x, y) == OnWhite(x, y) ? 0u
                            : x == 2 && y == 1         ? 0x808080u
                            : x == 2 && y == 2         ? 0x030303u
                                                       : 0xFFFFFFu;
      EXPECT_EQ(whole.rgb[static_cast<size_t>(y * 10 + x)], OnBlack(x, y)) << x << "," << y;
      EXPECT_EQ(whole.rgb[static_cast<size_t>(y * 10 + 5 + x)], mask) << x << "," << y;
    }
  }
}

TEST(AlphaFromBlackAndWhite, PicturesThatDoNotFit) {
  TestGame g;
  g.Write("f_b.bmp", BitmapFile(2, 2, OnBlack));
  g.Write("f_w.bmp", BitmapFile(3, 2, OnWhite));
  g.Write("clear_b.bmp", BitmapFile(3, 3, [](int32_t, int32_t) { return 0u; }));
  GameRun r = RunIn(g, "", "bw2a \"f\"\nbw2a2 \"clear\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_FALSE(g.Exists("out/f.bmp"));      // sizes differ
  EXPECT_FALSE(g.Exists("out/clear.bmp"));  // nothing but clear pixels

  ExpectFatal(RunIn(g, "", "bw2a \"none\""), "ロードエラー", "ファイルnone_b.bmpを開けません。");
  GameRun quiet = RunIn(g, "noloaderror", "bw2a \"none\":bw2a3 \"none\"");
  ASSERT_EQ(quiet.exitCode, 0) << quiet.errors;
  EXPECT_FALSE(g.Exists("out/none.bmp"));
}

uint32_t Pattern(int32_t x, int32_t y) { return static_cast<uint32_t>(0x102030 * (y * 4 + x + 1)) & 0xFFFFFF; }

TEST(CutAndChain, BmpcutWritesEachPieceByColumnAndRow) {
  TestGame g;
  g.Write("p.bmp", BitmapFile(4, 2, Pattern));
  GameRun r = RunIn(g, "", "bmpcut \"p.bmp\",2,2\nbmpcut \"p.bmp\",0,2\nbmpcut \"p.bmp\",-1,-1\nbmpcut \"p.bmp\",9,1");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(Decode(g.Read("_p.bmp00.bmp")), Expect(2, 1, {Pattern(0, 0), Pattern(1, 0)}));
  EXPECT_EQ(Decode(g.Read("_p.bmp10.bmp")), Expect(2, 1, {Pattern(2, 0), Pattern(3, 0)}));
  EXPECT_EQ(Decode(g.Read("_p.bmp01.bmp")), Expect(2, 1, {Pattern(0, 1), Pattern(1, 1)}));
  EXPECT_EQ(Decode(g.Read("_p.bmp11.bmp")), Expect(2, 1, {Pattern(2, 1), Pattern(3, 1)}));
  // No pieces for counts that leave nothing: only the four above exist.
  EXPECT_FALSE(g.Exists("_p.bmp20.bmp"));
  EXPECT_FALSE(g.Exists("_p.bmp80.bmp"));
}

TEST(CutAndChain, ChainbmpBuildsAStripInOut) {
  TestGame g;
  g.Write("a.bmp", BitmapFile(2, 2, Pattern));
  g.Write("b.bmp", BitmapFile(1, 1, [](int32_t, int32_t) { return 0xFEDCBAu; }));
  GameRun r = RunIn(g, "", "chainbmp \"a.bmp\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(Decode(g.Read("out.bmp")), Decode(g.Read("a.bmp")));
  r = RunIn(g, "", "chainbmp \"b.bmp\"\nchainbmp \"b.bmp\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(Decode(g.Read("out.bmp")),
            Expect(4, 2, {Pattern(0, 0), Pattern(1, 0), 0xFEDCBA, 0xFEDCBA, Pattern(0, 1), Pattern(1, 1), 0, 0}));
}

TEST(CutAndChain, AnOutBmpThatIsNoPictureIsReplaced) {
  std::string lying = BitmapFile(2, 2, Pattern);
  lying[18] = 0;  // biWidth 0x40000000
  lying[21] = 0x40;
  for (const std::string& out : {std::string("BM garbage"), lying, std::string()}) {
    TestGame g;
    g.Write("a.bmp", BitmapFile(3, 1, Pattern));
    g.Write("out.bmp", out);
    GameRun r = RunIn(g, "", "chainbmp \"a.bmp\"");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(Decode(g.Read("out.bmp")), Decode(g.Read("a.bmp")));
  }
}

TEST(Placeholder, CreatedummyShowsTheNameInBlackOnWhite) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  TestGame g;
  GameRun r = RunIn(g, "createdummy \"dummy.bmp\"", "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const Pixels p = Decode(g.Read("dummy.bmp"));
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  int32_t top = 480, bottom = -1, right = -1, other = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const uint32_t v = p.rgb[static_cast<size_t>(y * 640 + x)];
      if (v == 0) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        right = std::max(right, x);
      } else if (v != 0xFFFFFF) {
        ++other;
      }
    }
  }
  EXPECT_EQ(other, 0);  // drawn without smoothing
  // Nine characters about 50 wide (heavy strokes spread a little) from x 0
  // in a cell 100 high from y 180.
  EXPECT_GE(top, 180);
  EXPECT_LT(bottom, 280);
  EXPECT_GT(bottom - top, 40);
  EXPECT_GT(right, 350);
  EXPECT_LT(right, 500);
}

std::string Jpeg(int w, int h) {
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 37 % 251);
  tjhandle c = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  const int rc = tjCompress2(c, pixels.data(), w, 0, h, TJPF_BGR, &jpeg, &size, TJSAMP_444, 90, 0);
  std::string out = rc == 0 ? std::string(reinterpret_cast<char*>(jpeg), size) : std::string();
  tjFree(jpeg);
  tjDestroy(c);
  return out;
}

TEST(Convgif, DecodesOntoTheBackground) {
  TestGame g;
  const std::string jpeg = Jpeg(24, 16);
  ASSERT_FALSE(jpeg.empty());
  g.Write("photo.gif", jpeg);  // taken by its contents, not its name
  g.Write("garbage.gif", "GIF89a garbage");
  // SPB, 2 × 1 of one colour: the size, then each plane's first value and
  // one group of code 0.
  g.Write("flat.spb", std::string("\x00\x02\x00\x01\x11\x04\x40\xcc\x00", 9));
  GameRun r = RunIn(g, "", "convgif \"flat.spb\"\nconvgif \"photo.gif\"\nconvgif \"garbage.gif\"\nconvgif \"missing.gif\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  DibSection want;
  ASSERT_TRUE(DecodeJpeg(reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size(), want));
  const DibSection& bg = r.engine->graphics->background.dib;
  ASSERT_EQ(bg.width, 640);
  int wrong = 0;
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 40; ++x) wrong += bg.PixelRgb(x, y) != (x < 24 && y < 16 ? want.PixelRgb(x, y) : 0u);
  }
  EXPECT_EQ(wrong, 0);
  // The engine's own pictures by their extension.
  GameRun spb = RunIn(g, "", "convgif \"flat.spb\"");
  ASSERT_EQ(spb.exitCode, 0) << spb.errors;
  EXPECT_EQ(spb.engine->graphics->background.dib.PixelRgb(1, 0), 0x332211u);
  EXPECT_EQ(spb.engine->graphics->background.dib.PixelRgb(2, 0), 0u);
}

TEST(FontSheet, Font2bmpDrawsEveryDoubleByteCell) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  TestGame g;
  GameRun r = RunIn(g, "", "font2bmp \"ＭＳ ゴシック\",8,10\nfont2bmp \"ＭＳ ゴシック\",-8,10");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const Pixels sheet = Decode(g.Read("testfont.bmp"));
  ASSERT_EQ(sheet.width, 188 * 8);
  ASSERT_EQ(sheet.height, 60 * 10);
  // Line of the lead byte, column of the trail byte.
  auto ink = [&](int line, int column) {
    int n = 0;
    for (int32_t y = line * 10; y < line * 10 + 10; ++y) {
      for (int32_t x = column * 8; x < column * 8 + 8; ++x) n += sheet.rgb[static_cast<size_t>(y * sheet.width + x)] != 0xFFFFFF;
    }
    return n;
  };
  EXPECT_GT(ink(1, 0xA0 - 0x80 + 63), 5);  // あ (82 A0)
  EXPECT_GT(ink(0x88 - 0x81, 0x9F - 0x80 + 63), 5);  // 亜 (88 9F)
  EXPECT_EQ(ink(0, 0), 0);                 // the full-width space (81 40)
}

TEST(Gradation, KeyColourRowsBecomeAGradientAndTheirMaskIsSet) {
  TestGame g;
  // 3 × 5 colour with its mask on the right; magenta is the key. A key
  // pixel in the mask half counts for nothing.
  g.Write("g.bmp", BitmapFile(6, 5, [](int32_t x, int32_t y) -> uint32_t {
            if ((x == 0 && y == 1) || (x == 2 && y == 2) || (x == 1 && y == 3) || (x == 4 && y == 0)) return 0xFF00FF;
            return x < 3 ? 0x123456 : 0x202020;
          }));
  g.Write("one.bmp", BitmapFile(2, 3, [](int32_t x, int32_t y) { return x == 0 && y == 1 ? 0xFF00FFu : 0u; }));
  GameRun r = RunIn(g, "",
                    "lsp 0,\":a;g.bmp\",0,0:lsp 1,\":a;one.bmp\",0,0\n"
                    "sp_rgb_gradation 0,0,0,0,255,100,50,255,0,255,77\n"
                    "sp_rgb_gradation 1,10,20,30,255,255,255,255,0,255,300\n"
                    "sp_rgb_gradation 2,0,0,0,0,0,0,255,0,255,0\n"
                    "sp_rgb_gradation -1,0,0,0,0,0,0,255,0,255,0");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibSection& s = r.engine->graphics->sprites[0].dib;
  // Rows 1 … 3 hold the key: k = 0, 1, 2 of n = 3.
  EXPECT_EQ(s.PixelRgb(0, 1), 0x000000u);
  EXPECT_EQ(s.PixelRgb(2, 2), 0x7F3219u);  // (255 · 1) / 2, 100 / 2, 50 / 2
  EXPECT_EQ(s.PixelRgb(1, 3), 0xFF6432u);
  EXPECT_EQ(s.PixelRgb(3, 1), 0x4D4D4Du);
  EXPECT_EQ(s.PixelRgb(5, 2), 0x4D4D4Du);
  EXPECT_EQ(s.PixelRgb(4, 3), 0x4D4D4Du);
  EXPECT_EQ(s.PixelRgb(1, 1), 0x123456u);  // not the key
  EXPECT_EQ(s.PixelRgb(4, 1), 0x202020u);  // its mask
  EXPECT_EQ(s.PixelRgb(4, 0), 0xFF00FFu);  // in the mask half
  // A single row takes colour 1; the mask value is a byte.
  const DibSection& one = r.engine->graphics->sprites[1].dib;
  EXPECT_EQ(one.PixelRgb(0, 1), 0x0A141Eu);
  EXPECT_EQ(one.PixelRgb(1, 1), 0xFFFFFFu);

  ExpectFatal(RunIn(g, "", "sp_rgb_gradation 1000,0,0,0,0,0,0,0,0,0,0"), "エラー",
              "スプライト番号1000は範囲外です（0～999）。");
}

}  // namespace
}  // namespace tavrel::test
