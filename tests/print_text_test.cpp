// Printing script text: character pacing and what ends it, timed waits in
// the text, line breaking with kinsoku and indent, automatic clickstr
// waits, `_` and `/`, colours, text buttons, the textgosub hand-over, the
// errors, text that must neither crash nor hang, and golden pictures of
// ruby and of a kinsoku wrap.
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/bmp_file.h"
#include "tests/game_runner.h"
#include "tests/golden/golden.h"
#include "text/text_state.h"

namespace tavrel::test {
namespace {

// A window of five columns and four rows, printed at once (speed 0), no
// bold, no shadow.
const std::string kSmallWindow = "setwindow 10,10,5,4,20,20,0,0,0,0,0,#000000,0,0,639,479";

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The engine clock when the game ended.
uint32_t EndTime(const std::string& define, const std::string& start, const std::string& input = "",
                 EngineOptions options = {}) {
  TestGame g;
  g.Script(Game(define, start + "\nend"));
  GameRun r = g.Run(options, input);
  EXPECT_EQ(r.exitCode, 0) << start << "\n" << r.errors;
  return r.engine ? r.engine->clock().NowMs() : 0;
}

// How long the line (or lines) took: the run with them against the run
// without. A first line shows the window, so that showing it is not
// counted.
int32_t LineTime(const std::string& define, const std::string& setup, const std::string& lines,
                 const std::string& input = "", EngineOptions options = {}) {
  const std::string before = "textspeed 0\n準備\n" + setup;
  return static_cast<int32_t>(EndTime(define, before + "\n" + lines, input, options) -
                              EndTime(define, before, input, options));
}

// Runs the game to its end. Its current lookback page then shows what was
// printed, with a line feed at every line break.
GameRun RunPage(const std::string& define, const std::string& start, EngineOptions options = {}) {
  TestGame g;
  g.Script(Game(define, start + "\nend"));
  return g.Run(options);
}

// Each character waits Speed ms after it is drawn (the wait lasts while
// the clock has not passed the time it was drawn plus Speed).
TEST(PrintText, PacesCharactersByTheEngineClock) {
  struct Case {
    const char* what;
    std::string define, setup, line;
    int32_t ms;
  } cases[] = {
      {"textspeed 20", "", "textspeed 20", "あいうえお", 5 * 21},
      {"instant at 0", "", "textspeed 0", "あいうえお", 0},
      {"!s in the line", "", "textspeed 10", "あ!s50いう", 11 + 2 * 51},
      {"!sd: the menu speed", "defaultspeed 40,40,40", "textspeed 10", "あ!sdいう", 11 + 2 * 41},
      // Whether the line is printed at once is decided at its start.
      {"!s in an instant line", "", "textspeed 0", "あ!s50いう", 0},
      {"menu speed -1", "defaultspeed 7,30,0", "textspeed -1", "あい", 2 * 31},
      {"menu speed 0 is instant", "defaultspeed 7,0,9", "textspeed -1", "あい", 0},
      {"two letters a cell", "", "textspeed 10", "1234", 2 * 11},
      {"blanks take no time", "", "textspeed 10", "あ  \tい", 2 * 11},
  };
  for (const Case& c : cases) {
    int32_t ms = LineTime(c.define, c.setup, c.line);
    EXPECT_GE(ms, c.ms) << c.what;
    EXPECT_LE(ms, c.ms + 2) << c.what;
  }
}

// A left click, Enter or Ctrl during the pacing prints the rest of the
// line up to the next wait at once; after the wait the pacing is back.
TEST(PrintText, RestAtOnce) {
  const std::string line = "textspeed 100\n" + Repeat("あ", 10) + "@" + Repeat("い", 5);
  struct Case {
    const char* what;
    std::string input;
    int32_t least, most;
  } cases[] = {
      // The click at 250 ends the pacing, the click at 400 the click wait,
      // then five characters of 101 ms.
      {"left click", "250 click 5 5\n400 click 5 5", 400 + 505 - 10, 400 + 505 + 10},
      {"Enter", "250 key Return\n400 click 5 5", 400 + 505 - 10, 400 + 505 + 10},
      // Held Ctrl also passes the click wait and every character after it.
      {"Ctrl held", "250 keydown Left Ctrl", 250 - 10, 250 + 10},
      // A click wait alone: ten characters, the wait to 1500, five more.
      {"no click during the pacing", "1500 click 5 5", 1500 + 505 - 10, 1500 + 505 + 10},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("", line + "\nend"));
    GameRun r = g.Run({}, c.input);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    const int32_t end = static_cast<int32_t>(r.engine->clock().NowMs() - r.engine->pump.scriptedOrigin);
    EXPECT_GE(end, c.least) << c.what;
    EXPECT_LE(end, c.most) << c.what;
  }
}

// Sprite animation goes on while characters are paced.
TEST(PrintText, AnimationsRunDuringThePacing) {
  TestGame g;
  DibImage cells;
  cells.CreateSurface(12, 4);
  ASSERT_TRUE(SaveBmpFile(cells.dib, g.Path("x.bmp")));
  g.Script(Game("", "lsp 1,\":c/3,100,0;x.bmp\",0,0\nprint 1\ntextspeed 100\nあいうえお\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibImage& sprite = r.engine->graphics->sprites[1];
  // Five characters of 101 ms: five cell changes, 100 ms apart.
  EXPECT_EQ(sprite.cell, 5 % 3);
  EXPECT_LE(r.engine->clock().NowMs() - sprite.lastTick, 10u);
}

// !w waits whatever the player does; !d ends on a click or while Ctrl is
// held; their numbers saturate instead of overflowing.
TEST(PrintText, TimedWaitsInTheText) {
  struct Case {
    const char* what;
    std::string line, input;
    int32_t least, most;
  } cases[] = {
      {"!w", "あ!w300い", "", 300, 302},
      {"!w ignores a click", "あ!w300い", "100 click 5 5", 300, 302},
      {"!d", "あ!d300い", "", 300, 302},
      {"!d ends on a click", "あ!d300い", "100 click 5 5", 80, 120},
      // Ctrl pressed during the !w is still held when the !d begins.
      {"!d ends at once while Ctrl is held", "あ!w100い!d300う", "50 keydown Left Ctrl", 100, 102},
      {"!d with twenty digits", "あ!d99999999999999999999い", "100 click 5 5", 80, 120},
      {"! before another byte is skipped", "あ!xい", "", 0, 1},
  };
  for (const Case& c : cases) {
    int32_t ms = LineTime("", "", c.line, c.input);
    EXPECT_GE(ms, c.least) << c.what;
    EXPECT_LE(ms, c.most) << c.what;
  }
}

// Where lines break, as the lookback page records it (a line feed at each
// break) in a window of five columns.
TEST(PrintText, KinsokuLineBreaking) {
  struct Case {
    const char* what;
    std::string text, page;
  } cases[] = {
      {"a full line", "あいうえおか", "あいうえお\nか\n"},
      {"an opening bracket on the last column", "あいうえ「お", "あいうえ\n「お\n"},
      {"a closing bracket after the last column", "あいうえお」", "あいうえ\nお」\n"},
      {"a chain of bound characters", "あいう「「え", "あいう\n「「え\n"},
      {"two full stops", "あいうえお。。", "あいうえ\nお。。\n"},
      {"an unbound pair wraps normally", "あいうえおかき", "あいうえお\nかき\n"},
      // The look-ahead sees only double-byte characters.
      {"single bytes are not looked at", "あいうえab」", "あいうえab\n」\n"},
      // A vertical line holds Rows characters.
      {"vertical", "tateyoko 1\nあいうえお", "あいうえ\nお\n"},
  };
  for (const Case& c : cases) {
    GameRun r = RunPage("", kSmallWindow + "\n" + c.text);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->lookback.page, Sjis(c.page)) << c.what;
  }
}

// Indent cells follow every automatic wrap, each a full-width space on the
// lookback page; br breaks without them. `/` joins the next line. Ruby is
// recorded as written.
TEST(PrintText, IndentRubyAndJoinedLinesOnThePage) {
  struct Case {
    const char* what;
    std::string start, page;
  } cases[] = {
      {"indent", "indent 2\nあいうえおかきくけこ", "あいうえお\n　　かきく\n　　けこ\n"},
      {"br does not indent", "indent 2\nあ/\nbr\nい", "あ\nい\n"},
      {"joined lines", "あい/\nうえ", "あいうえ\n"},
      {"ruby", "rubyon\n(漢字/かんじ)です", "(漢字/かんじ)です\n"},
  };
  for (const Case& c : cases) {
    GameRun r = RunPage("", kSmallWindow + "\n" + c.start);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->lookback.page, Sjis(c.page)) << c.what;
  }
  // Two letters fill one cell; a line ending in `/` keeps the cursor.
  GameRun r = RunPage("", "123456/");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->text.curCol, 3);
  EXPECT_EQ(r.engine->text.curRow, 0);
  // Ruby wider than its base takes the cells it needs.
  r = RunPage("", "rubyon\n(読/よみかた)/");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->text.curCol, 2);
}

// Which waits a line makes, counted by the time they take under
// --auto-click 1000 (text at speed 0).
TEST(PrintText, ExplicitAndAutomaticWaits) {
  struct Case {
    const char* what;
    std::string text;
    int waits;
  } cases[] = {
      {"@", "あ@い", 1},
      {"\\", "あ\\い", 1},
      {"_ before @", "あ_@い", 0},
      {"clickstr character", "あ。い", 1},
      {"_ before a clickstr character", "あ_。い", 0},
      {"only the last of a run", "あ。。。い", 1},
      {"an @ after it stands for it", "あ。@", 1},
      {"an @ after single bytes too", "あ。ab@", 1},
  };
  EngineOptions options;
  options.autoClickMs = 1000;
  for (const Case& c : cases) {
    int32_t ms = LineTime("clickstr \"。\",0", "", c.text, "", options);
    EXPECT_GE(ms, c.waits * 1000) << c.what;
    EXPECT_LE(ms, c.waits * 1000 + 20) << c.what;
  }
}

// clickstr with margin 1 on a three-row window: a click wait on rows 0 and
// 1, a page wait (the page committed, the window cleared) on row 2.
TEST(PrintText, ClickstrTurnsThePageInTheMargin) {
  EngineOptions options;
  options.autoClickMs = 100;
  TestGame g;
  g.Script(Game("clickstr \"。\",1", "setwindow 10,10,5,3,20,20,0,0,0,0,0,#000000,0,0,639,479\nあ。\nい。\nう。\nend"));
  GameRun r = g.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  Engine& e = *r.engine;
  ASSERT_EQ(e.lookback.history.size(), 1u);
  EXPECT_EQ(e.lookback.history.back(), Sjis("あ。\nい。\nう。"));
  EXPECT_EQ(e.lookback.page, "");
  EXPECT_EQ(e.text.curRow, 0);
  EXPECT_EQ(e.wait.lastWaitKind, 1);
  // Three waits of 100 ms each.
  EXPECT_GE(e.clock().NowMs() - e.pump.scriptedOrigin, 300u);
  EXPECT_LE(e.clock().NowMs() - e.pump.scriptedOrigin, 320u);
}

TEST(PrintText, ColoursAndTextButtons) {
  struct Case {
    const char* what;
    std::string text;
    Rgb8 colour;
  } cases[] = {
      {"#rrggbb", "#102030あ", {0x10, 0x20, 0x30}},
      {"&n", "&5あ", {0x40, 0x50, 0x60}},
      {"&300 leaves it", "&300あ", {255, 255, 255}},
      {"&huge leaves it", "&99999999999999999999あ", {255, 255, 255}},
  };
  for (const Case& c : cases) {
    GameRun r = RunPage("", "setcolor 5,#405060\n" + c.text);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->text.textColor, c.colour) << c.what;
  }

  // A text button spans its text from the pen at `<` to the pen at `>`.
  GameRun r = RunPage("", "あ<7ボタン>い");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  ASSERT_EQ(r.engine->text.textButtons.size(), 1u);
  const TextButton& b = r.engine->text.textButtons[0];
  EXPECT_EQ(b.number, 7);
  EXPECT_EQ(b.left, 21 + 26);
  EXPECT_EQ(b.top, 16);
  EXPECT_EQ(b.right, 21 + 4 * 26);

  // The table holds 256 buttons; the rest are left out.
  r = RunPage("", Repeat("<1>", 150) + "\n" + Repeat("<2>", 107));
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->text.textButtons.size(), 256u);
  EXPECT_EQ(r.engine->text.textButtons.back().number, 2);
}

// A textgosub routine stands in for each wait; texec finishes what the
// wait would have done.
TEST(PrintText, TextgosubHandOver) {
  const std::string define = "textgosub *tg\nclickstr \"。\",0";
  const std::string routine = "\nend\n*tg\ninc %1\ntexec\nreturn";
  struct Case {
    const char* what;
    std::string text;
    int calls;
    std::string page;
    size_t pages;
  } cases[] = {
      {"a click wait in the line", "あい@うえ", 1, "あいうえ\n", 0},
      {"a click wait at the line end", "あい@\nう", 1, "あい\nう\n", 0},
      {"a page wait", "あい\\\nう", 1, "う\n", 1},
      {"an automatic wait returns into the line", "あ。い", 1, "あ。い\n", 0},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game(define, c.text + routine));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    const Engine& e = *r.engine;
    EXPECT_EQ(e.vars.num[1], c.calls) << c.what;
    EXPECT_EQ(e.lookback.page, Sjis(c.page)) << c.what;
    EXPECT_EQ(e.lookback.history.size(), c.pages) << c.what;
    EXPECT_FALSE(e.text.inTextGosub) << c.what;
    EXPECT_EQ(e.stack.depth, 0) << c.what;
  }

  // With the stack full the hand-over is a stack error.
  GameRun r = RunGame("textgosub *tg",
                      "*rec\ninc %0\nif %0 <= 1000 gosub *rec\nあ@\nend\n*tg\ntexec\nreturn");
  ExpectFatal(r, "スタックエラー", "textgosub処理のせいでスタックが溢れました。");
}

TEST(PrintText, Errors) {
  struct Case {
    const char* what;
    std::string start, caption, message;
  } cases[] = {
      {"text after /", "あ/い", "エラー", "表示文中の、/の次は改行文字でなければなりません。"},
      {"textmode 0", "textmode 0\nあ", "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。"},
      {"beyond the window", "locate 40,0\nあ", "エラー！", "文字がウィンドウからはみ出ました"},
      {"far beyond the window", "locate 2147483647,2147483647\nあ", "エラー！", "文字がウィンドウからはみ出ました"},
      {"before the window", "locate -1,0\nあ", "エラー！", "文字がウィンドウからはみ出ました"},
      {"more lines than rows", Repeat("あ\n", 4), "エラー", "文字が枠をはみ出してしまいました。"},
      {"br past the last row", "br\nbr\nbr\nbr", "エラー", "文字が枠をはみ出してしまいました。"},
      {"a bad colour", "#12345zあ", "構文エラー",
       "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。"},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd("", kSmallWindow + "\n" + c.start);
    ExpectFatal(r, c.caption, c.message, c.what);
  }
}

// Text of any shape ends normally: unbalanced ruby, a `<` without `>`, a
// stray `)` or `>`, a lone `!`, `#` or `&` at the end, a lead byte at the
// very end of the script's last text line.
TEST(PrintText, OddTextNeitherCrashesNorHangs) {
  const char* lines[] = {
      "(あい",       "(あ/い",     "あ)い",     "(/)",     "<3あい",      ">あ",     "あ!",
      "あ!s",        "あ&",        "あ_",       "<>",      "(あ(い/う)え)", "!w",    "12 3",
  };
  for (const char* line : lines) {
    GameRun r = RunGameToEnd("rubyon", std::string(line));
    EXPECT_EQ(r.exitCode, 0) << line << "\n" << r.errors;
  }
  // A lead byte with nothing after it, on the last line of the script.
  TestGame g;
  g.Write("0.txt", Sjis("*define\ngame\n*start\nあ\n") + "\x82");
  GameRun r = g.Run();
  // The script then runs off its end, which is the loop's own error.
  ExpectFatal(r, "スクリプトエラー", "ファイルの終端に達しました。");
}

// Text printed at once is shown when its line ends, also without a wait.
TEST(PrintText, InstantTextIsShownAtTheLineEnd) {
  TestGame g;
  g.Script(Game("", "textspeed 0\nあいう\nwait 300\nend"));
  GameRun r = g.Run({}, "100 screenshot a.bmp");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  SaveBmpFile(r.engine->graphics->screen.dib, g.Path("end.bmp"));
  EXPECT_EQ(g.Read("a.bmp"), g.Read("end.bmp"));
}

// The click cursor stands at its offset from the pen after the text, or
// at its own screen position.
TEST(PrintText, CursorPositionAtWaits) {
  struct Case {
    const char* what;
    std::string text;
    int32_t x, y;
  } cases[] = {
      {"@: relative to the pen", "あい@", 21 + 2 * 26 + 3, 16 + 4},
      {"@ with ruby room above the line", "rubyon\nあい@", 21 + 2 * 26 + 3, 16 + 2 + 4},
      {"\\: at the screen position", "あい\\", 7, 8},
  };
  EngineOptions options;
  options.autoClickMs = 100;
  for (const Case& c : cases) {
    TestGame g;
    DibImage cursor;
    cursor.CreateSurface(4, 4);
    ASSERT_TRUE(SaveBmpFile(cursor.dib, g.Path("c.bmp")));
    g.Script(Game("", "setcursor 0,\"c.bmp\",3,4\nabssetcursor 1,\"c.bmp\",7,8\n" + c.text + "\nend"));
    GameRun r = g.Run(options);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->wait.cursorX, c.x) << c.what;
    EXPECT_EQ(r.engine->wait.cursorY, c.y) << c.what;
  }
}

// The commands' effect on the text state.
TEST(PrintText, Commands) {
  struct Case {
    const char* what;
    std::string define, start;
    std::function<void(const Engine&)> check;
  } cases[] = {
      {"locate", "", "locate 3,2", [](const Engine& e) {
         EXPECT_EQ(e.text.curCol, 3);
         EXPECT_EQ(e.text.curRow, 2);
       }},
      {"puttext prints as text", "", "mov $1,\"変数\"\nputtext \"あ/\"\nputtext $1", [](const Engine& e) {
         EXPECT_EQ(e.lookback.page, Sjis("あ変数\n"));
       }},
      {"speeds", "defaultspeed 1,2,3\nsettextspeed 5,90", "textspeed 77", [](const Engine& e) {
         EXPECT_EQ(e.text.speed, 77);
         EXPECT_EQ(e.text.menuSpeeds, (std::array<int32_t, 3>{1, 2, 3}));
         EXPECT_EQ(e.text.speedMin, 5);
         EXPECT_EQ(e.text.speedMax, 90);
       }},
      {"textspeeddefault", "", "textspeed 5\ntextspeeddefault", [](const Engine& e) { EXPECT_EQ(e.text.speed, -1); }},
      {"rubyon alone", "", "rubyon 5,6,\"x\"\nrubyon ; again", [](const Engine& e) {
         EXPECT_TRUE(e.text.rubyOn);
         EXPECT_EQ(e.text.rubyWidth, -1);
         EXPECT_EQ(e.text.rubyHeight, -1);
         EXPECT_EQ(e.text.rubyFace, "");
       }},
      {"rubyon with a size", "", "rubyon 10,12", [](const Engine& e) {
         EXPECT_EQ(e.text.rubyWidth, 10);
         EXPECT_EQ(e.text.rubyHeight, 12);
         EXPECT_EQ(e.text.rubyFace, "");
       }},
      {"rubyon with a face", "", "rubyon 10,12,\"ＭＳ 明朝\"", [](const Engine& e) {
         EXPECT_EQ(e.text.rubyFace, Sjis("ＭＳ 明朝"));
       }},
      {"rubyoff", "", "rubyon : rubyoff", [](const Engine& e) { EXPECT_FALSE(e.text.rubyOn); }},
      {"linkcolor", "linkcolor 1,2,300", "", [](const Engine& e) {
         EXPECT_EQ(e.text.linkColor, (Rgb8{1, 2, 255}));
       }},
      {"clickstr, linepage2", "clickstr \"。！\",2\nlinepage2 3", "", [](const Engine& e) {
         EXPECT_EQ(e.text.clickStr, Sjis("。！"));
         EXPECT_TRUE(e.text.linePage2);
         EXPECT_EQ(e.text.pageMargin, 3);
       }},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd(c.define, c.start);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    SCOPED_TRACE(c.what);
    c.check(*r.engine);
  }
}

// Pictures of ruby (above a base, wider than it, narrower than it), of
// kinsoku wraps and of vertical lines, in grey windows over a blue
// background, pixel for pixel. In vertical writing the punctuation takes
// the face's vertical forms: 、。 at the top right of their cells, the
// brackets, the long vowel mark, the dash and the ellipsis turned.
TEST(PrintText, Golden) {
  struct Case {
    const char* golden;
    std::string firstLine, define, start;
  } cases[] = {
      {"print_ruby.bmp", "", "",
       "setwindow 20,20,12,4,26,26,0,4,0,1,1,#808080,0,0,400,200\nrubyon\n"
       "(漢字/かんじ)と(振仮名/ふりがな)の(読/よみかた)"},
      {"print_kinsoku.bmp", "", "",
       "setwindow 20,20,6,5,26,26,0,2,0,1,0,#606060,0,0,240,200\n#ffe080あいうえお「かき」くけこさしすせそ。"},
      {"print_vertical_punctuation.bmp", ";mode320\n", "",
       "setwindow 16,12,2,8,26,26,4,0,0,0,1,#606060,0,0,100,239\ntateyoko 1\n漢字、「ー」。\n『―』…字"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(c.firstLine + Game(c.define, "bg #4080c0,1\n" + c.start + "@\nend"));
    GameRun r = g.Run({}, "100 screenshot s.bmp\n200 click 5 5");
    ASSERT_EQ(r.exitCode, 0) << c.golden << "\n" << r.errors;
    ExpectGolden(c.golden, g.Read("s.bmp"));
  }
}

}  // namespace
}  // namespace tavrel::test
