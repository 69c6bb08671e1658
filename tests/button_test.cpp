// Buttons and the button wait, run headless with scripted input.
#include <gtest/gtest.h>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/bmp_file.h"
#include "graphics/graphics_state.h"
#include "input/buttons.h"
#include "input/input_state.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// A picture of `cells` 10 x 10 cells: red, green, blue, …
std::string Cells(int cells) {
  DibImage image;
  image.CreateSurface(10 * cells, 10);
  // Colours here put blue in the high byte and red in the low one, the reverse of what PixelOf
  // returns: 0x0000FF painted here reads back as 0xFF0000, red.
  const uint32_t bgr[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  // The right and bottom edges are exclusive, so neighbouring cells meet without overlapping. The
  // colours repeat from the fourth cell on, because k % 3 starts again at 0.
  for (int k = 0; k < cells; ++k) image.FillRect(10 * k, 0, 10 * k + 10, 10, bgr[k % 3]);
  return image.dib.EncodeBmp();
}

// A picture that cannot be loaded records a failure but does not stop the test. The value then
// returned, 0xDEAD, equals none of the pure colours the tests compare with, so the pixel check
// fails as well.
uint32_t PixelOf(const std::string& bmpPath, int x, int y) {
  DibSection d;
  EXPECT_TRUE(LoadBmpFile(d, bmpPath)) << bmpPath;
  return d.exists ? d.PixelRgb(x, y) : 0xDEAD;
}

// Runs one script with default engine options. c2.bmp, a red and a green cell side by side, is
// written for every run because several scripts load it as a sprite. The script's end is appended
// here, so `start` must not bring its own.
GameRun RunWithInput(TestGame& g, const std::string& define, const std::string& start, const std::string& input) {
  g.Write("c2.bmp", Cells(2));
  g.Script(Game(define, start + "\nend"));
  return g.Run({}, input);
}

// A positive result is the number of the button hit, 0 a click on none, and negative values tell
// what else ended the wait. At (125,125) buttons 1 and 2 both lie under the pointer and the later
// one answers. The function keys tested run from -21 for F1 to -21 - 11 = -32 for F12. The time
// limit gives -2, but -5 under usewheel, where -2 already stands for a forward turn.
TEST(ButtonWait, ResultCodesFollowClicksKeysWheelAndTime) {
  // Buttons 1 at (100,100)-(149,149), 2 overlapping it from (120,120), 5 at (300,100).
  const std::string buttons = "btn 1,100,100,50,50,0,0\nbtn 2,120,120,50,50,0,0\nbtn 5,300,100,20,20,0,0\n";
  struct Case {
    const char* what;
    // `define` goes to the define section and `extra` between the buttons and the wait. The wait
    // command is appended directly to `extra`, so a non-empty one has to end in a newline.
    std::string define, extra, input;
    int32_t result;
  } cases[] = {
      {"a click on a button", "", "", "10 click 110 110", 1},
      {"overlap: the button defined last wins", "", "", "10 click 125 125", 2},
      {"a click outside every button", "", "", "10 click 10 10", 0},
      {"a right click", "", "", "10 rclick 110 110", -1},
      {"masked buttons do not click", "", "maskbtn 5\n", "10 click 305 105", 0},
      {"buttons above the mask do", "", "maskbtn 4\n", "10 click 305 105", 5},
      {"deleted buttons are out of reach", "", "delbtn 1\n", "10 click 110 110", 0},
      {"btncancel removes the last ones", "", "btncancel 2\n", "10 click 125 125", 1},
      {"a pointer above the area ends the wait at once", "", "btnarea 50\n", "10 click 110 110", -4},
      {"a negative area: leaving it downwards", "", "btnarea -200\n", "10 move 10 150\n20 move 10 201", -4},
      {"a negative area: staying inside", "", "btnarea -200\n", "10 move 10 200\n20 click 110 110", 1},
      {"the wheel is ignored without usewheel", "", "", "10 wheel 1\n20 rclick 0 0", -1},
      {"wheel forward", "usewheel", "", "10 wheel 1", -2},
      {"wheel backward", "usewheel", "", "10 wheel -1", -3},
      {"Esc under useescspc", "useescspc", "", "10 key escape", -10},
      {"Space under useescspc", "useescspc", "", "10 key space", -11},
      {"Space clicks with spclclk", "useescspc", "spclclk\n", "10 move 110 110\n20 key space", 1},
      {"Enter under getenter", "", "getenter\n", "10 key return", -19},
      {"Enter not enabled: a click", "", "", "10 move 110 110\n20 key return", 1},
      {"Page Down under getpage", "", "getpage\n", "10 key pagedown", -13},
      {"Page Up under getpageup", "", "getpageup\n", "10 key pageup", -12},
      {"Page Down is not enabled by getpageup", "", "getpageup\n", "10 key pagedown\n20 rclick 0 0", -1},
      {"Tab under gettab", "", "gettab\n", "10 key tab", -20},
      {"F1 under getfunction", "", "getfunction\n", "10 key f1", -21},
      {"F12 under getfunction", "", "getfunction\n", "10 key f12", -32},
      {"Up under getcursor", "", "getcursor\n", "10 key up", -40},
      {"Left under getcursor", "", "getcursor\n", "10 key left", -43},
      {"Insert under getinsert", "", "getinsert\n", "10 key insert", -50},
      {"Z under getzxc", "", "getzxc\n", "10 key z", -51},
      {"C under getzxc", "", "getzxc\n", "10 key c", -53},
      {"the time limit", "", "btntime 3000\n", "", -2},
      {"the time limit with usewheel", "usewheel", "btntime 3000\n", "", -5},
      {"a click before the limit", "", "btntime 3000\n", "1000 click 110 110", 1},
  };
  for (const Case& c : cases) {
    TestGame g;
    GameRun r = RunWithInput(g, c.define, "btndef \"\"\n" + buttons + c.extra + "btnwait2 %0\ngetbtntimer %1", c.input);
    // A script error ends the whole test here, since its variables would mean nothing; a wrong
    // result below only marks its own case and the loop goes on.
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.result) << c.what;
  }
}

TEST(ButtonWait, TimeLimitIsMeasuredInVirtualTime) {
  TestGame g;
  // With no input at all, only the limit can end this wait, so the elapsed time must be exactly
  // 3000.
  GameRun r = RunWithInput(g, "", "btndef \"\"\nbtn 1,0,0,10,10,0,0\nbtntime 3000\nbtnwait %0\ngetbtntimer %1", "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], -2);
  EXPECT_EQ(r.engine->vars.num[1], 3000);
  // A click ends the wait at its time; getbtntimer gives how long it lasted.
  TestGame g2;
  r = RunWithInput(g2, "", "btndef \"\"\nbtn 1,0,0,10,10,0,0\nbtnwait %0\ngetbtntimer %1", "700 click 5 5");
  EXPECT_EQ(r.engine->vars.num[0], 1);
  // A click may be noticed slightly off its scripted time: anything from 695 to 705 ms passes.
  EXPECT_NEAR(r.engine->vars.num[1], 700, 5);
}

TEST(ButtonWait, EnterHeldAtTheStartCountsOnlyOnceReleased) {
  // In both runs the release at 200 must produce nothing. The first then gets -1 from the right
  // click at 300, the second -19 from a fresh press at 300.
  for (auto [input, result] : {std::pair{"10 keydown return\n200 keyup return\n300 rclick 0 0", -1},
                               std::pair{"10 keydown return\n200 keyup return\n300 key return", -19}}) {
    TestGame g;
    // The wait of 100 ms makes Return, pressed at 10, already held when btnwait2 begins; without
    // it the press would fall inside the button wait.
    GameRun r = RunWithInput(g, "", "btndef \"\"\ngetenter\nwait 100\nbtnwait2 %0", input);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], result) << input;
  }
}

TEST(ButtonWait, TextModeEndsOnSkipAndAutoclick) {
  struct Case {
    const char* what;
    std::string extra, input;
    // The expected time is in milliseconds since the wait began. Ctrl and autoclick both give 0,
    // so the time is what shows which moment ended the wait.
    int32_t result, time;
  } cases[] = {
      {"Ctrl held", "", "10 keydown left ctrl", 0, 10},
      {"autoclick", "autoclick 500\n", "", 0, 500},
      {"a click as usual", "", "300 click 5 5", 1, 300},
  };
  for (const Case& c : cases) {
    TestGame g;
    GameRun r = RunWithInput(g, "", "btndef \"\"\nbtn 1,0,0,10,10,0,0\n" + c.extra + "textbtnwait %0\ngetbtntimer %1",
                             c.input);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.result) << c.what;
    EXPECT_NEAR(r.engine->vars.num[1], c.time, 5) << c.what;
  }
}

// In the first case the pointer rests on button 1, Esc at 20 carries it to (305,105) inside button
// 5, and Space at 200 clicks there, giving 5. In the second the pointer is over no button, so Esc
// ends the wait with -10 instead.
TEST(ButtonWait, EscOutCursorPressOnDownAndAutoClick) {
  // Button 1 at (100,100)-(149,149), button 5 at (300,100)-(319,119).
  const std::string buttons = "btndef \"\"\nbtn 1,100,100,50,50,0,0\nbtn 5,300,100,20,20,0,0\n";
  struct Case {
    const char* what;
    std::string extra, input;
    // -1 is given in the cases that are not to be clicked automatically.
    int32_t autoClickMs, result;
    bool isDown;
  } cases[] = {
      {"Esc over a button moves the pointer to the escoutcursor place", "spclclk\nescoutcursor 305,105\n",
       "10 move 110 110\n20 key escape\n200 key space", -1, 5, false},
      {"Esc over no button still reports", "spclclk\nescoutcursor 305,105\n", "20 key escape", -1, -10, false},
      {"btndown: the press counts", "btndown 1\n", "10 click 110 110", -1, 1, true},
      {"without btndown the release counts", "", "10 click 110 110", -1, 1, false},
      {"--auto-click answers at the pointer", "", "10 move 305 105", 400, 5, false},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("c2.bmp", Cells(2));
    // Every case runs under useescspc, which is what lets Esc report -10. RunWithInput is not used
    // because it offers no way to pass engine options.
    g.Script(Game("useescspc", buttons + c.extra + "btnwait2 %0\ngetbtntimer %1\nend"));
    EngineOptions options;
    options.autoClickMs = c.autoClickMs;
    GameRun r = g.Run(options, c.input);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.result) << c.what;
    // The two click cases both return 1, so only this flag tells an answer on the press from one
    // on the release.
    EXPECT_EQ(r.engine->buttons.isDown, c.isDown) << c.what;
  }
}

// Four Downs must end on button 1. A cycle over buttons 1 and 2 alone would end on 2, so the step
// past button 2 counts as a press of its own before the wrap.
TEST(ButtonWait, UpAndDownMoveThePointerOverTheButtons) {
  // Button 3 at Left 0 is skipped when wrapping around.
  const std::string buttons = "btndef \"\"\nbtn 1,10,10,5,5,0,0\nbtn 2,20,20,5,5,0,0\nbtn 3,0,30,5,5,0,0\n";
  struct Case {
    const char* what;
    std::string keys;
    int32_t result;
  } cases[] = {
      {"Down from none: the first", "10 key down", 1},
      {"Down twice", "10 key down\n200 key down", 2},
      {"Up from none: the last reachable", "10 key up", 2},
      {"Down past the end wraps to the first", "10 key down\n200 key down\n400 key down\n600 key down", 1},
  };
  for (const Case& c : cases) {
    TestGame g;
    // Space at 900 comes after the last arrow key at 600 and clicks wherever the pointer was left,
    // so %0 names the button reached. This works because useescspc is not set; under it, Space
    // without spclclk would return -11.
    GameRun r = RunWithInput(g, "", buttons + "btnwait2 %0", c.keys + "\n900 key space");
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.result) << c.what;
  }
}

TEST(ButtonWait, PositiveResultEmptiesTheTableOthersKeepIt) {
  TestGame g;
  // Five waits take one click each. The third click hits the place of button 1 and still gives 0,
  // because the second wait emptied the table. Button 3 is then added without a new btndef.
  GameRun r = RunWithInput(g, "",
                           "btndef \"\"\nbtn 1,0,0,10,10,0,0\nbtnwait %0\nbtnwait %1\nbtnwait %2\n"
                           "btn 3,0,0,10,10,0,0\nbtnwait2 %3\nbtnwait2 %4",
                           "10 click 50 50\n20 click 5 5\n30 click 5 5\n40 click 5 5\n50 click 5 5");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 0);  // outside: the table stays
  EXPECT_EQ(r.engine->vars.num[1], 1);  // inside: then emptied
  EXPECT_EQ(r.engine->vars.num[2], 0);
  EXPECT_EQ(r.engine->vars.num[3], 3);  // btnwait2 keeps the table
  EXPECT_EQ(r.engine->vars.num[4], 3);
}

TEST(ButtonWait, SpriteButtonsShowTheirHoveredCell) {
  TestGame g;
  // The sprite's picture is split into two cells of 10 pixels, so the button covers
  // (100,100)-(109,109) and (105,105) lies inside. Each screenshot follows its move by 10 ms,
  // leaving time for the hovered cell to be drawn.
  GameRun r = RunWithInput(g, "",
                           "lsp 1, \":c/2,0,3;c2.bmp\", 100, 100\nbtndef \"\"\nspbtn 1, 7\nbtnwait2 %0",
                           "10 screenshot a.bmp\n20 move 105 105\n30 screenshot b.bmp\n40 move 10 10\n"
                           "50 screenshot c.bmp\n60 move 105 105\n70 click 105 105");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 7);
  EXPECT_EQ(PixelOf(g.Path("a.bmp"), 105, 105), 0xFF0000u);  // cell 0: red
  EXPECT_EQ(PixelOf(g.Path("b.bmp"), 105, 105), 0x00FF00u);  // hovered: cell 1, green
  EXPECT_EQ(PixelOf(g.Path("c.bmp"), 105, 105), 0xFF0000u);  // left again: cell 0
}

TEST(ButtonWait, ImageButtonsCopyTheirFaceAndRestoreTheScene) {
  TestGame g;
  g.Write("face.bmp", Cells(3));
  // The last two numbers of btn are the place in face.bmp to copy from: x 20 is where the third
  // cell, the blue one, begins. The final right click only ends the wait so that the script can
  // finish.
  GameRun r = RunWithInput(g, "",
                           "btndef \"face.bmp\"\nbtn 1,200,200,10,10,20,0\nbtnwait2 %0",
                           "20 move 205 205\n30 screenshot b.bmp\n40 move 10 10\n50 screenshot c.bmp\n60 rclick 0 0");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(PixelOf(g.Path("b.bmp"), 205, 205), 0x0000FFu);  // the face at (20, 0): blue
  EXPECT_EQ(PixelOf(g.Path("c.bmp"), 205, 205), 0x000000u);  // the black scene again
}

TEST(ButtonWait, ExtendedButtonsApplyTheirChanges) {
  TestGame g;
  // Hovering sprite 1 applies the string of exbtn: C2 hides sprite 2, p3,1 shows sprite 3 with
  // cell 1, and m3,50,60 moves it. Sprite 2 starts visible and sprite 3 hidden, so both checks
  // need a real change.
  GameRun r = RunWithInput(g, "",
                           "lsp 1, \":c/2,0,3;c2.bmp\", 100, 100\nlsp 2, \":c;c2.bmp\", 0, 0\n"
                           "lsph 3, \":c/2,0,3;c2.bmp\", 0, 0\n"
                           "btndef \"\"\nexbtn_d \"C3\"\nexbtn 1, 4, \"C2 p3,1 m3,50,60\"\nbtnwait2 %0",
                           "10 move 105 105\n20 click 105 105");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 4);
  // The state is read after the script has ended, so the hovered button's changes must outlast the
  // click.
  const SceneState& s = r.engine->scene;
  EXPECT_FALSE(s.sprites[2].visible);
  EXPECT_TRUE(s.sprites[3].visible);
  EXPECT_EQ(s.sprites[3].x, 50);
  EXPECT_EQ(s.sprites[3].y, 60);
  // The cell shown is kept with the graphics sprites, apart from visibility and position, which
  // are in the scene.
  EXPECT_EQ(r.engine->graphics->sprites[3].cell, 1);
}

TEST(ButtonWait, TransparentPixelsOfSpriteButtonsMissUnderTransbtn) {
  // Top-left transparency: the red cell's own colour is transparent, so
  // only the pixel painted green inside it is solid.
  DibImage image;
  image.CreateSurface(10, 10);
  image.FillRect(0, 0, 10, 10, 0x0000FF);
  image.FillRect(5, 5, 6, 6, 0x00FF00);
  // With the sprite at (100,100), the click at (102,102) meets picture pixel (2,2), which is
  // transparent, and (105,105) meets the one solid pixel at (5,5).
  for (auto [input, result] : {std::pair{"10 click 102 102", 0}, std::pair{"10 click 105 105", 9}}) {
    TestGame g;
    g.Write("t.bmp", image.dib.EncodeBmp());
    GameRun r = RunWithInput(g, "", "lsp 1, \":l;t.bmp\", 100, 100\nbtndef \"\"\ntransbtn\nspbtn 1, 9\nbtnwait2 %0",
                             input);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], result) << input;
  }
}

TEST(ButtonWait, SpriteButtonCommandsCheckTheSprite) {
  TestGame g;
  // Sprite 5 does not exist and sprite 1 has a single cell, so the first three commands add
  // nothing. Sprite 2 becomes the first button 4, at left 40; plain spbtn appends a second button
  // 4 despite the equal number; spbtn2 then overwrites the first one.
  GameRun r = RunWithInput(g, "",
                           "lsp 1, \":c;c2.bmp\", 0, 0\nlsp 2, \":c/2,0,3;c2.bmp\", 40, 0\nbtndef \"\"\n"
                           "spbtn 5, 1\ncellcheckspbtn 1, 2\ncellcheckexbtn 1, 3, \"\"\ncellcheckspbtn 2, 4\n"
                           "spbtn 1, 4\nspbtn2 1, 4",
                           "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const std::vector<ButtonEntry>& t = r.engine->buttons.table;
  // The size must be certain before the entries are indexed, hence the assertion that stops the
  // test.
  ASSERT_EQ(t.size(), 2u);  // no picture, one cell: not added; spbtn2 replaced in place
  EXPECT_EQ(t[0].number, 4);
  EXPECT_EQ(t[0].left, 0);  // the first button 4 (sprite 2) now covers sprite 1
  // 20 is the full width of c2.bmp, sprite 1's only cell; sprite 2's cell would give 10.
  EXPECT_EQ(t[0].width, 20);
  EXPECT_EQ(t[1].left, 0);
}

TEST(ButtonWait, SpstrChangesSpritesAtOnce) {
  TestGame g;
  // The parts act from left to right: c1 hides sprite 1 and the later M1 shows it again at its new
  // place. Letters count in either case, and no button wait is needed for the changes to take
  // hold.
  GameRun r = RunWithInput(g, "", "lsp 1, \":c/2,0,3;c2.bmp\", 0, 0\nlsph 2, \":c;c2.bmp\", 0, 0\nspstr \"c1 P2 M1,7,8\"",
                           "");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_TRUE(r.engine->scene.sprites[1].visible);  // M shows it again
  EXPECT_EQ(r.engine->scene.sprites[1].x, 7);
  EXPECT_TRUE(r.engine->scene.sprites[2].visible);
}

TEST(ButtonWait, Errors) {
  std::string many = "btndef \"\"\n";
  // Repeating number 1 still fills the table, as btn adds an entry each time, so the overflow must
  // be reported by the 257th definition at the latest.
  for (int k = 0; k < 257; ++k) many += "btn 1,0,0,1,1,0,0\n";
  struct Case {
    // The message is compared with its quoted values. For the 19-digit number it holds the first
    // 18 digits, and sprite 1000 lies just past the highest allowed, 999.
    std::string start, caption, message;
  } cases[] = {
      {"btnwait $0", "構文エラー", "btnwaitの第一引数は数字変数です。"},
      {"textbtnwait $0", "構文エラー", "textbtnwaitの第一引数は数字変数です。"},
      {"getbtntimer $0", "構文エラー", "getbtntimerの第一引数は数字変数です。"},
      {"spstr \"Q1\"", "エラー", "拡張ボタン指定が間違っています。"},
      {"spstr \"S1\"", "エラー", "拡張ボタン指定が間違っています。"},
      {"spstr \"C1234567890123456789\"", "構文エラー", "数字が長すぎます。:123456789012345678"},
      {"spstr \"P1000\"", "エラー", "スプライト番号1000は範囲外です（0～999）。"},
      {many, "エラー", "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？"},
  };
  for (const Case& c : cases) {
    TestGame g;
    GameRun r = RunWithInput(g, "", c.start, "");
    // The script's first 30 characters serve as the case's label, which keeps the overflow case
    // from printing all its definitions.
    ExpectFatal(r, c.caption, c.message, c.start.substr(0, 30));
  }
}

}  // namespace
}  // namespace tavrel::test
