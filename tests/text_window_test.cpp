// The text window: its record and commands, the erase rules, the background
// (colour filter or picture), the text layers recomposed exactly as the
// glyphs were drawn, the writing direction, text sprites of logsp, and
// golden pictures of glyphs in both directions, weights and shadows.
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/compositor.h"
#include "graphics/graphics_state.h"
#include "graphics/image_loader.h"
#include "platform/files/path_resolver.h"
#include "platform/fonts/font_library.h"
#include "platform/platform.h"
#include "tests/game_runner.h"
#include "tests/golden/golden.h"
#include "text/text_defaults.h"
#include "text/text_layer.h"
#include "text/text_state.h"
#include "text/text_window.h"

namespace tavrel {
void Cmd_setwindow(Engine& e);
void Cmd_setwindow2(Engine& e);
void Cmd_setwindow3(Engine& e);
void Cmd_tateyoko(Engine& e);
void Cmd_logsp(Engine& e);
void Cmd_logsph2(Engine& e);
}  // namespace tavrel

namespace tavrel::test {
namespace {

bool FontsInstalled() { return !ChooseFace(DefaultFontFaceName()).file.empty(); }

std::string SolidBmp(int32_t w, int32_t h, uint32_t rgb) {
  return BitmapFile(w, h, [rgb](int32_t, int32_t) { return rgb; });
}

// An engine with screen-sized surfaces whose commands run directly on an
// argument line.
class DirectWindow : public ::testing::Test {
 protected:
  DirectWindow() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    e.folders.game = PathResolver(game.dir());
    PrepareScreen(e, 640, 480);
    PrepareTextWindow(e);
  }

  void Run(void (*command)(Engine&), const std::string& arguments) { RunOnLine(e, command, arguments); }

  // A background of the given picture, composed onto the screen.
  void Background(const std::function<uint32_t(int32_t, int32_t)>& rgb) {
    const std::string bmp = BitmapFile(640, 480, rgb);
    e.graphics->background.dib.LoadBmpMemory(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size());
    RefreshScene(e);
    e.graphics->screen.dib.bits = e.graphics->scene.dib.bits;
  }

  // Prints UTF-8 text from a cell onward with the window's style.
  void Print(const std::string& utf8, int32_t column, int32_t row, GlyphStyle style) {
    const std::string text = Sjis(utf8);
    for (size_t i = 0; i + 1 < text.size(); i += 2, ++column) {
      int32_t x = 0, y = 0;
      TextCellPosition(e, column, row, &x, &y);
      RasterizeGlyph(e, text.data() + i, x, y, style, true, false);
    }
  }

  // The screen area (inclusive) as a picture.
  std::string Crop(const DibImage& from, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return BitmapFile(right - left + 1, bottom - top + 1,
                 [&](int32_t x, int32_t y) { return from.dib.PixelRgb(left + x, top + y); });
  }

  uint32_t Screen(int32_t x, int32_t y) const { return e.graphics->screen.dib.PixelRgb(x, y); }

  TestGame game;
  Engine e;
};

// setwindow stores the record in its order (pitches = size + spacing),
// with a colour and its rectangle or a picture whose size makes the right
// and bottom edges; setwindow2 changes only the background, keeping the
// rectangle, and shows the window.
TEST_F(DirectWindow, SetwindowStoresTheRecordAndSetwindow2KeepsTheRectangle) {
  Run(Cmd_setwindow, "10,20,5,3,20,22,2,4,0,0,1,#336699,5,6,300,200");
  const TextState& t = e.text;
  EXPECT_EQ(t.textX, 10);
  EXPECT_EQ(t.textY, 20);
  EXPECT_EQ(t.columns, 5);
  EXPECT_EQ(t.rows, 3);
  EXPECT_EQ(t.fontWidth, 20);
  EXPECT_EQ(t.fontHeight, 22);
  EXPECT_EQ(t.pitchX, 22);
  EXPECT_EQ(t.pitchY, 26);
  EXPECT_EQ(t.speed, 0);
  EXPECT_FALSE(t.bold);
  EXPECT_TRUE(t.shadow);
  EXPECT_EQ(t.windowColor, 0x336699);
  EXPECT_EQ((std::vector<int32_t>{t.windowLeft, t.windowTop, t.windowRight, t.windowBottom}),
            (std::vector<int32_t>{5, 6, 300, 200}));
  EXPECT_FALSE(t.windowShown);

  game.Write("w.bmp", SolidBmp(100, 50, 0x102030));
  game.Write("big.bmp", SolidBmp(200, 120, 0x405060));
  Run(Cmd_setwindow, R"(1,2,3,4,26,26,0,0,20,1,1,"w.bmp",7,8)");
  EXPECT_EQ(t.windowColor, -1);
  EXPECT_EQ(t.windowImageName, "w.bmp");
  EXPECT_EQ((std::vector<int32_t>{t.windowLeft, t.windowTop, t.windowRight, t.windowBottom}),
            (std::vector<int32_t>{7, 8, 106, 57}));

  Run(Cmd_setwindow2, R"(":c;big.bmp")");
  EXPECT_EQ(e.graphics->window.dib.width, 200);
  EXPECT_EQ((std::vector<int32_t>{t.windowLeft, t.windowTop, t.windowRight, t.windowBottom}),
            (std::vector<int32_t>{7, 8, 106, 57}));
  EXPECT_TRUE(t.windowShown);
  // The picture shows inside the kept rectangle widened by 2 px, not beyond.
  EXPECT_EQ(Screen(7, 8), 0x405060u);
  EXPECT_EQ(Screen(108, 59), 0x405060u);
  EXPECT_EQ(Screen(109, 30), 0u);

  Run(Cmd_setwindow2, "#ff0000");
  EXPECT_EQ(t.windowColor, 0xff0000);
  EXPECT_TRUE(t.windowImageName.empty());
  EXPECT_FALSE(e.graphics->window.HasBitmap());
  EXPECT_EQ(t.windowRight, 106);
}

// setwindow clears the lookback history; setwindow3 keeps it.
TEST_F(DirectWindow, SetwindowClearsTheLookbackAndSetwindow3KeepsIt) {
  e.lookback.history = {"a", "b"};
  Run(Cmd_setwindow3, "0,0,5,3,20,20,0,0,0,1,1,#999999,0,0,100,100");
  EXPECT_EQ(e.lookback.history.size(), 2u);
  Run(Cmd_setwindow, "0,0,5,3,20,20,0,0,0,1,1,#999999,0,0,100,100");
  EXPECT_TRUE(e.lookback.history.empty());
}

TEST(TextWindowCommands, ErrorsAreReportedWithTheirMessages) {
  struct Case {
    const char* start;
    const char* message;
  } cases[] = {
      {"setwindow 0,0,-1,3,20,20,0,0,0,1,1,#999999,0,0,100,100", "setwindowの縦横文字数指定が間違っています。"},
      {"setwindow3 0,0,3,-1,20,20,0,0,0,1,1,#999999,0,0,100,100", "setwindowの縦横文字数指定が間違っています。"},
      {"setcolor 256,#ffffff", "setcolorの番号は0-255です"},
      {"setcolor -1,#ffffff", "setcolorの番号は0-255です"},
  };
  for (const Case& c : cases) ExpectFatal(RunGame("", c.start), "エラー", c.message, c.start);

  // The refused entry writes nothing.
  GameRun r = RunGame("", "setcolor 3,#123456:setcolor 256,#ffffff");
  ASSERT_TRUE(r.engine);
  for (int n = 0; n < 256; ++n) EXPECT_EQ(r.engine->text.colorPalette[size_t(n)], n == 3 ? 0x123456 : 0) << n;
  // The rows are stored as read before the report.
  GameRun rows = RunGame("", "setwindow 0,0,4,-2,20,20,0,0,0,1,1,#999999,0,0,100,100");
  EXPECT_EQ(rows.engine->text.rows, -2);
}

// Which picture commands hide a shown window under each erase mode.
TEST(TextWindowCommands, EraseModesDecideWhichPictureCommandsHideTheWindow) {
  struct Case {
    int mode;
    const char* command;
    bool hides;
  } cases[] = {
      {0, "bg white,1", false},       {0, "ld c,\"a.bmp\",1", false}, {0, "lsp 1,\"a.bmp\",0,0", false},
      {1, "bg white,1", true},        {1, "ld c,\"a.bmp\",1", true},  {1, "cl c,1", true},
      {2, "bg white,1", true},        {2, "lsp 1,\"a.bmp\",0,0", true}, {2, "ld c,\"a.bmp\",1", false},
      {2, "cl c,1", false},           {2, "tal c,128,1", false},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("a.bmp", SolidBmp(20, 20, 0x808080));
    g.Script(Game("", "ld c,\"a.bmp\",1:erasetextwindow " + std::to_string(c.mode) + ":texton:" + c.command + ":end"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << c.command << "\n" << r.errors;
    EXPECT_EQ(!r.engine->text.windowShown, c.hides) << "erasetextwindow " << c.mode << ": " << c.command;
  }
}

// textoff hides the window whatever the erase mode, and the window chips go
// with it; texton brings both back.
TEST(TextWindowCommands, TextoffAndTextonTakeTheWindowChipsAlong) {
  TestGame g;
  g.Write("a.bmp", SolidBmp(20, 20, 0x808080));
  g.Script(Game("windowchip 5", "lsp 5,\"a.bmp\",0,0:erasetextwindow 0:texton:mov %1,1:textoff:end"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_FALSE(r.engine->text.windowShown);
  EXPECT_FALSE(r.engine->scene.sprites[5].visible);

  g.Script(Game("windowchip 5",
                "setwindow 0,0,3,3,20,20,0,0,0,1,1,#999999,0,0,300,200:lsph 5,\":c;a.bmp\",600,400:texton:end"));
  GameRun on = g.Run();
  ASSERT_EQ(on.exitCode, 0) << on.errors;
  EXPECT_TRUE(on.engine->text.windowShown);
  EXPECT_TRUE(on.engine->scene.sprites[5].visible);
  // The chip outside the window's rectangle was brought in with it.
  EXPECT_EQ(on.engine->graphics->screen.dib.PixelRgb(610, 410), 0x808080u);
  EXPECT_EQ(on.engine->graphics->screen.dib.PixelRgb(100, 100), 0x000000u);
}

// The background over a white picture: the colour multiplies each channel
// inside the rectangle (inclusive), white leaves it, black blacks it out,
// a picture is drawn at the rectangle's top-left.
TEST(TextWindowCompose, BackgroundIsAColourFilterOrAPicture) {
  struct Case {
    const char* window;
    uint32_t inside, corner, outside;
  } cases[] = {
      {"#999999,10,10,100,100", 0x999999, 0x999999, 0xffffff},
      {"#ff8000,10,10,100,100", 0xff8000, 0xff8000, 0xffffff},
      {"#ffffff,10,10,100,100", 0xffffff, 0xffffff, 0xffffff},
      {"#000000,10,10,100,100", 0x000000, 0x000000, 0xffffff},
      {"\":c;w.bmp\",10,10", 0x336699, 0x336699, 0xffffff},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("w.bmp", SolidBmp(91, 91, 0x336699));
    g.Script(Game("", std::string("bg white,1:setwindow 0,0,3,3,20,20,0,0,0,1,1,") + c.window + ":texton:end"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << c.window << "\n" << r.errors;
    const DibSection& s = r.engine->graphics->screen.dib;
    EXPECT_EQ(s.PixelRgb(50, 50), c.inside) << c.window;
    EXPECT_EQ(s.PixelRgb(100, 100), c.corner) << c.window;
    EXPECT_EQ(s.PixelRgb(101, 50), c.outside) << c.window;
    EXPECT_EQ(s.PixelRgb(9, 9), c.outside) << c.window;
  }
}

// What the glyphs left on the screen is what the compositor rebuilds from
// the text layers, whatever part of the screen it recomposes and whether
// the window is composed before the front sprites (several threads) or
// last (glyphs drawn in reading order, the shade distance not negative);
// the one-pixel shadow is the glyph's own and is not rebuilt.
TEST_F(DirectWindow, RecomposedTextMatchesWhatTheGlyphsDrew) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font";
  struct Case {
    const char* what;
    bool shadow, distance;
    int32_t dx, dy;
    bool windowBack;
  } cases[] = {
      {"no shadow", false, false, 0, 0, false},
      {"shade distance", true, true, 3, 2, false},
      {"shade distance, window back", true, true, 1, 3, true},
      {"no shadow, window back", false, false, 0, 0, true},
  };
  for (const Case& c : cases) {
    Background([](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7 & 0xFF) << 16 | (y * 5 & 0xFF) << 8 | 0x80); });
    e.switches.windowBack = c.windowBack;
    e.text.shadow = c.shadow;
    e.text.shadeDistanceSet = c.distance;
    e.text.shadeDx = c.dx;
    e.text.shadeDy = c.dy;
    e.text.windowShown = false;
    ClearTextWindow(e);
    ShowTextWindow(e);
    ASSERT_TRUE(e.text.windowShown) << c.what;
    GlyphStyle style = WindowGlyphStyle(e);
    Print("漢字かなAbc", 0, 0, style);
    style.color = Rgb8{255, 0, 64};
    style.bold = false;
    Print("赤い字です", 2, 1, style);
    const std::vector<uint8_t> drawn = e.graphics->screen.dib.bits;
    RefreshScene(e);
    EXPECT_TRUE(e.graphics->scene.dib.bits == drawn) << c.what;
    RefreshScene(e, ScreenRect{30, 20, 90, 70});
    EXPECT_TRUE(e.graphics->scene.dib.bits == drawn) << c.what << ", part of the window";
  }
  // The one-pixel shadow darkens right of the glyph on the screen only.
  e.text.shadow = true;
  e.text.shadeDistanceSet = false;
  ClearTextWindow(e);
  Print("一", 0, 0, WindowGlyphStyle(e));
  RefreshScene(e);
  int darker = 0;
  for (int32_t y = 16; y < 42; ++y) {
    for (int32_t x = 21; x < 48; ++x) {
      darker += Screen(x, y) != e.graphics->scene.dib.PixelRgb(x, y);
    }
  }
  EXPECT_GT(darker, 10);
}

// The three shadows on white, read against the recorded coverage: the pixel
// right of a pixel with coverage a (and none of its own) is 255 − a; with a
// shade distance the pixel at that distance is; ruby's shadow makes it a
// quarter of white wherever a is above 64. Without shadow nothing darkens.
TEST_F(DirectWindow, ShadowFormsDarkenByTheCoverage) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font";
  struct Case {
    const char* what;
    bool shadow, ruby, distance;
    int32_t dx, dy;
  } cases[] = {
      {"one pixel", true, false, false, 1, 0},
      {"shade distance", true, false, true, 3, 2},
      {"ruby", true, true, false, 1, 0},
      {"none", false, false, false, 1, 0},
  };
  for (const Case& c : cases) {
    Background([](int32_t, int32_t) { return 0xffffffu; });
    ClearTextWindow(e);
    e.text.shadeDistanceSet = c.distance;
    e.text.shadeDx = c.dx;
    e.text.shadeDy = c.dy;
    GlyphStyle style = WindowGlyphStyle(e);
    style.shadow = c.shadow;
    style.ruby = c.ruby;
    style.color = Rgb8{0, 0, 255};
    if (c.ruby) style.width = style.height = 13;
    const std::string glyph = Sjis("ロ");
    RasterizeGlyph(e, glyph.data(), 100, 100, style, true, false);
    auto cov = [&](int32_t x, int32_t y) { return e.text.coverage[size_t(y) * 640 + size_t(x)]; };
    int checked = 0;
    for (int32_t y = 100; y < 100 + style.height; ++y) {
      for (int32_t x = 100; x < 100 + style.width; ++x) {
        const uint8_t a = cov(x, y);
        const int32_t sx = x + c.dx, sy = y + c.dy;
        if (a == 0 || cov(sx, sy) != 0) continue;
        uint32_t expected = 0xffffff;
        if (c.shadow && !c.ruby) expected = (255u - a) * 0x010101u;
        if (c.ruby && a > 64) expected = 0x3f3f3f;
        EXPECT_EQ(Screen(sx, sy), expected) << c.what << " at " << sx << "," << sy << " coverage " << int(a);
        ++checked;
      }
    }
    EXPECT_GT(checked, 10) << c.what;
  }
}

// A glyph shown at once reaches the window's picture in its cell (with the
// shade distance) and nowhere else; one not shown stays on the screen
// surface only.
TEST_F(DirectWindow, ShowNowShowsTheCellOnly) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font";
  Background([](int32_t, int32_t) { return 0x808080u; });
  e.graphics->shown.dib.bits = e.graphics->screen.dib.bits;
  e.text.shadeDistanceSet = true;
  e.text.shadeDx = 4;
  e.text.shadeDy = 3;
  const std::string glyphs = Sjis("国国");
  RasterizeGlyph(e, glyphs.data(), 200, 100, WindowGlyphStyle(e), false, false);
  RasterizeGlyph(e, glyphs.data(), 50, 50, WindowGlyphStyle(e), false, true);
  const DibSection& shown = e.graphics->shown.dib;
  int inCell = 0, elsewhere = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const bool cell = x >= 50 && x < 50 + 26 + 4 && y >= 50 && y < 50 + 26 + 3;
      if (cell) {
        inCell += shown.PixelRgb(x, y) != 0x808080u;
        EXPECT_EQ(shown.PixelRgb(x, y), Screen(x, y)) << x << "," << y;
      } else {
        elsewhere += shown.PixelRgb(x, y) != 0x808080u;
      }
    }
  }
  EXPECT_GT(inCell, 50);
  EXPECT_EQ(elsewhere, 0);
}

// texthide and the lookback viewer leave the text out, TextMode 0 the whole
// window; a clear empties the layers.
TEST_F(DirectWindow, HiddenTextTextModeZeroAndClear) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font";
  Background([](int32_t, int32_t) { return 0xffffffu; });
  ShowTextWindow(e);
  const std::vector<uint8_t> empty = e.graphics->screen.dib.bits;
  Print("文字", 0, 0, WindowGlyphStyle(e));
  auto recomposed = [&] {
    RefreshScene(e);
    return e.graphics->scene.dib.bits;
  };
  EXPECT_FALSE(recomposed() == empty);
  e.text.textHidden = true;
  EXPECT_TRUE(recomposed() == empty) << "texthide";
  e.text.textHidden = false;
  e.text.lookbackViewing = true;
  EXPECT_TRUE(recomposed() == empty) << "lookback viewer";
  e.text.lookbackViewing = false;
  e.text.textMode = 0;
  EXPECT_EQ(recomposed(), std::vector<uint8_t>(e.graphics->background.dib.bits)) << "textmode 0";
  e.text.textMode = 1;
  e.text.curCol = 4;
  ClearTextWindow(e);
  EXPECT_EQ(e.text.curCol, 0);
  EXPECT_TRUE(recomposed() == empty) << "cleared";
  EXPECT_TRUE(e.graphics->screen.dib.bits == empty) << "a shown window is shown cleared at once";
}

// Cells by column and row: lines down the window, or in vertical writing
// right to left.
TEST_F(DirectWindow, CellPositionsInBothDirections) {
  TextState& t = e.text;
  t.textX = 10;
  t.textY = 20;
  t.pitchX = 30;
  t.pitchY = 32;
  t.columns = 5;
  struct Case {
    bool vertical;
    int32_t column, row, x, y;
  } cases[] = {
      {false, 0, 0, 10, 20}, {false, 3, 2, 100, 84}, {true, 0, 0, 130, 20}, {true, 3, 2, 70, 116}, {true, 0, 4, 10, 20},
  };
  for (const Case& c : cases) {
    t.vertical = c.vertical;
    int32_t x = 0, y = 0;
    TextCellPosition(e, c.column, c.row, &x, &y);
    EXPECT_EQ(x, c.x) << c.vertical << " " << c.column << "," << c.row;
    EXPECT_EQ(y, c.y) << c.vertical << " " << c.column << "," << c.row;
  }
}

// tateyoko takes effect at once on an empty page, else from the next one.
TEST_F(DirectWindow, TateyokoWaitsForTheNextPageUnlessThePageIsEmpty) {
  TextState& t = e.text;
  t.curCol = 3;
  Run(Cmd_tateyoko, "1");
  EXPECT_TRUE(t.verticalRequest);
  EXPECT_FALSE(t.vertical);
  t.curCol = 0;
  t.curRow = 1;
  Run(Cmd_tateyoko, "1");
  EXPECT_FALSE(t.vertical);
  t.curRow = 0;
  Run(Cmd_tateyoko, "1");
  EXPECT_TRUE(t.vertical);
  Run(Cmd_tateyoko, "0");
  EXPECT_FALSE(t.vertical);
}

// setfont names the face of the next clear; the reset brings the record back
// to its defaults.
TEST(TextWindowCommands, SetfontWaitsForTheClearAndTheResetRestoresTheDefaults) {
  GameRun r = RunGameToEnd("", "setfont \"ＭＳ 明朝\":mov $1,\"x\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->text.fontFace, DefaultFontFaceName());
  GameRun cleared = RunGameToEnd("", "setfont \"ＭＳ 明朝\":textclear");
  EXPECT_EQ(cleared.engine->text.fontFace, Sjis("ＭＳ 明朝"));

  TestGame g;
  g.Write("w.bmp", SolidBmp(10, 10, 0x123456));
  g.Script(Game("", "if %250=1 goto *after\nmov %250,1\n"
                    "setwindow 1,2,3,4,5,6,7,8,9,0,0,\"w.bmp\",5,5:textmode 0:erasetextwindow 2:indent 3:texthide\n"
                    "reset\n*after\nend"));
  GameRun reset = g.Run();
  ASSERT_EQ(reset.exitCode, 0) << reset.errors;
  const TextState& t = reset.engine->text;
  EXPECT_EQ((std::vector<int32_t>{t.textX, t.textY, t.columns, t.rows, t.fontWidth, t.fontHeight, t.pitchX, t.pitchY,
                                  t.speed, t.windowColor, t.windowLeft, t.windowTop, t.windowRight, t.windowBottom,
                                  t.textMode, t.eraseMode, t.indent}),
            (std::vector<int32_t>{21, 16, 23, 16, 26, 26, 26, 28, 20, 0x999999, 0, 0, 640, 480, 1, 1, 0}));
  EXPECT_TRUE(t.bold && t.shadow);
  EXPECT_FALSE(t.eraseModeKeepOnSome || t.textHidden || t.windowShown);
  EXPECT_TRUE(t.windowImageName.empty());
  EXPECT_FALSE(reset.engine->graphics->window.HasBitmap());
}

// logsp: a picture of Columns × PitchX by Rows × PitchY (with the shadow's
// pixel and 2 px more), one colour and mask cell per colour, the text
// wrapped at the line length; the marker tag; logsph2 with its own font
// size, invisible, the window's font kept.
TEST_F(DirectWindow, LogspLaysTheTextOutInTheWindowsFont) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font";
  TextState& t = e.text;
  t.columns = 4;
  t.rows = 2;
  t.fontWidth = t.fontHeight = 20;
  t.pitchX = 22;
  t.pitchY = 24;
  Run(Cmd_logsp, R"(7,"一二三四五六",30,40,#ff0000,#00ff00)");
  const DibImage& im = e.graphics->sprites[7];
  const SpriteState& s = e.scene.sprites[7];
  EXPECT_EQ(s.tag, "bklg");
  EXPECT_EQ(im.tag, "bklg");
  EXPECT_TRUE(s.visible);
  EXPECT_EQ((std::vector<int32_t>{s.x, s.y}), (std::vector<int32_t>{30, 40}));
  const int32_t w = 4 * 22 + 1 + 2, h = 2 * 24 + 2;
  ASSERT_EQ(im.dib.width, 2 * 2 * w);
  ASSERT_EQ(im.dib.height, h);
  EXPECT_EQ(im.cells, 2);
  EXPECT_EQ(im.transMode, kTransAlphaMask);
  EXPECT_EQ(im.alpha, 255);
  // The middle of the first stroke of 一 (row 0) and of 五 (the first cell of
  // row 1): coloured in each cell's colour, covered in each mask.
  auto litIn = [&](int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t mask) {
    int lit = 0;
    for (int32_t y = top; y <= bottom; ++y) {
      for (int32_t x = left; x <= right; ++x) lit += (im.dib.PixelRgb(x, y) & mask) == mask;
    }
    return lit;
  };
  EXPECT_GT(litIn(0, 0, 20, 22, 0xff0000), 5);
  EXPECT_GT(litIn(0, 24, 20, 46, 0xff0000), 5) << "wrapped to the second line";
  EXPECT_EQ(litIn(0, 24, 20, 46, 0x00ff00), 0);
  EXPECT_GT(litIn(2 * w, 24, 2 * w + 20, 46, 0x00ff00), 5);
  int covered = 0;
  for (int32_t x = w; x < 2 * w; ++x) covered += im.dib.PixelRgb(x, 10) != 0xffffff;
  EXPECT_GT(covered, 5);

  // Vertical writing: the first line is the rightmost column, two
  // characters long, so 三 starts the second column.
  t.vertical = true;
  Run(Cmd_logsp, R"(9,"一二三",0,0)");
  const DibImage& tall = e.graphics->sprites[9];
  ASSERT_EQ(tall.dib.width, 2 * w);
  const int32_t firstLine = 3 * 22, secondLine = 2 * 22;
  auto litAt = [&](int32_t left, int32_t top) {
    int lit = 0;
    for (int32_t y = top; y < top + 20; ++y) {
      for (int32_t x = left; x < left + 20; ++x) lit += tall.dib.PixelRgb(x, y) != 0;
    }
    return lit;
  };
  EXPECT_GT(litAt(firstLine, 0), 5);
  EXPECT_GT(litAt(firstLine, 24), 5);
  EXPECT_GT(litAt(secondLine, 0), 5);
  EXPECT_EQ(litAt(secondLine, 24), 0);
  t.vertical = false;

  Run(Cmd_logsph2, R"(8,"あ",0,0,10,12,2,0)");
  const DibImage& small = e.graphics->sprites[8];
  EXPECT_FALSE(e.scene.sprites[8].visible);
  EXPECT_EQ(small.dib.width, 2 * (4 * 12 + 1 + 2));
  EXPECT_EQ(small.dib.height, 2 * 12 + 2);
  EXPECT_EQ((std::vector<int32_t>{t.fontWidth, t.fontHeight, t.pitchX, t.pitchY}),
            (std::vector<int32_t>{20, 20, 22, 24}));
}

// Glyphs pixel for pixel: horizontal lines in the window's bold white with
// the one-pixel shadow, a regular coloured line without shadow and a line
// with a shade distance, over a colour filter; vertical lines over a
// picture background.
TEST_F(DirectWindow, GlyphsMatchTheirGoldens) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font";
  TextState& t = e.text;
  auto checker = [](int32_t x, int32_t y) { return ((x / 8 + y / 8) & 1) ? 0xe0c080u : 0x406080u; };

  Background(checker);
  t.textX = 8;
  t.textY = 6;
  t.pitchX = 26;
  t.pitchY = 30;
  t.windowLeft = 0;
  t.windowTop = 0;
  t.windowRight = 260;
  t.windowBottom = 100;
  t.windowColor = 0x6080c0;
  ShowTextWindow(e);
  Print("漢字とかなAb、", 0, 0, WindowGlyphStyle(e));
  GlyphStyle red = WindowGlyphStyle(e);
  red.bold = false;
  red.shadow = false;
  red.color = Rgb8{255, 80, 40};
  Print("赤い字「細」", 0, 1, red);
  t.shadeDistanceSet = true;
  t.shadeDx = 2;
  t.shadeDy = 2;
  GlyphStyle yellow = WindowGlyphStyle(e);
  yellow.color = Rgb8{255, 255, 0};
  Print("影の距離", 0, 2, yellow);
  ExpectGolden("text_window_horizontal.bmp", Crop(e.graphics->screen, 0, 0, 263, 103));

  game.Write("pane.bmp", BitmapFile(140, 200, [](int32_t x, int32_t y) { return static_cast<uint32_t>(0x202020 + (x + y) / 2); }));
  t.windowColor = -1;
  LoadImageTag(e, e.graphics->window, "pane.bmp");
  t.shadeDistanceSet = false;
  t.windowLeft = 300;
  t.windowTop = 10;
  t.windowRight = 439;
  t.windowBottom = 209;
  t.textX = 310;
  t.textY = 20;
  t.columns = 4;
  t.pitchX = 30;
  t.pitchY = 27;
  t.vertical = true;
  e.text.windowShown = false;
  ClearTextWindow(e);
  ShowTextWindow(e);
  Print("縦書き「ー」、", 0, 0, WindowGlyphStyle(e));
  GlyphStyle regular = WindowGlyphStyle(e);
  regular.bold = false;
  regular.color = Rgb8{160, 255, 160};
  Print("あいうAB", 0, 1, regular);
  ExpectGolden("text_window_vertical.bmp", Crop(e.graphics->screen, 300, 10, 441, 211));
}

}  // namespace
}  // namespace tavrel::test
