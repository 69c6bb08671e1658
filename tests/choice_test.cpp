// Choices: picking by mouse and by keys, the choice commands' results, csel
// and its helpers, and their errors.
#include <gtest/gtest.h>

#include "app/scripted_input.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/bmp_file.h"
#include "input/input_state.h"
#include "platform/platform.h"
#include "tests/game_runner.h"
#include "text/choice.h"
#include "text/text_state.h"
#include "wait/message_pump.h"

namespace tavrel::test {
namespace {

// The default window has cells of 26 × 28 px from (21, 16).
struct PickCase {
  const char* name;
  const char* input;
  int expected;  // %0 after the choice
};

TEST(Choice, SelnumPicksByMouseAndByKeys) {
  const PickCase cases[] = {
      {"click on the second option", "100 click 26 49", 1},
      {"click on the third", "100 click 26 77", 2},
      // A click beside the options picks nothing; the next one counts.
      {"a click outside is ignored", "100 click 26 200\n200 click 26 21", 0},
      {"right of the widest option", "100 click 200 21\n200 click 26 49", 1},
      {"Down from none: the first", "100 key Down\n200 key Return", 0},
      {"Up from none: the last", "100 key Up\n200 key Return", 2},
      {"Down wraps past the last", "100 key Up\n300 key Down\n500 key Return", 0},
      {"Down twice", "100 key Down\n300 key Down\n500 key Return", 1},
      {"hover then Enter", "100 move 26 77\n200 key Return", 2},
      // The right click hides the window until the next click; the choice
      // still waits afterwards, as it does after the wheel's lookback.
      {"after a right click", "100 rclick 300 300\n200 click 300 300\n400 click 26 49", 1},
      {"after a wheel turn", "100 wheel 1\n300 click 26 49", 1},
  };
  for (const PickCase& c : cases) {
    TestGame g;
    g.Script(Game("", "mov %0, 9\nselnum %0, \"あいう\", \"かき\", \"さ\"\nend"));
    GameRun r = g.Run({}, c.input);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.expected) << c.name;
  }
}

TEST(Choice, VerticalWritingHoversTheOptionsColumns) {
  // Vertical lines run down from the right: option 0 in the column at
  // x 593 … 618, option 1 in the one left of it.
  const PickCase cases[] = {
      {"the first line", "100 click 600 30", 0},
      {"the second line", "100 click 575 30", 1},
      {"below the widest option", "100 click 600 200\n200 click 575 30", 1},
      {"Up from none: the last", "100 key Up\n200 key Return", 1},
  };
  for (const PickCase& c : cases) {
    TestGame g;
    g.Script(Game("", "tateyoko 1\nmov %0, 9\nselnum %0, \"あいう\", \"かき\"\nend"));
    GameRun r = g.Run({}, c.input);
    EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.expected) << c.name;
  }
}

TEST(Choice, SelectJumpsSelgosubCallsAndEmptyOptionsAreDropped) {
  // The empty second option and its label are skipped, so the second row
  // holds the third option; the list goes on over two lines.
  TestGame g;
  g.Script(Game("", "select \"一\", *a, \"\", *b,\n  \"三\", *c\n"
                    "*a\nmov %0, 1 : goto *two\n*b\nmov %0, 2 : goto *two\n*c\nmov %0, 3\n"
                    "*two\nselgosub \"戻る\", *sub\nadd %0, 10\nend\n*sub\nmov %1, 7\nreturn"));
  GameRun r = g.Run({}, "100 click 26 49\n300 click 26 21");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 13);
  EXPECT_EQ(r.engine->vars.num[1], 7);
  EXPECT_EQ(r.engine->text.curCol, 0);
  EXPECT_EQ(r.engine->text.curRow, 0);
}

TEST(Choice, OptionsStartAtTheTextCursorAndWrapAsOneOption) {
  // After 20 characters of text the first option starts at column 20 and
  // wraps after 3 cells: its two rows both pick it; the second option is
  // on row 2.
  std::string text;
  for (int i = 0; i < 20; ++i) text += "あ";
  const struct {
    int row;
    int expected;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}};
  for (const auto& c : cases) {
    TestGame g;
    g.Script(Game("", "mov %0, 9\n" + text + "/\nselnum %0, \"あいうえおか\", \"き\"\nend"));
    // The option's cells are at column 20 on row 0 but at 0 on row 1:
    // hovering uses the starting column's left edge for every row.
    const int x = 21 + 20 * 26 + 3;
    GameRun r = g.Run({}, "1000 click " + std::to_string(x) + " " +
                              std::to_string(16 + c.row * 28 + 5) + "\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.expected) << "row " << c.row;
  }
}

TEST(Choice, CselHandsTheOptionsToCustomsel) {
  // 21 options: the first 20 are kept; empty texts are dropped.
  std::string list;
  for (int i = 0; i < 21; ++i) {
    list += std::string(i ? ", " : "") + "\"o" + std::to_string(i) + "\", *l" + std::to_string(i);
  }
  std::string labels;
  for (int i = 0; i < 21; ++i) labels += "*l" + std::to_string(i) + "\nmov %2, " + std::to_string(i) + " : end\n";
  TestGame g;
  g.Script(Game("", "csel \"\", *l0, " + list + "\nend\n*customsel\ngetcselnum %0\ngetcselstr $1, 19\n"
                    "cselbtn 12, 7, 100, 200\ncselgoto 3\n" + labels));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 20);
  EXPECT_EQ(r.engine->vars.str[1], "o19");
  EXPECT_EQ(r.engine->vars.num[2], 3);
  // Option 12's button: "o12" is 3 bytes, a cell and a half wide.
  ASSERT_EQ(r.engine->buttons.table.size(), 1u);
  const ButtonEntry& b = r.engine->buttons.table[0];
  EXPECT_EQ(b.number, 7);
  EXPECT_EQ(b.left, 100);
  EXPECT_EQ(b.top, 200);
  EXPECT_EQ(b.width, 3 * 26 / 2);
  EXPECT_EQ(b.height, 28);
  EXPECT_EQ(b.sourceX, -1 - 12);
}

TEST(Choice, ColoursAndVoicesAreStored) {
  TestGame g;
  g.Script(Game("selectcolor #ff0000, #00ff00\nmenuselectcolor #010203, #040506, #070809\n"
                "selectvoice \"a.wav\", \"\", \"c.wav\"\n"
                "menuselectvoice \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\"",
                "end"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const ChoiceState& c = r.engine->text.choice;
  EXPECT_EQ(c.highlightColor, 0xff0000);
  EXPECT_EQ(c.color, 0x00ff00);
  EXPECT_EQ(c.menuHighlightColor, 0x010203);
  EXPECT_EQ(c.menuColor, 0x040506);
  EXPECT_EQ(c.menuDisabledColor, 0x070809);
  EXPECT_EQ(c.voices[0], "a.wav");
  EXPECT_EQ(c.voices[1], "");
  EXPECT_EQ(c.menuVoices[6], "7");
}

TEST(Choice, Errors) {
  const struct {
    const char* define;
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"", "selnum $0, \"a\"", "構文エラー", "selnumの第一引数は数値変数です。"},
      {"selectcolor ff0000, #000000", "", "エラー", "selectcolorのパラメータが違います。"},
      {"menuselectcolor #000000, #000000, 0", "", "エラー", "menuselectcolorのパラメータが違います。"},
      {"", "getcselnum $0", "構文エラー", "getcselnumの第一引数は数字変数です。"},
      {"", "getcselstr %0, 0", "構文エラー", "getcselstrの第一引数は文字変数です。"},
      {"", "getcselstr $0, 0", "エラー", "getcselstrの選択肢番号0は範囲外です。"},
      {"", "cselgoto -1", "エラー", "cselgotoの選択肢番号-1は範囲外です。"},
      {"", "selnum %0, \"\"", "エラー", "selnumに選択肢がありません。"},
      {"", "select \"\", *a\n*a", "エラー", "selectに選択肢がありません。"},
      {"", "csel \"a\", *x\n*customsel\ncselbtn 1, 1, 0, 0", "エラー", "cselbtnの選択肢番号1は範囲外です。"},
  };
  for (const auto& c : cases) {
    GameRun r = RunGame(c.define, c.start);
    ExpectFatal(r, c.caption, c.message);
  }
}

}  // namespace
}  // namespace tavrel::test

namespace tavrel::test {
namespace {

// Whether some pixel of the cell at (column, row) leans to red (or, with
// !red, to blue) by more than 64.
bool CellLeans(const Engine& e, int column, int row, bool red) {
  const DibSection& s = e.graphics->screen.dib;
  for (int y = 16 + row * 28; y < 16 + row * 28 + 28; ++y) {
    for (int x = 21 + column * 26; x < 21 + column * 26 + 26; ++x) {
      const uint32_t p = s.PixelRgb(x, y);
      const int r = static_cast<int>(p >> 16 & 0xFF), b = static_cast<int>(p & 0xFF);
      if (red ? r - b > 64 : b - r > 64) return true;
    }
  }
  return false;
}

TEST(Choice, TheHoveredOptionIsDrawnInTheHighlightColour) {
  TestGame g;
  g.Script(Game("selectcolor #ff0000, #0000ff", "selnum %0, \"あい\", \"かき\"\nend"));
  // Hover the second option, then the first: the second goes back to the
  // plain colour, replacing its highlighted glyphs.
  GameRun r = g.Run({}, "100 move 26 49\n200 move 26 21\n300 quit");
  const Engine& e = *r.engine;
  EXPECT_TRUE(CellLeans(e, 0, 0, true));
  EXPECT_FALSE(CellLeans(e, 0, 0, false));
  EXPECT_TRUE(CellLeans(e, 1, 1, false));
  EXPECT_FALSE(CellLeans(e, 1, 1, true));
}

// The lookback (the wheel) and the right click's erasing recompose the
// window; when the choice goes on, the question comes back with its
// options, exactly as the window showed them before.
TEST(Choice, OptionsComeBackAfterTheLookbackAndTheErasedWindow) {
  struct Case {
    const char* what;
    const char* input;
  } cases[] = {
      {"the lookback left with Esc", "100 wheel 1\n200 key Escape"},
      {"the window erased by the right click", "100 rclick 300 300\n200 click 300 300"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("", "textspeed 0\n前のページ\ntextclear\n質問\nselnum %0, \"あいう\", \"かき\"\nend"));
    GameRun r = g.Run({}, std::string("50 screenshot before.bmp\n") + c.input +
                              "\n300 screenshot after.bmp\n400 click 26 77");
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], 1) << c.what;
    ASSERT_TRUE(g.Exists("after.bmp")) << c.what;
    EXPECT_TRUE(g.Read("before.bmp") == g.Read("after.bmp")) << c.what;
  }
}

TEST(Choice, OptionTextButtonsHoverAndAreClearedAfterTheWait) {
  // Two csel options as buttons on the first two rows of the window.
  const std::string customsel =
      "end\n*customsel\ncselbtn 0, 1, 21, 16\ncselbtn 1, 2, 21, 44\n";
  struct Case {
    const char* what;
    std::string wait, input;
    bool secondRed, secondBlue;
  } cases[] = {
      {"hovered: the highlight colour", "selectbtnwait %0\n", "100 move 30 50\n200 quit", true, false},
      {"left again: the plain colour", "selectbtnwait %0\n", "100 move 30 50\n150 move 300 300\n200 quit",
       false, true},
      {"the select wait leaves the options", "selectbtnwait %0\nwait 5000\n", "100 click 30 50\n300 quit",
       true, false},
      {"the text wait clears them", "textbtnwait %0\nwait 5000\n", "100 click 30 50\n300 quit", false, false},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("selectcolor #ff0000, #0000ff", "csel \"あい\", *a, \"かき\", *b\n" + customsel + c.wait +
                                                      "end\n*a\n*b\nend"));
    GameRun r = g.Run({}, c.input);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    const Engine& e = *r.engine;
    EXPECT_EQ(CellLeans(e, 0, 1, true), c.secondRed) << c.what;
    EXPECT_EQ(CellLeans(e, 0, 1, false), c.secondBlue) << c.what;
    EXPECT_EQ(CellLeans(e, 0, 0, false), c.secondBlue || c.secondRed) << c.what << ": the first option, plain";
  }
}

// The choice wait in menu form on a white 640 × 480 screen, with scripted
// input: three options centred one under the other.
class MenuForm : public ::testing::Test {
 protected:
  MenuForm() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    PrepareScreen(e, 640, 480);
    e.graphics->background.FillRect(0, 0, 640, 480, 0xFFFFFF);
    PrepareTextWindow(e);
    e.text.choice.menuForm = true;
    e.text.choice.menuColor = 0x0000FF;
    e.text.choice.menuHighlightColor = 0xFF0000;
  }

  int32_t Choose(const std::string& input) {
    std::string error;
    EXPECT_TRUE(ParseScriptedInput(input, game.dir(), &e.pump.scripted, &error)) << error;
    StartScriptedInput(e);
    return ChoiceWait(e, {Sjis("セーブ"), Sjis("ロード"), Sjis("終了")});
  }

  // Whether some pixel of the rectangle leans to red (or blue) by more than 64.
  bool Leans(int x0, int y0, int x1, int y1, bool red) const {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint32_t p = e.graphics->screen.dib.PixelRgb(x, y);
        const int r = static_cast<int>(p >> 16 & 0xFF), b = static_cast<int>(p & 0xFF);
        if (red ? r - b > 64 : b - r > 64) return true;
      }
    }
    return false;
  }

  TestGame game;
  Engine e;
};

// Six bytes at a pitch of 26: the options span x 282 … 359, one 28-pixel
// row each from y 212, 240 and 268.
TEST_F(MenuForm, OptionsAreCentredAndPickedByMouseOrKeys) {
  EXPECT_EQ(Choose("100 click 300 250"), 1);
  // The backdrop is the scene darkened by #999999; the options stand on it.
  EXPECT_EQ(e.graphics->screen.dib.PixelRgb(5, 5) & 0xFFFFFF, 0x999999u);
  EXPECT_EQ(e.graphics->scene.dib.PixelRgb(5, 5) & 0xFFFFFF, 0x999999u);
  EXPECT_TRUE(Leans(282, 212, 360, 296, false));
}

TEST_F(MenuForm, KeysHoverAndTheRightClickCancels) {
  struct Case {
    const char* what;
    const char* input;
    int32_t result;
  } cases[] = {
      {"Down from none, Return", "100 key Down\n300 key Return", 0},
      {"Up from none, Return", "100 key Up\n300 key Return", 2},
      {"a click left of the options", "100 click 281 250\n200 rclick 0 0", -1},
      {"the right click", "100 rclick 300 250", -1},
      {"the wheel does nothing", "100 wheel 1\n200 click 300 280", 2},
  };
  for (const Case& c : cases) {
    e.pump.scripted.clear();
    e.pump.nextScripted = 0;
    e.pump.scriptedStarted = false;
    EXPECT_EQ(Choose(c.input), c.result) << c.what;
  }
}

TEST_F(MenuForm, TheHoveredOptionIsHighlighted) {
  EXPECT_EQ(Choose("100 move 300 220\n150 screenshot hover.bmp\n200 rclick 0 0"), -1);
  DibSection shot;
  ASSERT_TRUE(LoadBmpFile(shot, game.Path("hover.bmp")));
  e.graphics->screen.dib.bits = shot.bits;
  EXPECT_TRUE(Leans(282, 212, 360, 240, true));
  EXPECT_FALSE(Leans(282, 240, 360, 296, true));
  EXPECT_TRUE(Leans(282, 240, 360, 296, false));
}

}  // namespace
}  // namespace tavrel::test
