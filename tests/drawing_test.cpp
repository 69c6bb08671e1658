// Direct drawing: the colour filters, bars and number displays the
// compositor draws, the draw family, the filter and gauge commands, and
// screenshots with their scaling rule.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "graphics/product_table.h"
#include "platform/events.h"
#include "platform/files/path_resolver.h"
#include "platform/fonts/font_library.h"
#include "platform/platform.h"
#include "tests/game_runner.h"
#include "tests/golden/golden.h"
#include "text/text_defaults.h"

namespace tavrel {
// Checks direct drawing by setting up engine state, letting the engine draw, and comparing the
// resulting pixels with values worked out separately in the tests. The fixture tests call the
// drawing functions and single commands on surfaces they have painted themselves. The others run a
// whole script in a temporary game folder and inspect the engine it leaves behind. Pixels pass
// through several surfaces: the composed scene, the screen buffer that the draw family paints, and
// the shown surface that stands for the window. Since drawing changes a surface in place, a test
// must repaint it before each case.
void Cmd_bar(Engine& e);
void Cmd_blt(Engine& e);
void Cmd_prnum(Engine& e);
}  // namespace tavrel

namespace tavrel::test {
namespace {

// Keeps the current width and height and replaces only the bitmap, so the surface must already
// have been given its size, by PrepareScreen or CreateSurface.
void Paint(DibImage& im, const RgbFn& rgb) { im.dib = PictureOf(im.dib.width, im.dib.height, rgb); }

// A picture of varied colours, so that every channel differs.
uint32_t Pattern(int32_t x, int32_t y) {
  // Each channel wraps at 256, which keeps it from spilling into its neighbour. Pattern(1, 0) has
  // red 7, green 63 and blue 1, so it is 0x073F01.
  return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 16 | static_cast<uint32_t>((x * 13 + 50) & 0xFF) << 8 |
         static_cast<uint32_t>((y * 11 + x) & 0xFF);
}

// An engine with screen-sized surfaces whose commands run directly on an
// argument line.
class DirectDrawing : public ::testing::Test {
 protected:
  // The engine gets a headless platform, and its game folder is pointed at the temporary one
  // before any command can look for a file. The surfaces must exist before scene() or Paint is
  // used.
  DirectDrawing() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    e.folders.game = PathResolver(game.dir());
    PrepareScreen(e, 640, 480);
    e.text.defaultFontFace = DefaultFontFaceName();
  }

  void Run(void (*command)(Engine&), const std::string& arguments) { RunOnLine(e, command, arguments); }

  DibImage& scene() { return e.graphics->scene; }

  // Declared before the engine, so it is constructed first and destroyed last: the engine's folder
  // setting refers to this game's directory.
  TestGame game;
  Engine e;
};

// The filters by their rule: negative 1 inverts every byte, monochrome
// takes the mean of the three channels through the product table with its
// colour, negative 2 inverts the result.
uint32_t FilteredByRule(uint32_t rgb, int negative, bool mono, uint32_t monoRgb) {
  uint32_t c[3] = {rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF};  // b, g, r
  // The place of the inversion matters. White with monochrome 0x808080 becomes 0 when inverted
  // first, since the mean is then 0, but 127 per channel when inverted last, from 255 - 128.
  if (negative == 1) {
    for (uint32_t& v : c) v = 255 - v;
  }
  if (mono) {
    // Integer division drops the remainder, so the channels 1, 1, 0 have a mean of 0.
    const uint32_t grey = (c[0] + c[1] + c[2]) / 3;
    const uint32_t m[3] = {monoRgb & 0xFF, monoRgb >> 8 & 0xFF, monoRgb >> 16 & 0xFF};
    // Both arrays run blue, green, red, so index k pairs each channel with the matching part of
    // the monochrome colour.
    for (int k = 0; k < 3; ++k) c[k] = Product(static_cast<uint8_t>(m[k]), static_cast<uint8_t>(grey));
  }
  if (negative == 2) {
    for (uint32_t& v : c) v = 255 - v;
  }
  return c[2] << 16 | c[1] << 8 | c[0];
}

TEST_F(DirectDrawing, ColorFiltersOverTheWholeScreenAndOverAnArea) {
  struct Case {
    int negative;
    bool mono;
    uint32_t monoRgb;
  };
  const Case cases[] = {{1, false, 0}, {2, false, 0}, {0, true, 0x808080}, {1, true, 0xFF8040},
                        {2, true, 0x20C0FF}, {3, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "nega " << c.negative << " mono " << c.mono << " " << std::hex << c.monoRgb);
    // A reference to the engine's own state. Each case assigns every filter field, so nothing
    // carries over from the case before.
    DrawingState& d = e.drawing;
    d.negative = c.negative;
    d.monochrome = c.mono;
    d.monoRed = static_cast<int32_t>(c.monoRgb >> 16);
    d.monoGreen = static_cast<int32_t>(c.monoRgb >> 8 & 0xFF);
    d.monoBlue = static_cast<int32_t>(c.monoRgb & 0xFF);
    const int expectedNegative = c.negative == 3 ? 0 : c.negative;  // other modes do nothing

    // The whole screen.
    Paint(scene(), Pattern);
    // The rectangle's right and bottom edges are inclusive, so 639 and 479 name the last column
    // and row of a 640 x 480 surface.
    ApplyColorFilters(e, ScreenRect{0, 0, 639, 479});
    int wrong = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        // Mismatches are summed and checked once after the loops, so a broken filter gives one
        // failure instead of up to 307200.
        wrong += scene().dib.PixelRgb(x, y) != FilteredByRule(Pattern(x, y), expectedNegative, c.mono, c.monoRgb);
      }
    }
    EXPECT_EQ(wrong, 0);

    // An inclusive area, clipped at the screen edge: only it changes.
    Paint(scene(), Pattern);
    // The right edge 700 lies past the surface. Columns 630 to 639 and rows 10 to 19 remain, 100
    // pixels in all. The scene was repainted just before, as the first call had already filtered
    // it in place.
    ApplyColorFilters(e, ScreenRect{630, 10, 700, 19});
    wrong = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        const bool inside = x >= 630 && y >= 10 && y <= 19;
        const uint32_t want = inside ? FilteredByRule(Pattern(x, y), expectedNegative, c.mono, c.monoRgb)
                                     : Pattern(x, y);
        wrong += scene().dib.PixelRgb(x, y) != want;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(DirectDrawing, MidGreyMonochromeHalvesTheBrightness) {
  e.drawing.monochrome = true;
  e.drawing.monoRed = e.drawing.monoGreen = e.drawing.monoBlue = 128;
  // Column 0 is white and the rest has the channels 90, 60 and 30. They differ on purpose: scaling
  // each channel without taking the mean would give three different values instead of one grey.
  Paint(scene(), [](int32_t x, int32_t) { return x == 0 ? 0xFFFFFFu : 0x5A3C1Eu; });
  ApplyColorFilters(e, ScreenRect{0, 0, 639, 479});
  EXPECT_EQ(scene().dib.PixelRgb(0, 0), 0x808080u);  // 255 · 128 / 255
  EXPECT_EQ(scene().dib.PixelRgb(1, 0), 0x1E1E1Eu);  // mean 60 → 60 · 128 / 255 = 30
}

TEST_F(DirectDrawing, BarsFillValueTimesWidthOverMaximum) {
  struct Case {
    int32_t value, width, maximum, filled;
  };
  // The filled width is value * width / maximum, rounded down: 2 * 3 / 4 gives 1 and 1 * 3 / 4
  // gives 0. A value above the maximum runs past the nominal width, 150 of 100 filling 150
  // columns. A zero or negative value, or a maximum of 0, fills nothing.
  const Case cases[] = {
      {50, 100, 100, 50}, {0, 100, 100, 0},  {-5, 100, 100, 0}, {150, 100, 100, 150},
      {10, 100, 0, 0},    {2, 3, 4, 1},      {1, 3, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum << " over " << c.width);
    Paint(scene(), [](int32_t, int32_t) { return 0u; });
    // The fields are value, x, y, width, height, maximum and colour. This bar starts at (5, 2) and
    // is 3 rows high.
    e.drawing.bars[7] = Bar{c.value, 5, 2, c.width, 3, c.maximum, 0xFF8000};
    DrawBarsAndNumbers(e, ScreenRect{0, 0, 639, 479});
    int wrong = 0;
    // The scanned strip is larger than any bar here, whose last column is 5 + 150 - 1 = 154, so
    // paint beyond the expected fill is counted too.
    for (int32_t y = 0; y < 8; ++y) {
      for (int32_t x = 0; x < 300; ++x) {
        const bool inside = x >= 5 && x < 5 + c.filled && y >= 2 && y < 5;
        wrong += scene().dib.PixelRgb(x, y) != (inside ? 0xFF8000u : 0u);
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // An x of -1 marks the slot as empty.
  e.drawing.bars[7].x = -1;
}

TEST_F(DirectDrawing, BarsAreDrawnOnlyInsideTheArea) {
  Paint(scene(), [](int32_t, int32_t) { return 0u; });
  e.drawing.bars[0] = Bar{100, 10, 10, 100, 10, 100, 0x00FF00};  // (10, 10) to (109, 19)
  e.drawing.bars[1] = Bar{100, -1, 0, 100, 10, 100, 0x0000FF};   // x −1: an empty slot
  // The area and the bar share columns 50 to 59 and rows 15 to 19, which makes the 50 green pixels
  // expected below.
  DrawBarsAndNumbers(e, ScreenRect{50, 15, 59, 30});
  int green = 0, other = 0;
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 120; ++x) {
      const uint32_t p = scene().dib.PixelRgb(x, y);
      // Green counts only where bar and area overlap. Green elsewhere, or any other colour but
      // black, goes to the second counter, which must stay 0.
      if (p == 0x00FF00u && x >= 50 && x <= 59 && y >= 15 && y <= 19) {
        ++green;
      } else if (p != 0) {
        ++other;
      }
    }
  }
  EXPECT_EQ(green, 50);
  EXPECT_EQ(other, 0);
}

// An empty file name in the chosen face is taken to mean that no usable font was found. The caller
// then skips its test, since no glyphs could be compared.
bool FontsInstalled() { return !ChooseFace(DefaultFontFaceName()).file.empty(); }

// The scene pixels of a number display's three-character area.
std::vector<uint32_t> AreaPixels(const DibImage& im, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  // Pixels are collected row by row from the top, so callers find (x, y) of the area at index y *
  // w + x.
  std::vector<uint32_t> out;
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) out.push_back(im.dib.PixelRgb(x, y));
  }
  return out;
}

TEST_F(DirectDrawing, NumberDisplaysShowThreePlacesBlendedByCoverage) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  constexpr int32_t kW = 10, kH = 20;
  // Repaints the whole scene in the background colour first, because the digits are blended over
  // what is already there. It then fills slot 3, draws, and returns the area of three 10 x 20
  // characters at (20, 30).
  auto show = [&](int32_t value, uint32_t color, uint32_t background) {
    Paint(scene(), [&](int32_t, int32_t) { return background; });
    e.drawing.numbers[3] = NumberDisplay{value, 20, 30, kW, kH, color};
    DrawBarsAndNumbers(e, ScreenRect{0, 0, 639, 479});
    return AreaPixels(scene(), 20, 30, 3 * kW, kH);
  };
  // White on black: the pixels are the coverage itself.
  const std::vector<uint32_t> coverage = show(123, 0xFFFFFF, 0);
  ExpectGolden("prnum_123.bmp", PictureOf(3 * kW, kH, [&](int32_t x, int32_t y) {
                                  return coverage[static_cast<size_t>(y * 3 * kW + x)];
                                }).EncodeBmp());
  int inked = 0;
  for (uint32_t p : coverage) {
    // Multiplying by 0x010101 copies the low byte into all three channels, as 0x5A becomes
    // 0x5A5A5A. The blend check below relies on this when it takes a single byte as the coverage.
    ASSERT_EQ(p, (p & 0xFF) * 0x010101u);  // grey: one coverage for all channels
    inked += p != 0;
  }
  // A blank display would pass the grey check above, so some ink is demanded as well.
  EXPECT_GT(inked, 30);

  // Nothing outside the area.
  int outside = 0;
  // Looks at what the last call of show left in the scene, so it has to come before the next one,
  // which repaints everything.
  for (int32_t y = 0; y < 60; ++y) {
    for (int32_t x = 0; x < 60; ++x) {
      if (x >= 20 && x < 20 + 3 * kW && y >= 30 && y < 30 + kH) continue;
      outside += scene().dib.PixelRgb(x, y) != 0;
    }
  }
  EXPECT_EQ(outside, 0);

  // A colour over a background: min(255, T[d][255 − c] + T[colour][c]).
  const std::vector<uint32_t> blended = show(123, 0xFF8020, 0x40A0F0);
  for (size_t i = 0; i < coverage.size(); ++i) {
    // The low byte is the whole coverage, as all three channels were found equal above.
    const uint8_t c = static_cast<uint8_t>(coverage[i]);
    uint32_t want = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint8_t d = static_cast<uint8_t>(0x40A0F0 >> shift), col = static_cast<uint8_t>(0xFF8020 >> shift);
      // The two weights add up to 255: at full coverage the background's weight is 0, and at
      // coverage 0 the text colour's is. The sum is capped before the shift, so an excess cannot
      // carry into the next channel.
      want |= std::min(255u, unsigned{Product(d, static_cast<uint8_t>(255 - c))} + Product(col, c)) << shift;
    }
    ASSERT_EQ(blended[i], want) << "pixel " << i;
  }

  // 1234 shows its first three characters; 7 is right-aligned after two
  // blanks.
  EXPECT_EQ(show(1234, 0xFFFFFF, 0), coverage);
  const std::vector<uint32_t> seven = show(7, 0xFFFFFF, 0);
  int leftInk = 0, rightInk = 0;
  for (int32_t y = 0; y < kH; ++y) {
    // The conditional yields the counter itself, not a copy, so the increment goes to the left
    // counter for the first two character cells (x below 20) and to the right one for the third.
    for (int32_t x = 0; x < 3 * kW; ++x) (x < 2 * kW ? leftInk : rightInk) += seven[static_cast<size_t>(y * 3 * kW + x)] != 0;
  }
  EXPECT_EQ(leftInk, 0);
  EXPECT_GT(rightInk, 5);
  e.drawing.numbers[3].x = -1;
}

TEST_F(DirectDrawing, NumberDisplaysOfSizesThatCannotBeDrawn) {
  // The sizes are zero, negative, far too large to allocate (30000 million pixels over three
  // characters), and ordinary but placed far off the screen. No pixels are compared: the demand is
  // that drawing returns.
  for (const NumberDisplay n : {NumberDisplay{5, 0, 0, 0, 20, 0xFFFFFF}, NumberDisplay{5, 0, 0, -4, 20, 0xFFFFFF},
                                NumberDisplay{5, 0, 0, 100000, 100000, 0xFFFFFF},
                                NumberDisplay{5, 2000000000, 2000000000, 1000, 1000, 0xFFFFFF}}) {
    e.drawing.numbers[0] = n;
    DrawBarsAndNumbers(e, ScreenRect{0, 0, 639, 479});
  }
  e.drawing.numbers[0].x = -1;
}

// What the filter and gauge commands store, and the areas they mark.
TEST_F(DirectDrawing, BarAndPrnumReplaceTheirSlotAndMarkOldAndNewAreas) {
  // Reset first, so that the bounds checked afterwards come from this one command.
  e.scene.dirty = ScreenRect{};
  Run(Cmd_bar, "3, 60, 10, 20, 30, 5, 100, #ff0000");
  const Bar& bar = e.drawing.bars[3];
  EXPECT_EQ(bar.value, 60);
  EXPECT_EQ(bar.x, 10);
  EXPECT_EQ(bar.y, 20);
  EXPECT_EQ(bar.width, 30);
  EXPECT_EQ(bar.height, 5);
  EXPECT_EQ(bar.maximum, 100);
  EXPECT_EQ(bar.color, 0xFF0000u);
  // The marked area may be larger than the bar but must contain it, hence the inequalities. Its
  // edges are inclusive: the right one is 10 + 30 - 1 = 39 and the bottom one 20 + 5 - 1 = 24.
  EXPECT_LE(e.scene.dirty.left, 10);
  EXPECT_LE(e.scene.dirty.top, 20);
  EXPECT_GE(e.scene.dirty.right, 39);
  EXPECT_GE(e.scene.dirty.bottom, 24);

  // Moved: the old place must be redrawn as well as the new one.
  e.scene.dirty = ScreenRect{};
  Run(Cmd_bar, "3, 60, 300, 400, 30, 5, 100, #00ff00");
  EXPECT_LE(e.scene.dirty.left, 10);
  EXPECT_LE(e.scene.dirty.top, 20);
  // The area now reaches from the old corner (10, 20) to the new far corner, 300 + 30 - 1 = 329
  // and 400 + 5 - 1 = 404. Without the old place, the earlier bar would remain on the screen.
  EXPECT_GE(e.scene.dirty.right, 329);
  EXPECT_GE(e.scene.dirty.bottom, 404);

  e.scene.dirty = ScreenRect{};
  Run(Cmd_prnum, "99, -12, 100, 50, 8, 16, #123456");
  const NumberDisplay& n = e.drawing.numbers[99];
  EXPECT_EQ(n.value, -12);
  EXPECT_EQ(n.x, 100);
  EXPECT_EQ(n.charWidth, 8);
  EXPECT_EQ(n.charHeight, 16);
  EXPECT_EQ(n.color, 0x123456u);
  EXPECT_LE(e.scene.dirty.left, 100);
  // A display is always three characters wide, whatever its value, so the right edge is 100 + 3 *
  // 8 - 1 = 123.
  EXPECT_GE(e.scene.dirty.right, 123);
  EXPECT_GE(e.scene.dirty.bottom, 65);
}

TEST(DrawingCommands, FiltersGaugesAndShadowDistance) {
  // The first and last slots, 0 and 99, are filled before the clear commands run, so a clear that
  // misses either end is noticed. Slot 5 is set afterwards and must survive.
  GameRun r = RunGameToEnd("shadedistance 3,-2",
                           "nega 2\nmonocro #80ff01\n"
                           "bar 0,1,2,3,4,5,6,#000001:bar 99,1,2,3,4,5,6,#000002\n"
                           "prnum 0,1,2,3,4,5,#000003:prnum 99,1,2,3,4,5,#000004\n"
                           "barclear:prnumclear\nprnum 5,1,2,3,4,5,#000005");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const Engine& e = *r.engine;
  EXPECT_EQ(e.drawing.negative, 2);
  EXPECT_TRUE(e.drawing.monochrome);
  EXPECT_EQ(e.drawing.monoRed, 0x80);
  EXPECT_EQ(e.drawing.monoGreen, 0xFF);
  EXPECT_EQ(e.drawing.monoBlue, 0x01);
  for (const Bar& bar : e.drawing.bars) EXPECT_EQ(bar.x, -1);
  // Slot 5 was given value 1 and x 2; an x of -1 in the others shows that they are empty.
  for (int i = 0; i < kNumberSlots; ++i) EXPECT_EQ(e.drawing.numbers[static_cast<size_t>(i)].x, i == 5 ? 2 : -1) << i;
  EXPECT_TRUE(e.text.shadeDistanceSet);
  EXPECT_EQ(e.text.shadeDx, 3);
  EXPECT_EQ(e.text.shadeDy, -2);

  GameRun off = RunGameToEnd("", "monocro #102030\nmonocro off");
  ASSERT_EQ(off.exitCode, 0) << off.errors;
  EXPECT_FALSE(off.engine->drawing.monochrome);
}

// Through the compositor: the filters change the scene, the bars drawn
// after them do not.
TEST(DrawingCommands, FiltersThenBarsOnTheComposedScene) {
  TestGame g;
  g.Write("white.bmp", PictureOf(640, 480, [](int32_t, int32_t) { return 0xFFFFFFu; }).EncodeBmp());
  g.Script(Game("", "bg \"white.bmp\",1\nmonocro #808080\nbar 0,50,10,10,100,5,100,#ff0000\nprint 1\n"
                    "nega 1\nbar 0,0,10,10,100,5,100,#ff0000\nprint 1\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // At the end: negative before monochrome, no bar: 0 everywhere.
  const DibSection& shown = r.engine->graphics->shown.dib;
  // This point lay inside the bar of the first print. The bar's value is 0 at the second, so
  // nothing of its red may remain.
  EXPECT_EQ(shown.PixelRgb(20, 12), 0u);
  EXPECT_EQ(shown.PixelRgb(320, 240), 0u);

  g.Script(Game("", "bg \"white.bmp\",1\nmonocro #808080\nbar 0,50,10,10,100,5,100,#ff0000\nprint 1\nend"));
  GameRun grey = g.Run();
  ASSERT_EQ(grey.exitCode, 0) << grey.errors;
  int wrong = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const bool bar = x >= 10 && x < 60 && y >= 10 && y < 15;
      // The bar fills 50 * 100 / 100 = 50 columns, 10 to 59. It must stay pure red: had the
      // monochrome filter run after it, it would be a grey made from the mean 85.
      wrong += grey.engine->graphics->shown.dib.PixelRgb(x, y) != (bar ? 0xFF0000u : 0x808080u);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(DrawingCommands, Errors) {
  const std::string monocro = "monocro命令の次は#rrggbbで色指定、もしくは、offでモノクロ指定を解除、です。";
  const std::string color = "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";
  struct Case {
    const char* script;
    const char* caption;
    std::string message;
  };
  // An argument to monocro that is neither a colour nor off gets that command's own message, while
  // one that starts with # but is malformed gets the general colour message. The slot numbers
  // tried lie just outside the range, at 100 and -1 for 0 to 99.
  const Case cases[] = {
      {"monocro on", "構文エラー", monocro},
      {"monocro 128", "構文エラー", monocro},
      {"monocro #12345g", "構文エラー", color},
      {"bar 0,1,2,3,4,5,6,$1", "構文エラー", color},
      {"prnum 0,1,2,3,4,5,#12", "構文エラー", color},
      {"bar 100,1,2,3,4,5,6,#000000", "エラー", "bar命令の番号100は範囲外です（0～99）。"},
      {"prnum -1,1,2,3,4,5,#000000", "エラー", "prnum命令の番号-1は範囲外です（0～99）。"},
      {"drawsp 1000,0,0,0,0", "エラー", "スプライト番号1000は範囲外です（0～999）。"},
  };
  for (const Case& c : cases) ExpectFatal(RunGameToEnd("", c.script), c.caption, c.message, c.script);
}

// The draw family paints the screen surface; the window shows it at draw.
TEST(DrawFamily, FillClearDrawAndOfscpy) {
  GameRun r = RunGameToEnd("", "drawfill 255,128,0:draw:drawclear");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const GraphicsState& g = *r.engine->graphics;
  EXPECT_EQ(g.shown.dib.PixelRgb(0, 0), 0xFF8000u);
  EXPECT_EQ(g.shown.dib.PixelRgb(639, 479), 0xFF8000u);
  EXPECT_EQ(g.screen.dib.PixelRgb(320, 240), 0u);  // cleared but not shown

  // ofscpy takes back what the window shows.
  GameRun back = RunGameToEnd("", "drawfill 0,0,255:draw:drawfill 0,255,0:ofscpy");
  ASSERT_EQ(back.exitCode, 0) << back.errors;
  // The second fill had turned the screen surface green without showing it, so blue here can only
  // have come back from the window.
  EXPECT_EQ(back.engine->graphics->screen.dib.PixelRgb(17, 300), 0x0000FFu);
  EXPECT_EQ(back.engine->graphics->screen.dib.bits, back.engine->graphics->shown.dib.bits);
}

// A picture different from Pattern everywhere.
uint32_t SpritePattern(int32_t x, int32_t y) { return 0x800000u | static_cast<uint32_t>(x * 8) << 8 | static_cast<uint32_t>(y * 60 + 1); }

TEST(DrawFamily, DrawspShowsOneSpriteOnBlackAndRepaintRestoresTheScene) {
  TestGame g;
  g.Write("back.bmp", PictureOf(640, 480, Pattern).EncodeBmp());
  // At 30 x 4 the terms of SpritePattern stay within a byte, with at most 29 * 8 = 232 and 3 * 60
  // + 1 = 181, so no channel disturbs another.
  g.Write("s.bmp", PictureOf(30, 4, SpritePattern).EncodeBmp());
  const std::string scene = "bg \"back.bmp\",1\nlsp 5,\":c;s.bmp\",100,50\nprint 1\n";
  // The whole sprite at (10, 20), again at half alpha at (10, 30), and
  // scaled by 100 % about (200, 100).
  g.Script(Game("", scene + "drawclear\ndrawsp 5,0,255,10,20:drawsp 5,0,128,10,30:drawsp2 5,0,255,200,100,100,100,0\n"
                            "draw\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const GraphicsState& gs = *r.engine->graphics;
  int wrong = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      uint32_t want = 0;
      if (x >= 10 && x < 40 && y >= 20 && y < 24) want = SpritePattern(x - 10, y - 20);
      if (x >= 10 && x < 40 && y >= 30 && y < 34) {
        const uint32_t s = SpritePattern(x - 10, y - 30);
        want = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          // Black adds nothing to the blend, so only the sprite's share is left: the red of 128
          // becomes 128 * 128 / 255 = 64.
          want |= uint32_t{Product(static_cast<uint8_t>(s >> shift), 128)} << shift;  // over black
        }
      }
      // drawsp2 takes the centre, not the corner. The 30 x 4 sprite about (200, 100) therefore
      // starts at 200 - 15 = 185 and 100 - 2 = 98.
      if (x >= 185 && x < 215 && y >= 98 && y < 102) want = SpritePattern(x - 185, y - 98);
      wrong += gs.shown.dib.PixelRgb(x, y) != want;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(gs.shown.dib.bits, gs.screen.dib.bits);
  EXPECT_EQ(gs.sprites[5].alpha, 255);  // the last drawsp2's alpha stays

  // The scene was not touched: repaint shows it again.
  g.Script(Game("", scene + "drawclear:drawsp 5,0,255,10,20:draw\nrepaint\nend"));
  GameRun again = g.Run();
  ASSERT_EQ(again.exitCode, 0) << again.errors;
  wrong = 0;
  const DibSection& shown = again.engine->graphics->shown.dib;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      // The sprite is back at the place lsp gave it, (100, 50). The position passed to drawsp
      // applied to that one drawing and did not move the sprite.
      const bool sprite = x >= 100 && x < 130 && y >= 50 && y < 54;
      wrong += shown.PixelRgb(x, y) != (sprite ? SpritePattern(x - 100, y - 50) : Pattern(x, y));
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(DrawFamily, Drawbg2AtFullSizeCopiesTheBackground) {
  TestGame g;
  g.Write("back.bmp", PictureOf(640, 480, Pattern).EncodeBmp());
  // Centred on the middle of the screen, at 100 % both ways and without rotation, each pixel maps
  // onto itself, so the result can be compared byte for byte.
  g.Script(Game("", "bg \"back.bmp\",1\ndrawclear:drawbg2 320,240,100,100,0:draw\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->graphics->shown.dib.bits, PictureOf(640, 480, Pattern).bits);
}

TEST(DrawFamily, DrawbgCopiesTheBackground) {
  TestGame g;
  g.Write("p.bmp", PictureOf(20, 10, Pattern).EncodeBmp());
  // The fill leaves 0x010203 on the screen surface, so the black expected around the small picture
  // proves that drawbg copied the whole background and not just the picture's part.
  g.Script(Game("", "drawfill 1,2,3\nconvgif \"p.bmp\"\ndrawbg\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibSection& screen = r.engine->graphics->screen.dib;
  int wrong = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      // The background was black before convgif put the picture at (0, 0).
      wrong += screen.PixelRgb(x, y) != (x < 20 && y < 10 ? Pattern(x, y) : 0u);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// drawtext composes the text window, background and text, onto the drawing
// buffer: the window's grey filter halves the white fill inside its
// rectangle, and the printed glyph lies on top.
TEST(DrawFamily, DrawtextComposesTheWindowOntoTheScreenSurface) {
  TestGame g;
  g.Script(Game("", "setwindow 10,10,5,2,20,20,0,0,0,0,0,#808080,0,0,99,99\n"
                    "あ\n"
                    "drawfill 255,255,255\ndrawtext\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibSection& screen = r.engine->graphics->screen.dib;
  EXPECT_EQ(screen.PixelRgb(60, 60), 0x808080u) << "inside the window, away from the glyph";
  EXPECT_EQ(screen.PixelRgb(150, 150), 0xFFFFFFu) << "outside the window";
  const std::vector<uint8_t>& coverage = r.engine->text.coverage;
  uint32_t brightest = 0;
  for (int32_t y = 10; y < 30; ++y) {
    for (int32_t x = 10; x < 30; ++x) {
      // Coverage is stored with 640 entries per row. The last fully covered pixel in the glyph's
      // 20 x 20 cell is kept; if there is none, the value stays 0 and the check below fails.
      if (coverage[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)] == 255) brightest = screen.PixelRgb(x, y);
    }
  }
  EXPECT_EQ(brightest, 0xFFFFFFu) << "a fully covered glyph pixel is the text colour";
}

TEST(DrawFamily, DrawspSetsCellAndAlphaWithinTheirLimits) {
  TestGame g;
  g.Write("s.bmp", PictureOf(30, 4, Pattern).EncodeBmp());
  struct Case {
    const char* args;
    int32_t cell, alpha;
  };
  // The picture has three cells, so a cell number of 9 is limited to 2 and -4 to 0. Alpha is
  // limited to 0 to 255 in the same way.
  const Case cases[] = {{"9,300", 2, 255}, {"-4,-20", 0, 0}, {"1,128", 1, 128}};
  for (const Case& c : cases) {
    g.Script(Game("", std::string("lsp 5,\":c/3,0,3;s.bmp\",0,0\ndrawclear:drawsp 5,") + c.args + ",10,10\nend"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->graphics->sprites[5].cell, c.cell) << c.args;
    EXPECT_EQ(r.engine->graphics->sprites[5].alpha, c.alpha) << c.args;
    // That cell was drawn over black at that alpha.
    const uint32_t s = Pattern(10 * c.cell + 3, 1);
    uint32_t want = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      want |= uint32_t{Product(static_cast<uint8_t>(s >> shift), static_cast<uint8_t>(c.alpha))} << shift;
    }
    EXPECT_EQ(r.engine->graphics->screen.dib.PixelRgb(13, 11), want) << c.args;
  }
}

TEST(DrawFamily, ScaledDrawingWithAbsurdArgumentsEnds) {
  TestGame g;
  g.Write("s.bmp", PictureOf(30, 4, Pattern).EncodeBmp());
  // Tries zero, negative and extreme scales, angles and positions, as well as sprites 6 and 7,
  // which were never loaded. The script only has to run to its end with exit code 0.
  g.Script(Game("", "lsp 5,\":c;s.bmp\",0,0\n"
                    "drawsp2 5,0,0,320,240,0,0,45\n"
                    "drawsp2 5,0,0,320,240,2147483647,2147483647,-2147483648\n"
                    "drawsp2 5,0,0,-2147483648,2147483647,-100,1,720\n"
                    "drawsp2 6,0,0,320,240,100,100,0\n"
                    "drawbg2 320,240,1000000,1000000,90:drawbg2 0,0,0,0,0:drawbg2 1,1,-50,-50,-30\n"
                    "drawsp 5,0,0,-2147483648,2147483647:drawsp 7,0,0,0,0\n"
                    "drawtext:draw\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibImage& bg = r.engine->graphics->background;
  // Drawing the background scaled and rotated must leave its own transparency mode, alpha and cell
  // count as they were.
  EXPECT_EQ(bg.transMode, kTransCopy);
  EXPECT_EQ(bg.alpha, 255);
  EXPECT_EQ(bg.cells, 1);
}

// blt stretches a rectangle of the button picture straight onto the window.
TEST_F(DirectDrawing, BltStretchesFromTheButtonPicture) {
  e.graphics->button.CreateSurface(4, 2);
  // Source pixel n, counted as x + 4 * y, gets the grey 0x10 * (n + 1), so each of the eight can
  // be told apart: (2, 1) is number 6 and has the colour 0x707070.
  Paint(e.graphics->button, [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x101010 * (y * 4 + x + 1)); });
  Paint(e.graphics->shown, [](int32_t, int32_t) { return 0xABCDEFu; });
  // Kept for the comparison after the cases, because blt must change the window's surface and
  // leave the screen buffer alone.
  const std::vector<uint8_t> screenBefore = e.graphics->screen.dib.bits;
  struct Case {
    const char* args;
    // Source pixel (x, y) of each destination pixel from (100, 100), or −1:
    // untouched.
    std::vector<std::vector<int>> from;  // rows of x + 4·y
  };
  // The arguments are the destination x, y, width and height, then the source x, y, width and
  // height. Stretching picks single pixels without averaging: halving the 4 x 2 picture to 2 x 1
  // takes columns 0 and 2 of the top row.
  const Case cases[] = {
      {"100,100,4,2,0,0", {{0, 1, 2, 3}, {4, 5, 6, 7}}},                     // sizes default to dw, dh
      {"100,100,4,2,2,1,2,1", {{6, 6, 7, 7}, {6, 6, 7, 7}}},                 // doubled
      {"100,100,2,1,0,0,4,2", {{0, 2, -1}, {-1, -1, -1}}},                   // halved
      {"100,100,3,1,3,0", {{3, -1, -1, -1}}},                                // beyond the source: untouched
      {"100,100,-2,1,0,0,2,1", {{-1, -1}}},                                  // mirrored to the left of 100
  };
  for (const Case& c : cases) {
    // Each case starts from a plain window, so pixels of the previous one cannot pass for its own.
    Paint(e.graphics->shown, [](int32_t, int32_t) { return 0xABCDEFu; });
    Run(Cmd_blt, c.args);
    for (size_t y = 0; y < c.from.size(); ++y) {
      for (size_t x = 0; x < c.from[y].size(); ++x) {
        const int s = c.from[y][x];
        const uint32_t want = s < 0 ? 0xABCDEFu : static_cast<uint32_t>(0x101010 * (s + 1));
        EXPECT_EQ(e.graphics->shown.dib.PixelRgb(100 + static_cast<int32_t>(x), 100 + static_cast<int32_t>(y)), want)
            << c.args << " at " << x << "," << y;
      }
    }
  }
  // Mirrored: the two pixels left of 100 take the source from right to left.
  EXPECT_EQ(e.graphics->shown.dib.PixelRgb(99, 100), 0x101010u);
  // These checks read what the last case in the table left in the window, so the mirrored case has
  // to stay last.
  EXPECT_EQ(e.graphics->shown.dib.PixelRgb(98, 100), 0x202020u);
  EXPECT_EQ(e.graphics->screen.dib.bits, screenBefore);
  // Absurd rectangles, and no button picture, do nothing harmful.
  Run(Cmd_blt, "-2147483648,-2147483648,2147483647,2147483647,-2147483648,0,-2147483648,-2147483648");
  // With the picture released, the next blt has no source. Nothing is compared after it; it only
  // has to return.
  e.graphics->button.Release();
  Run(Cmd_blt, "0,0,640,480,0,0");
}

// The screenshot scaling rule: every output pixel is the weighted mean of
// the source pixels under it, rounded to the nearest value.
TEST(Screenshot, AreaAveraging) {
  struct Case {
    const char* what;
    int32_t sw, sh;
    std::vector<uint32_t> source;  // blue bytes, rows top first
    int32_t w, h;
    std::vector<uint32_t> want;
  };
  // The values fit in the blue byte, which keeps the sums easy to follow. Of four pixels, 0 + 1 +
  // 0 + 1 gives 0.5 and rounds to 1, while a single 1 gives 0.25 and rounds to 0. In two to three,
  // the middle pixel lies half over each source pixel: (0 + 90) / 2 = 45.
  const Case cases[] = {
      {"three to two", 3, 1, {0, 30, 90}, 2, 1, {10, 70}},  // (2·0 + 30) / 3, (30 + 2·90) / 3
      {"four to one, half rounds up", 2, 2, {0, 1, 0, 1}, 1, 1, {1}},
      {"a quarter rounds down", 2, 2, {0, 0, 0, 1}, 1, 1, {0}},
      {"enlarged", 1, 2, {40, 80}, 2, 4, {40, 40, 40, 40, 80, 80, 80, 80}},
      {"two to three", 2, 1, {0, 90}, 3, 1, {0, 45, 90}},
  };
  for (const Case& c : cases) {
    const DibSection source = PictureOf(c.sw, c.sh, [&](int32_t x, int32_t y) { return c.source[static_cast<size_t>(y * c.sw + x)]; });
    DibImage out;
    ASSERT_TRUE(ScaleAreaAveraged(source, c.w, c.h, out)) << c.what;
    ASSERT_EQ(out.dib.width, c.w);
    ASSERT_EQ(out.dib.height, c.h);
    std::vector<uint32_t> got;
    for (int32_t y = 0; y < c.h; ++y) {
      for (int32_t x = 0; x < c.w; ++x) got.push_back(out.dib.PixelRgb(x, y));
    }
    EXPECT_EQ(got, c.want) << c.what;
  }

  // At its own size a copy; sizes that cannot be made give nothing.
  const DibSection screen = PictureOf(640, 480, Pattern);
  DibImage same;
  ASSERT_TRUE(ScaleAreaAveraged(screen, 640, 480, same));
  EXPECT_EQ(same.dib.bits, screen.bits);
  // Zero, negative and unmakeably large sizes must report failure and leave the output without a
  // bitmap.
  for (const auto& [w, h] : {std::pair{0, 10}, std::pair{-5, 10}, std::pair{100000, 100000}}) {
    DibImage none;
    EXPECT_FALSE(ScaleAreaAveraged(screen, w, h, none));
    EXPECT_FALSE(none.HasBitmap());
  }
}

TEST(Screenshot, TakeSaveAndRelease) {
  TestGame g;
  // savescreenshot2 keeps the picture, so it can be saved again, while savescreenshot releases it.
  // That is why c.bmp is written and d.bmp is not. e.bmp is missing because the picture was
  // deleted first, and f.bmp because a negative width takes no picture.
  g.Script(Game("", "drawfill 30,20,10\ngetscreenshot 160,120\n"
                    "savescreenshot2 \"a.bmp\":savescreenshot2 \"b.bmp\":savescreenshot \"c.bmp\"\n"
                    "savescreenshot \"d.bmp\"\n"
                    "getscreenshot 8,6:deletescreenshot:savescreenshot \"e.bmp\"\n"
                    "getscreenshot -160,120:savescreenshot \"f.bmp\"\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::string a = g.Read("a.bmp");
  EXPECT_EQ(a, g.Read("b.bmp"));
  EXPECT_EQ(a, g.Read("c.bmp"));
  DibSection shot;
  ASSERT_TRUE(shot.LoadBmpMemory(reinterpret_cast<const uint8_t*>(a.data()), a.size()));
  EXPECT_EQ(shot.width, 160);
  EXPECT_EQ(shot.height, 120);
  EXPECT_EQ(shot.BitCount(), 24);
  // A sparse grid of points is enough here, since the source was a single colour and averaging it
  // must give the same colour, 30, 20, 10 or 0x1E140A.
  for (int32_t y = 0; y < 120; y += 7) {
    for (int32_t x = 0; x < 160; x += 9) ASSERT_EQ(shot.PixelRgb(x, y), 0x1E140Au);
  }
  for (const char* gone : {"d.bmp", "e.bmp", "f.bmp"}) EXPECT_FALSE(g.Exists(gone)) << gone;
  EXPECT_FALSE(r.engine->graphics->screenshot.HasBitmap());
}

}  // namespace
}  // namespace tavrel::test
