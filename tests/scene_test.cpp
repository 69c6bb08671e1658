// The scene commands: sprites (positions, visibility, the alpha rules of lsp,
// msp and amsp, reuse of a loaded tag, clearing), the dirty rectangle each
// change leaves, the forms of bg with centring and placement, standing
// pictures and their layout, humanz, humanorder, window chips, the errors,
// and which commands hide the text window first.
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/graphics_state.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "tests/game_runner.h"

namespace tavrel {
void Cmd_allsphide(Engine& e);
void Cmd_allspresume(Engine& e);
void Cmd_amsp(Engine& e);
void Cmd_bg(Engine& e);
void Cmd_cell(Engine& e);
void Cmd_cl(Engine& e);
void Cmd_csp(Engine& e);
void Cmd_humanorder(Engine& e);
void Cmd_ld(Engine& e);
void Cmd_lsp(Engine& e);
void Cmd_lsph(Engine& e);
void Cmd_msp(Engine& e);
void Cmd_spreload(Engine& e);
void Cmd_tal(Engine& e);
void Cmd_vsp(Engine& e);
}  // namespace tavrel

namespace tavrel::test {
namespace {

std::string SolidBmp(int32_t w, int32_t h, uint32_t color = 0x808080) {
  return BitmapFile(w, h, [color](int32_t, int32_t) { return color; });
}
// A picture whose every pixel tells where it lies: red = x, green = y.
uint32_t Coded(int32_t x, int32_t y) { return static_cast<uint32_t>(x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40; }

std::string RectText(const ScreenRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

GameRun RunWithPictures(const std::string& define, const std::string& start) {
  TestGame g;
  g.Write("a.bmp", SolidBmp(30, 40));
  g.Write("b.bmp", SolidBmp(8, 8));
  g.Write("two.bmp", SolidBmp(120, 40));  // two alpha-mask cells: 30 wide each
  g.Write("stand.bmp", SolidBmp(100, 200));
  g.Write("cells.bmp", SolidBmp(100, 50));  // two opaque cells of 50
  g.Script(Game(define, start + "\nend"));
  return g.Run();
}

TEST(SceneSprites, LoadMoveAlphaAndClear) {
  TestGame g;
  g.Write("a.bmp", SolidBmp(30, 40));
  g.Write("b.bmp", SolidBmp(8, 8));
  g.Write("gone.bmp", SolidBmp(4, 4));
  g.Script(Game("", R"(lsp 1,"a.bmp",10,20,128
lsph 2,"a.bmp",3,4
lsp 3,"a.bmp",0,0
msp 3,5,-5,-55
lsp 4,"a.bmp",0,0,100
msp 4,0,0,-300
lsp 5,"a.bmp",0,0
amsp 5,7,8,300
lsp 6,":c/3,100,0;gone.bmp",0,0,50
cell 6,2
fileremove "gone.bmp"
lsp 6,":c/3,100,0;gone.bmp",1,2
lsp 7,"a.bmp",0,0,90
lsp 7,"b.bmp",0,0
lsp 8,"a.bmp",11,12
csp 8
vsp 8,0
lsp 9,"*3"
mov %0,1
msp 1,1,1,-1
amsp 1,%0+1,2
end)"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const SceneState& s = r.engine->scene;
  const GraphicsState& p = *r.engine->graphics;
  // lsp shows at the given place with the given alpha; lsph hides.
  EXPECT_TRUE(s.sprites[1].visible);
  EXPECT_EQ(s.sprites[1].x, 2);
  EXPECT_EQ(s.sprites[1].y, 2);
  EXPECT_EQ(p.sprites[1].alpha, 127);
  EXPECT_FALSE(s.sprites[2].visible);
  EXPECT_EQ(s.sprites[2].x, 3);
  EXPECT_EQ(s.sprites[2].tag, "a.bmp");
  // msp moves relatively; alpha -1 counts as 255; the sum is clamped.
  EXPECT_EQ(s.sprites[3].x, 5);
  EXPECT_EQ(s.sprites[3].y, -5);
  EXPECT_EQ(p.sprites[3].alpha, 200);
  EXPECT_EQ(p.sprites[4].alpha, 0);
  EXPECT_EQ(s.sprites[5].x, 7);
  EXPECT_EQ(s.sprites[5].y, 8);
  EXPECT_EQ(p.sprites[5].alpha, 255);
  // The same tag again: the picture is kept (its file is gone), rewound to
  // cell 0, its alpha kept; the new position is taken.
  EXPECT_TRUE(p.sprites[6].HasBitmap());
  EXPECT_EQ(p.sprites[6].cell, 0);
  EXPECT_EQ(p.sprites[6].alpha, 50);
  EXPECT_EQ(s.sprites[6].x, 1);
  // Another tag starts from a fresh picture: no alpha.
  EXPECT_EQ(p.sprites[7].alpha, -1);
  EXPECT_EQ(p.sprites[7].dib.width, 8);
  // csp n empties the tag and the picture, keeping place and visibility;
  // vsp on it then changes nothing.
  EXPECT_TRUE(s.sprites[8].tag.empty());
  EXPECT_FALSE(p.sprites[8].HasBitmap());
  EXPECT_TRUE(s.sprites[8].visible);
  EXPECT_EQ(s.sprites[8].x, 11);
  // A layer tag takes no position.
  EXPECT_EQ(s.sprites[9].tag, "*3");
  EXPECT_TRUE(s.sprites[9].visible);
  EXPECT_EQ(s.sprites[9].x, 0);
}

TEST(SceneSprites, ClearAllMovesSpritesAwayAndVspCannotRevive) {
  GameRun r = RunWithPictures("", R"(lsp 1,"a.bmp",10,20
lsph 2,"a.bmp",30,40
csp -1
vsp 2,1
lsp 3,"b.bmp",5,5)");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const SceneState& s = r.engine->scene;
  for (int n : {1, 2}) {
    EXPECT_TRUE(s.sprites[n].tag.empty()) << n;
    EXPECT_EQ(s.sprites[n].x, -1000) << n;
    EXPECT_EQ(s.sprites[n].y, -1000) << n;
    EXPECT_FALSE(r.engine->graphics->sprites[n].HasBitmap()) << n;
  }
  EXPECT_FALSE(s.sprites[2].visible);
  // Sprites without a tag are left where they are.
  EXPECT_EQ(s.sprites[4].x, 0);
  EXPECT_EQ(s.sprites[3].x, 5);
}

// Positions and sizes at the limits of 32 bits: positions wrap instead of
// overflowing, the dirty rectangle stays on the screen, a placement too
// large (or negative) for a picture leaves a screen-sized background, and
// cells outside the range still animate within it.
TEST(SceneSprites, ExtremeValuesStayBounded) {
  GameRun r = RunWithPictures("humanpos 2147483647,-2147483648,0:underline -2147483648:bgalia 0,0,-5,100000000", R"(lsp 1,":c/2,1,0;cells.bmp",2147483647,2147483647
msp 1,10,10,-2147483648
lsp 2,"a.bmp",-2147483648,-2147483648
amsp 2,-2147483648,2147483647,2147483647
ld l,"stand.bmp",0
ld c,"stand.bmp",0
bg #ff0000,0
lsp 3,":c/2,1,0;cells.bmp",0,0
cell 3,-5
lsp 4,":c/2,1,2;cells.bmp",0,0
cell 4,2147483647
wait 5)");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const SceneState& s = r.engine->scene;
  EXPECT_EQ(s.sprites[1].x, -2147483639);
  EXPECT_EQ(r.engine->graphics->sprites[1].alpha, 0);
  EXPECT_EQ(s.sprites[2].y, 2147483647);
  EXPECT_EQ(r.engine->graphics->sprites[2].alpha, 255);
  const ScreenRect& d = s.dirty;
  EXPECT_TRUE(d.left >= 0 && d.top >= 0 && d.right <= 639 && d.bottom <= 479) << RectText(d);
  EXPECT_EQ(r.engine->graphics->background.dib.width, 640);
  EXPECT_EQ(r.engine->graphics->background.dib.PixelRgb(0, 0), 0xFF0000u);
  for (int n : {3, 4}) {
    const DibImage& image = r.engine->graphics->sprites[static_cast<size_t>(n)];
    EXPECT_TRUE(image.cell >= 0 && image.cell < image.cells) << n << ": " << image.cell;
  }
}

// The dirty rectangle after a few changes: the area of a picture is
// (x, y, x + cell width + 1, y + height + 1), clamped to the screen; only
// shown sprites mark it.
TEST(SceneSprites, DirtyRectangles) {
  struct Case {
    const char* script;
    const char* dirty;
  } cases[] = {
      {R"(lsp 1,"a.bmp",10,20)", "10,20,41,61"},
      {R"(lsph 1,"a.bmp",10,20)", "0,0,0,0"},
      {R"(lsp 1,"a.bmp",-5,-6)", "0,0,26,35"},
      {R"(lsp 1,"a.bmp",620,450)", "620,450,639,479"},
      {R"(lsph 1,"a.bmp",10,20:vsp 1,1)", "10,20,41,61"},
      {R"(lsph 1,"a.bmp",10,20:vsp 1,0:msp 1,5,5:amsp 1,0,0:cell 1,1:csp 1)", "0,0,0,0"},
      {R"(lsp 1,"a.bmp",10,20:msp 1,100,0)", "10,20,141,61"},
      {R"(lsp 1,"a.bmp",10,20:lsp 1,"b.bmp",200,100)", "10,20,209,109"},
      {R"(lsp 1,":a/2,0,3;two.bmp",10,20)", "10,20,41,61"},
      {R"(lsp 5,"*1")", "0,0,639,479"},
      {"allsphide", "0,0,639,479"},
      {"allspresume", "0,0,639,479"},
      {R"(ld c,"stand.bmp",0)", "270,280,371,479"},
      {R"(ld l,":c/2,0,3;cells.bmp",0)", "135,430,186,479"},
  };
  for (const Case& c : cases) {
    GameRun r = RunWithPictures("", c.script);
    ASSERT_EQ(r.exitCode, 0) << c.script << "\n" << r.errors;
    EXPECT_EQ(RectText(r.engine->scene.dirty), c.dirty) << c.script;
  }
}

TEST(SceneSprites, Errors) {
  struct Case {
    const char* define;
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"", R"(lsp 1000,"a.bmp",0,0)", "エラー", "スプライト番号1000は範囲外です（0～999）。"},
      {"", R"(lsph -1,"a.bmp",0,0)", "エラー", "スプライト番号-1は範囲外です（0～999）。"},
      {"", "csp -2", "エラー", "スプライト番号-2は範囲外です（0～999）。"},
      {"", "vsp 1000,1", "エラー", "スプライト番号1000は範囲外です（0～999）。"},
      {"", "cell 5000,0", "エラー", "スプライト番号5000は範囲外です（0～999）。"},
      {"", "msp 3,1,1", "エラー", "定義されていないスプライト3を使おうとしました。"},
      {"", R"(lsp 3,"a.bmp",0,0:csp 3:amsp 3,1,1)", "エラー", "定義されていないスプライト3を使おうとしました。"},
      {"humanz 1000", "", "エラー", "humanz指定が範囲外です。"},
      {"humanz -1", "", "エラー", "humanz指定が範囲外です。"},
      {"windowchip 1000", "", "エラー", "スプライト番号1000は範囲外です（0～999）。"},
      {"for %1=0 to 1000:windowchip 0:next", "", "エラー", "windowchipで登録できるスプライトは1000個までです。"},
      {"", "bg #12345,1", "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
      {"", R"(bg "missing.bmp",1)", "ロードエラー", "ファイルmissing.bmpを開けません。"},
  };
  for (const Case& c : cases) {
    GameRun r = RunWithPictures(c.define, c.start);
    ExpectFatal(r, c.caption, c.message, std::string(c.define) + c.start);
  }
}

// The forms of bg: a colour, black and white, a bare word or a string
// expression naming a picture; a picture of another size is centred on
// black; the standing pictures go and the whole screen is dirty.
TEST(SceneBackground, Forms) {
  struct Case {
    const char* define;
    const char* start;
    const char* name;
    int32_t width, height;
    struct Pixel {
      int32_t x, y;
      uint32_t rgb;
    };
    std::vector<Pixel> pixels;
  } cases[] = {
      {"", "bg #ff8000,0", "#ff8000", 640, 480, {{0, 0, 0xFF8000}, {639, 479, 0xFF8000}}},
      {"", "bg WHITE,0", "white", 640, 480, {{0, 0, 0xFFFFFF}, {320, 479, 0xFFFFFF}}},
      {"", "bg #ffffff,0\nbg black,0", "black", 640, 480, {{0, 0, 0}, {639, 0, 0}}},
      // 4 × 2 centred at (318, 239); everything else black.
      {"",
       R"(bg "small.bmp",0)",
       "small.bmp",
       640,
       480,
       {{318, 239, Coded(0, 0)}, {321, 240, Coded(3, 1)}, {317, 239, 0}, {322, 240, 0}, {318, 238, 0}, {318, 241, 0}}},
      {R"(stralias pic,"small.bmp")", "bg pic,0", "small.bmp", 640, 480, {{318, 239, Coded(0, 0)}}},
      {"", R"(mov $3,"small.bmp":bg $3,0)", "small.bmp", 640, 480, {{318, 239, Coded(0, 0)}}},
      // Screen-sized: taken as it is.
      {"", R"(bg "screen.bmp",0)", "screen.bmp", 640, 480, {{0, 0, Coded(0, 0)}, {639, 479, Coded(639, 479)}}},
      // Larger: cropped around its centre.
      {"", R"(bg "large.bmp",0)", "large.bmp", 640, 480, {{0, 0, Coded(2, 3)}, {639, 479, Coded(641, 482)}}},
      // Only the first cell of a picture of cells is the background.
      {"", R"(bg ":c/2,0,3;cells.bmp",0)", ":c/2,0,3;cells.bmp", 640, 480,
       {{319, 239, Coded(0, 0)}, {320, 240, Coded(1, 1)}, {321, 240, 0}}},
      // A placement gives colours its size; pictures stay screen-sized.
      {"bgalia 10,20,100,50", "bg #00ff00,0", "#00ff00", 100, 50, {{99, 49, 0x00FF00}}},
      {"bgalia 10,20,100,50", R"(bg "screen.bmp",0)", "screen.bmp", 640, 480, {{5, 6, Coded(5, 6)}}},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("small.bmp", BitmapFile(4, 2, Coded));
    g.Write("screen.bmp", BitmapFile(640, 480, Coded));
    g.Write("large.bmp", BitmapFile(644, 486, Coded));
    g.Write("cells.bmp", BitmapFile(4, 2, Coded));
    g.Write("s.bmp", SolidBmp(10, 10));
    g.Script(Game(c.define, std::string("ld l,\"s.bmp\",0\nld r,\"s.bmp\",0\n") + c.start + "\nend"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << c.start << "\n" << r.errors;
    const SceneState& s = r.engine->scene;
    const DibImage& bg = r.engine->graphics->background;
    EXPECT_EQ(s.backgroundName, c.name) << c.start;
    ASSERT_TRUE(bg.HasBitmap()) << c.start;
    EXPECT_EQ(bg.dib.width, c.width) << c.start;
    EXPECT_EQ(bg.dib.height, c.height) << c.start;
    EXPECT_EQ(bg.transMode, kTransCopy) << c.start;
    for (const auto& [x, y, rgb] : c.pixels) {
      EXPECT_EQ(bg.dib.PixelRgb(x, y), rgb) << c.start << " at " << x << "," << y;
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(s.stand[k].tag.empty()) << c.start;
      EXPECT_FALSE(r.engine->graphics->stand[k].HasBitmap()) << c.start;
    }
    EXPECT_EQ(RectText(s.dirty), "0,0,639,479") << c.start;
  }
}

// A missing picture under noloaderror leaves a black screen-sized
// background, not an empty one.
TEST(SceneBackground, MissingPictureUnderNoLoadError) {
  GameRun r = RunWithPictures("noloaderror", "bg #ffffff,0\nbg \"missing.bmp\",0");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibImage& bg = r.engine->graphics->background;
  ASSERT_TRUE(bg.HasBitmap());
  EXPECT_EQ(bg.dib.width, 640);
  EXPECT_EQ(bg.dib.PixelRgb(320, 240), 0u);
}

// Standing pictures: the middle of the cell on the position's centre x, the
// bottom on the baseline; humanpos and underline move both; cl removes one
// or all; tal clamps the alpha.
TEST(SceneStanding, LayoutClearAndAlpha) {
  GameRun r = RunWithPictures("humanpos 100,300,500:underline 400", R"(ld L,"stand.bmp",0
ld c,":c/2,0,3;cells.bmp",0
ld R,"stand.bmp",0
tal l,300,0
tal c,-5,0
humanorder "rclx",0)");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const SceneState& s = r.engine->scene;
  EXPECT_EQ(s.stand[kStandLeft].x, 50);
  EXPECT_EQ(s.stand[kStandLeft].y, 200);
  EXPECT_EQ(s.stand[kStandCentre].x, 275);
  EXPECT_EQ(s.stand[kStandCentre].y, 350);
  EXPECT_EQ(s.stand[kStandRight].x, 450);
  EXPECT_EQ(r.engine->graphics->stand[kStandLeft].alpha, 255);
  EXPECT_EQ(r.engine->graphics->stand[kStandCentre].alpha, 0);
  EXPECT_EQ(s.humanOrder, "rcl");

  struct Case {
    const char* clear;
    std::array<bool, 3> left;  // which standing pictures remain
  } cases[] = {{"cl c,0", {true, false, true}}, {"cl a,0", {false, false, false}}, {"cl x,0", {true, true, true}}};
  for (const Case& c : cases) {
    GameRun run = RunWithPictures("", std::string("ld l,\"stand.bmp\",0\nld c,\"stand.bmp\",0\nld r,\"stand.bmp\",0\n") +
                                          c.clear);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(!run.engine->scene.stand[k].tag.empty(), c.left[k]) << c.clear << " " << k;
      EXPECT_EQ(run.engine->graphics->stand[k].HasBitmap(), c.left[k]) << c.clear << " " << k;
    }
  }
}

// The scene-wide settings of the define block.
TEST(SceneSettings, HumanzAndWindowChips) {
  GameRun r = RunWithPictures("humanz 0:windowchip 5:windowchip 999:for %1=3 to 1000:windowchip 7:next", "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const SceneState& s = r.engine->scene;
  EXPECT_EQ(s.humanz, 0);
  ASSERT_EQ(s.windowChips.size(), 1000u);
  EXPECT_EQ(s.windowChips[0], 5);
  EXPECT_EQ(s.windowChips[1], 999);
  EXPECT_EQ(s.windowChips[999], 7);
}

// An engine with screen surfaces whose commands are run directly on an
// argument line, so that a test can change files and state between them.
class DirectScene : public ::testing::Test {
 protected:
  DirectScene() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    e.folders.game = PathResolver(game.dir());
    game.Write("a.bmp", SolidBmp(8, 8));
    PrepareScreen(e, 640, 480);
  }

  void Run(void (*command)(Engine&), const std::string& arguments) { RunOnLine(e, command, arguments); }

  // Runs the command with the text window shown; true when it hid it.
  bool Hides(void (*command)(Engine&), const std::string& arguments) {
    e.text.windowShown = e.text.windowWanted = true;
    Run(command, arguments);
    return !e.text.windowShown;
  }

  TestGame game;
  Engine e;
};

// spreload reads a changed file again, where lsp of the same tag keeps the
// picture; a sprite without a tag and -1 (the text-window picture) do
// nothing.
TEST_F(DirectScene, SpreloadReadsTheFileAgain) {
  Run(Cmd_lsp, R"(1,"a.bmp",0,0)");
  game.Write("a.bmp", SolidBmp(12, 6));
  Run(Cmd_lsp, R"(1,"a.bmp",0,0)");
  EXPECT_EQ(e.graphics->sprites[1].dib.width, 8);
  e.scene.dirty = ScreenRect{};
  Run(Cmd_spreload, "1");
  EXPECT_EQ(e.graphics->sprites[1].dib.width, 12);
  EXPECT_EQ(e.scene.sprites[1].tag, "a.bmp");
  EXPECT_EQ(RectText(e.scene.dirty), "0,0,13,9");
  Run(Cmd_spreload, "3");
  Run(Cmd_spreload, "-1");
  EXPECT_FALSE(e.graphics->sprites[3].HasBitmap());
}

// Which commands hide a shown text window before they change the picture:
// every sprite command and bg; ld, cl and tal unless erasetextwindow 2
// exempts standing pictures; nothing while the erase mode is 0.
TEST_F(DirectScene, PictureCommandsHideTheTextWindow) {
  struct Case {
    const char* name;
    void (*command)(Engine&);
    const char* arguments;
    bool hides;           // erase mode 1
    bool hidesKeepOnSome;  // erasetextwindow 2
  } cases[] = {
      {"lsp", Cmd_lsp, R"(1,"a.bmp",0,0)", true, true},
      {"lsph", Cmd_lsph, R"(2,"a.bmp",0,0)", true, true},
      {"vsp", Cmd_vsp, "1,0", true, true},
      {"msp", Cmd_msp, "1,1,1", true, true},
      {"amsp", Cmd_amsp, "1,1,1", true, true},
      {"csp", Cmd_csp, "2", true, true},
      {"bg", Cmd_bg, "black,0", true, true},
      {"ld", Cmd_ld, R"(c,"a.bmp",0)", true, false},
      {"tal", Cmd_tal, "c,10,0", true, false},
      {"cl", Cmd_cl, "c,0", true, false},
      {"cell", Cmd_cell, "1,1", false, false},
      {"allsphide", Cmd_allsphide, "", false, false},
      {"allspresume", Cmd_allspresume, "", false, false},
      {"spreload", Cmd_spreload, "1", false, false},
      {"humanorder", Cmd_humanorder, R"("lcr",0)", false, false},
  };
  for (int keepOnSome = 0; keepOnSome < 2; ++keepOnSome) {
    e.text.eraseMode = 1;
    e.text.eraseModeKeepOnSome = keepOnSome == 1;
    for (const Case& c : cases) {
      EXPECT_EQ(Hides(c.command, c.arguments), keepOnSome ? c.hidesKeepOnSome : c.hides)
          << c.name << (keepOnSome ? " with erasetextwindow 2" : "");
    }
  }
  e.text.eraseMode = 0;
  e.text.eraseModeKeepOnSome = false;
  EXPECT_FALSE(Hides(Cmd_bg, "black,0"));
  EXPECT_FALSE(Hides(Cmd_lsp, R"(1,"a.bmp",0,0)"));
}

}  // namespace
}  // namespace tavrel::test
