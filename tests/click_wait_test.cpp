// Click waits with skip, auto mode and autoclick, the click cursor, the
// right click and the wheel in a wait, the timed and sprite waits, the text
// button wait and the click commands.
#include <functional>
#include <gtest/gtest.h>

#include "app/scripted_input.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/bmp_file.h"
#include "input/buttons.h"
#include "interp/labels.h"
#include "interp/script_loop.h"
#include "tests/game_runner.h"
#include "text/click_wait.h"
#include "text/text_state.h"
#include "wait/waiter_state.h"

namespace tavrel::test {
namespace {

// The engine clock at the end of a game run with that input, counted from
// the start of the game phase (where input times count from too).
uint32_t EndTime(const std::string& define, const std::string& start, const std::string& input,
                 GameRun* out = nullptr) {
  TestGame g;
  g.Script(Game(define, start + "\nend"));
  GameRun r = g.Run({}, input);
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  // Both values come from the engine's own clock, so the result does not depend on how fast the
  // machine is. It has to be taken before r is moved into out.
  uint32_t elapsed = r.engine->clock().NowMs() - r.engine->pump.scriptedOrigin;
  if (out) *out = std::move(r);
  return elapsed;
}

// A finished game's engine, on which waits are run directly with scripted
// input whose times count from the start of each wait.
struct Rig {
  // Declared before run, so it is destroyed after it: the engine goes away while the game folder
  // object still exists.
  TestGame g;
  GameRun run;

  // `more` is placed after the first `end`, so the opening run does not fall into it; its labels
  // are there for RunAt or for a routine call later. A failed ASSERT here leaves only this helper,
  // not the test that called it.
  void Start(const std::string& define = "", const std::string& start = "", const std::string& more = "") {
    g.Script(Game(define, start + "\nend\n" + more));
    run = g.Run();
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    run.engine->options.errorStream = nullptr;
  }
  Engine& e() { return *run.engine; }

  // Runs `body` with the input; a quit at 20 s ends a wait that never
  // would. Returns the time it took.
  uint32_t Time(const std::string& input, const std::function<void(Engine&)>& body) {
    Engine& en = e();
    std::vector<ScriptedEvent> events;
    std::string error;
    // Relative file names in the input are resolved against the game folder, which is why
    // screenshots can be given as plain "s0.bmp" and read back through g.Path.
    EXPECT_TRUE(ParseScriptedInput(input + "\n20000 quit\n", g.dir(), &events, &error)) << error;
    // Drops events left over from the game run or from an earlier call, then rewinds the scripted
    // input to its first event, so that one Rig can time several waits in turn.
    en.pump.queue.clear();
    en.pump.scripted = events;
    en.pump.nextScripted = 0;
    en.pump.scriptedStarted = true;
    // Start time and input origin are the same instant, so an event written as 300 falls 300 ms
    // into the wait and can be compared directly with the returned time.
    const uint32_t start = en.pump.scriptedOrigin = en.clock().NowMs();
    // The exit is swallowed so that the elapsed time is still returned. A wait that hangs
    // therefore comes back with about 20,000 ms and fails its caller's time check.
    try {
      body(en);
    } catch (const EngineExit&) {
    }
    return en.clock().NowMs() - start;
  }
  // Runs the script from the label to its `end`.
  void RunAt(Engine& en, const std::string& label) {
    GotoLabel(en, label);
    ScriptLoop(en, false);
  }
};

// A picture of three 10 x 10 cells, red, green and blue.
std::string ThreeCells() {
  DibImage image;
  image.CreateSurface(30, 10);
  // Blue is in the high byte here, whereas PixelRgb gives red in the high byte: red is 0x0000FF in
  // this table and 0xFF0000 in kRed.
  const uint32_t bgr[3] = {0x0000FF, 0x00FF00, 0xFF0000};
  for (int k = 0; k < 3; ++k) image.FillRect(10 * k, 0, 10 * k + 10, 10, bgr[k]);
  return image.dib.EncodeBmp();
}

uint32_t PixelOf(const std::string& bmpPath, int x, int y) {
  DibSection d;
  EXPECT_TRUE(LoadBmpFile(d, bmpPath)) << bmpPath;
  // The fallback equals none of the colours the tests expect, so a screenshot that could not be
  // loaded also fails the pixel comparison.
  return d.exists ? d.PixelRgb(x, y) : 0xDEAD;
}

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0;

TEST(ClickWait, EndsAsClicksAndModesSay) {
  struct Case {
    const char* what;
    std::string start, input;
    uint32_t end;
  } cases[] = {
      {"a left click", "click", "300 click 5 5", 300},
      {"Space types a click", "click", "300 key Space", 300},
      {"without cursor right click, wheel and Esc do nothing", "click",
       "100 rclick 5 5\n150 wheel 1\n200 key Escape\n400 click 5 5", 400},
      {"Ctrl held passes every click wait", "click : click : click", "0 keydown Left Ctrl", 5},
      {"skip mode passes it", "wait 100 : click", "50 key n", 105},
      {"autoclick ends each wait after its time, ignoring clicks and Ctrl", "autoclick 1000 : click : click",
       "100 click 5 5\n200 keydown Left Ctrl", 2005},
      {"autoclick 0 restores normal waits", "autoclick 1000 : autoclick 0 : click", "1500 click 5 5", 1500},
      {"delay ends on a click", "delay 1000", "300 click 5 5", 300},
      {"delay ends on Ctrl", "delay 1000", "300 keydown Left Ctrl", 300},
      {"delay runs out", "delay 1000", "", 1005},
      {"delay ends in skip mode", "wait 100 : delay 1000", "50 key n", 105},
  };
  // Waits ended by input finish at the input's own time, since both count from the same origin.
  // Waits that run out finish 5 ms later than their sum, as the script begins a little after the
  // origin: two autoclick waits of 1000 give 2005. Up to 4 ms more is tolerated.
  for (const Case& c : cases) {
    uint32_t end = EndTime("", c.start, c.input);
    EXPECT_GE(end, c.end) << c.what;
    EXPECT_LE(end, c.end + 4) << c.what;
  }
}

// The waits of printed text: each wants its click; Ctrl held passes them.
TEST(ClickWait, TextWaits) {
  GameRun r;
  EXPECT_GE(EndTime("", "あ@い\\\nう", "1000 click 5 5\n2000 click 5 5", &r), 2000u);
  EXPECT_EQ(r.transcript, "あ@い\\\nう\n");
  EXPECT_LT(EndTime("", "あ@い\\\nう", "0 keydown Left Ctrl", &r), 200u);
  EXPECT_EQ(r.transcript, "あ@い\\\nう\n");
}

// With read flags on, skip mode passes the waits of text read before and
// stops at text never read: its wait then waits for the player (here the
// auto-click of 1,000 ms).
TEST(ClickWait, SkipModeStopsAtUnreadText) {
  TestGame g;
  // The same folder serves all three runs, so the read flags carry over. The first run reads あ and
  // い; once the file "second" exists, the script jumps from あ to う and え instead.
  g.Script(Game("kidokuskip",
                "あ@\nfileexist %1,\"second\"\nif %1 == 1 goto *second\nい@\nend\n*second\nう@\nえ@\nend"));
  EngineOptions options;
  options.autoClickMs = 1000;
  // Each unread wait costs one auto-click of 1,000 ms. The first run has two (あ, い), the second
  // has two (う, え) and the third has none. Skip mode is still on at the end only when no unread
  // text stopped it.
  struct Step {
    const char* what;
    bool second;
    bool skipAtEnd;
    uint32_t minMs, maxMs;
  } steps[] = {
      {"first reading", false, false, 2000, 2100},
      {"new text after read text", true, false, 2000, 2100},  // う and え wait; あ is skipped
      {"everything read", true, true, 0, 100},
  };
  for (const Step& s : steps) {
    if (s.second) g.Write("second", "");
    GameRun r = g.Run(options, "0 key N\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const uint32_t ms = r.engine->clock().NowMs() - r.engine->pump.scriptedOrigin;
    EXPECT_EQ(r.engine->wait.skipMode, s.skipAtEnd) << s.what;
    EXPECT_GE(ms, s.minMs) << s.what;
    EXPECT_LE(ms, s.maxMs) << s.what;
  }
}

// --auto-click answers click and page waits and `click`, not timed waits.
TEST(ClickWait, AnsweredByAutoClickOption) {
  TestGame g;
  g.Script(Game("", "click : wait 500 : click : lrclick : getret %1\nend"));
  EngineOptions options;
  options.autoClickMs = 200;
  GameRun r = g.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[1], 1);
  uint32_t end = r.engine->clock().NowMs() - r.engine->pump.scriptedOrigin;
  // The sum is 1,105 ms: three clicks answered after 200 ms each, the timed wait in full, and 5 ms
  // before the script begins. Had the option cut the timed wait short as well, the total would
  // fall below this.
  EXPECT_GE(end, 5u + 200 + 500 + 200 + 200);
  EXPECT_LE(end, 5u + 200 + 500 + 200 + 200 + 10);
}

TEST(ClickWait, AutoModeEndsByTime) {
  struct Case {
    const char* what;
    // A negative autoModeTime is a time per character, so -100 with 20 characters waits 2,000 ms;
    // a positive one is the whole time, whatever the character count. In the last case the click
    // at 300 only turns auto mode off, and the wait outlasts the 2,000 ms it would have had.
    int32_t autoModeTime, charCount;
    std::string input;
    uint32_t end;
    bool autoModeAfter;
  } cases[] = {
      {"ms per character of the last line", -100, 20, "", 2000, true},
      {"a fixed time", 500, 20, "", 500, true},
      {"a click ends auto mode, then the wait wants a click", -100, 20, "300 click 5 5\n2500 click 5 5", 2500,
       false},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Start();
    uint32_t took = rig.Time(c.input, [&](Engine& e) {
      e.wait.autoMode = true;
      e.wait.autoModeTime = c.autoModeTime;
      e.text.charCount = c.charCount;
      e.wait.cursorShown = 1;
      ClickWait(e);
    });
    EXPECT_GE(took, c.end) << c.what;
    EXPECT_LE(took, c.end + 3) << c.what;
    EXPECT_EQ(rig.e().wait.autoMode, c.autoModeAfter) << c.what;
  }
}

// The cursor steps once its interval has passed and is drawn onto the
// screen at once; the picture under it comes back when the wait ends.
TEST(ClickWait, CursorCellsOverTime) {
  struct Case {
    const char* mode;
    // Each sample lies midway between two steps, so a few milliseconds of drift cannot change
    // which cell is seen.
    uint32_t cells[4];  // at 50, 150, 250 and 350 ms
  } cases[] = {
      {"0", {kGreen, kBlue, kRed, kGreen}},   // loop
      {"1", {kGreen, kBlue, kBlue, kBlue}},   // once
      {"2", {kGreen, kBlue, kGreen, kRed}},   // back and forth
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.g.Write("cur.bmp", ThreeCells());
    rig.Start("", std::string("setcursor 0, \":c/3,100,") + c.mode + ";cur.bmp\", 0, 0");
    uint32_t took = rig.Time(
        "50 screenshot s0.bmp\n150 screenshot s1.bmp\n250 screenshot s2.bmp\n350 screenshot s3.bmp\n400 click 0 0",
        [](Engine& e) {
          // Puts the last step far enough back that the 100 ms interval has already passed when
          // the wait begins. The first step therefore happens at once, and the sample at 50 ms
          // shows the second cell, green, instead of red.
          e.graphics->cursors[0].lastTick = e.clock().NowMs() - 1000;
          e.wait.cursorShown = 1;
          e.wait.cursorX = 100;
          e.wait.cursorY = 50;
          ClickWait(e);
        });
    EXPECT_EQ(took, 400u) << c.mode;
    for (int k = 0; k < 4; ++k) {
      std::string shot = rig.g.Path("s" + std::to_string(k) + ".bmp");
      // The cursor at (100, 50) covers x 100 to 109, so 105 is inside it. x = 111 would be
      // coloured only if the whole 30-pixel strip were drawn instead of a single cell.
      EXPECT_EQ(PixelOf(shot, 105, 55), c.cells[k]) << "mode " << c.mode << " shot " << k;
      EXPECT_EQ(PixelOf(shot, 111, 55), kBlack) << "one cell only, mode " << c.mode;
    }
    EXPECT_EQ(rig.e().graphics->screen.dib.PixelRgb(105, 55), kBlack) << c.mode;
    EXPECT_EQ(rig.e().wait.cursorShown, 0);
  }
}

TEST(ClickWait, RightClickEscAndWheel) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> setUp;
    std::string input;
    // The end time tells which click ended the wait. 300 means that the first input took effect
    // and the click or Space at 200 was spent on undoing it; 200 means that the first input was
    // ignored.
    uint32_t end;
  };
  auto shownWindow = [](Engine& e) { e.text.windowShown = e.text.windowWanted = true; };
  auto onePage = [](Engine& e) { e.lookback.history.push_back(Sjis("前のページ")); };
  Case cases[] = {
      {"right click hides the window until the next click", shownWindow,
       "100 rclick 5 5\n200 click 5 5\n300 click 5 5", 300},
      {"Esc hides it, Space brings it back", shownWindow, "100 key Escape\n200 key Space\n300 click 5 5", 300},
      {"with the window hidden already, nothing", [](Engine&) {}, "100 rclick 5 5\n200 click 5 5", 200},
      {"roff", [&](Engine& e) { shownWindow(e); e.wait.rmenuMode = -2; }, "100 rclick 5 5\n200 click 5 5", 200},
      {"rmode 0", [&](Engine& e) { shownWindow(e); e.wait.rightClickEnable = 0; },
       "100 rclick 5 5\n200 click 5 5", 200},
      {"rlookback without pages", [](Engine& e) { e.wait.rmenuMode = -1; }, "100 rclick 5 5\n200 click 5 5", 200},
      {"rlookback: a click leaves the viewer", [&](Engine& e) { onePage(e); e.wait.rmenuMode = -1; },
       "100 rclick 5 5\n200 click 5 5\n300 click 5 5", 300},
      {"the wheel forward opens the lookback", onePage, "100 wheel 1\n200 click 5 5\n300 click 5 5", 300},
      {"the wheel backward does nothing", onePage, "100 wheel -1\n200 click 5 5", 200},
      {"without cursor the wheel does nothing", [&](Engine& e) { onePage(e); e.wait.cursorShown = 0; },
       "100 wheel 1\n200 click 5 5", 200},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Start();
    uint32_t took = rig.Time(c.input, [&](Engine& e) {
      e.wait.cursorShown = 1;
      // Runs after cursorShown is set, so that a case can override it, as the one without a cursor
      // does.
      c.setUp(e);
      ClickWait(e);
    });
    EXPECT_EQ(took, c.end) << c.what;
    // None of these inputs may leave the wait through a routine call; they are handled inside it,
    // and the script goes on normally afterwards.
    EXPECT_FALSE(rig.e().wait.waitBroken) << c.what;
  }

  // The hidden window is wanted again afterwards.
  Rig erase;
  erase.Start();
  erase.Time("100 rclick 5 5\n200 click 5 5\n300 click 5 5", [&](Engine& e) {
    shownWindow(e);
    e.wait.cursorShown = 1;
    ClickWait(e);
  });
  EXPECT_TRUE(erase.e().text.windowWanted);
  EXPECT_TRUE(erase.e().text.windowShown);
}

// rgosub: the right click breaks the wait off and calls the routine.
TEST(ClickWait, RightClickRoutine) {
  Rig rig;
  rig.Start("rgosub *menu", "", "*menu\nreturn\n");
  int32_t before = 0;
  uint32_t took = rig.Time("100 rclick 5 5", [&](Engine& e) {
    before = e.pos;
    e.wait.cursorShown = 1;
    ClickWait(e);
  });
  Engine& e = rig.e();
  EXPECT_EQ(took, 100u);
  EXPECT_TRUE(e.wait.waitBroken);
  ASSERT_EQ(e.stack.depth, 1);
  // The return address is the position from before the wait, not one after it.
  EXPECT_EQ(e.stack.entries[0], before);
  // Saved first, because GotoLabel moves e.pos. The jump is used here only to find out where the
  // label lies.
  int32_t at = e.pos;
  GotoLabel(e, "menu");
  EXPECT_EQ(at, e.pos);
}

TEST(ClickWait, WaitsWritePersistentDataAfterOneSecond) {
  const std::pair<const char*, std::function<void(Engine&)>> waits[] = {
      {"click wait", [](Engine& e) { ClickWait(e); }},
      {"button wait", [](Engine& e) { ButtonWait(e, ButtonWaitMode::kPlain); }},
      {"text-mode button wait", [](Engine& e) { ButtonWait(e, ButtonWaitMode::kText); }},
  };
  for (const auto& entry : waits) {
    const char* what = entry.first;
    const std::function<void(Engine&)>& wait = entry.second;
    Rig rig;
    rig.Start("globalon");
    auto waitFor = [&rig, &wait](const std::string& input) {
      // The opening run with globalon can leave this file behind at its end, so it is removed
      // before every timed wait; otherwise Exists would prove nothing. A file that is not there is
      // fine, and the result of remove is ignored.
      std::remove(rig.g.Path("gloval.sav").c_str());
      // A value the script itself never sets, so finding 77 in the file shows that it was written
      // during this wait and not by the opening run.
      rig.e().vars.num[200] = 77;
      rig.Time(input, wait);
    };
    // The two clicks lie on either side of the one-second mark. The early one also shows that
    // ending a wait does not write the file by itself.
    waitFor("900 click 5 5");
    EXPECT_FALSE(rig.g.Exists("gloval.sav")) << what;
    waitFor("1100 click 5 5");
    ASSERT_TRUE(rig.g.Exists("gloval.sav")) << what;
    EXPECT_EQ(GlobalNumber(rig.g.Read("gloval.sav"), 200), 77) << what;
  }
}

TEST(ClickCommands, ResultsAndModes) {
  GameRun r;
  // Each command takes the next click in turn: clickpos gets the one at 100 with its position, the
  // first lrclick gets the right click and returns 0, and the second gets the left click and
  // returns 1.
  EndTime("", "clickpos %1, %2 : lrclick : getret %3 : lrclick : getret %4 : isskip %5", 
          "100 click 30 40\n200 rclick 1 1\n300 click 2 2", &r);
  EXPECT_EQ(r.engine->vars.num[1], 30);
  EXPECT_EQ(r.engine->vars.num[2], 40);
  EXPECT_EQ(r.engine->vars.num[3], 0);
  EXPECT_EQ(r.engine->vars.num[4], 1);
  EXPECT_EQ(r.engine->vars.num[5], 0);

  // The key arrives during the timed wait, so skip mode is already on when isskip first asks, and
  // skipoff clears it before the second question.
  EndTime("", "wait 100 : isskip %1 : skipoff : isskip %2", "50 key n", &r);
  EXPECT_EQ(r.engine->vars.num[1], 1);
  EXPECT_EQ(r.engine->vars.num[2], 0);

  TestGame g;
  g.Write("x.bmp", ThreeCells());
  g.Script(Game("automode\nclickvoice \"c.wav\", \"p.wav\"",
                "abssetcursor 1, \":c/3,100,0;x.bmp\", 7, 8\nend"));
  r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const WaitState& w = r.engine->wait;
  EXPECT_TRUE(w.autoModeAvailable);
  EXPECT_EQ(w.clickVoice, "c.wav");
  EXPECT_EQ(w.pageVoice, "p.wav");
  EXPECT_EQ(w.cursors[1].tag, ":c/3,100,0;x.bmp");
  EXPECT_FALSE(w.cursors[1].relative);
  EXPECT_EQ(w.cursors[1].x, 7);
  EXPECT_EQ(w.cursors[1].y, 8);
  // The picture is 30 pixels wide and the tag divides it into 3 cells.
  EXPECT_EQ(r.engine->graphics->cursors[1].CellWidth(), 10);

  // The game reset gives back the default cursor pictures (small dummies
  // when the game has none).
  g.Script(Game("", "inc %200\nif %200 == 1 setcursor 0, \":c/3,100,0;x.bmp\", 0, 0\nif %200 == 1 reset\nend"));
  r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // The counter survives the reset: the first pass makes it 1, sets the cursor and resets, while
  // the second makes it 2, skips both conditions and ends. If the reset cleared %200, the script
  // would go round forever.
  EXPECT_EQ(r.engine->vars.num[200], 2);
  EXPECT_EQ(r.engine->wait.cursors[0].tag, "");
  // The script's own tag is empty again, while the loaded cursor carries the default tag, so the
  // two have to be checked separately.
  EXPECT_EQ(r.engine->graphics->cursors[0].tag, ":l/3,160,2;cursor0.bmp");
  EXPECT_TRUE(r.engine->graphics->cursors[0].HasBitmap());
}

TEST(ClickCommands, Errors) {
  struct Case {
    // The numbers 2 and -1 lie just outside the two valid cursors; the other cases pass a string
    // variable or a plain number where a number variable is required.
    std::string start, caption, message;
  } cases[] = {
      {"setcursor 2, \"x.bmp\", 0, 0", "エラー", "カーソルは０（通常）と１（クリック消去用）です。"},
      {"abssetcursor -1, \"x.bmp\", 0, 0", "エラー", "カーソルは０（通常）と１（クリック消去用）です。"},
      {"isskip $1", "構文エラー", "isskipの引数は数字変数です。"},
      {"clickpos $1, %2", "構文エラー", "clickposの第一引数は数字変数です。"},
      {"clickpos %1, $2", "構文エラー", "clickposの第ニ引数は数字変数です。"},
      {"tbtnwait 5", "構文エラー", "tbtnwaitの第一引数は数字変数です。"},
  };
  for (const Case& c : cases) ExpectFatal(RunGame("", c.start), c.caption, c.message, c.start);
}

// spwait follows the sprite through its cycle (cells of 100 ms, changing
// just after each interval).
TEST(Spwait, WaitsForTheAnimationCycle) {
  struct Case {
    const char* what;
    std::string load;
    // The first 5 ms pass before the script begins. Looping and one-shot sprites then take three
    // cell periods, and back and forth takes five (first, second, third, second, first). An end at
    // 5 means that spwait returned at once.
    uint32_t end;
  } cases[] = {
      {"loop: until the last cell has been shown", "lsp 1, \":c/3,100,0;a.bmp\", 0, 0", 307},
      {"once: the last cell for its interval", "lsp 1, \":c/3,100,1;a.bmp\", 0, 0", 307},
      {"back and forth: back at the first cell", "lsp 1, \":c/3,100,2;a.bmp\", 0, 0", 509},
      {"a hidden sprite never changes", "lsph 1, \":c/3,100,0;a.bmp\", 0, 0", 5},
      {"no animation", "lsp 1, \":c;a.bmp\", 0, 0", 5},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("a.bmp", ThreeCells());
    g.Script(Game("", c.load + " : spwait 1\nend"));
    // Neither input may shorten the wait: the animated cases have to run well past both the click
    // at 100 and the Ctrl at 200.
    GameRun r = g.Run({}, "100 click 1 1\n200 keydown Left Ctrl");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    uint32_t end = r.engine->clock().NowMs() - r.engine->pump.scriptedOrigin;
    EXPECT_GE(end, c.end) << c.what;
    EXPECT_LE(end, c.end + 3) << c.what;
  }
}

TEST(Tbtnwait, HoverAndResult) {
  struct Case {
    const char* what;
    std::string input;
    int32_t result;
  } cases[] = {
      {"a click on a hovered button", "100 move 150 60\n200 click 150 60", 3},
      {"a click on a button without a move first", "100 click 350 77", 4},
      {"a click outside every button", "100 click 10 10", 0},
      {"a click just below a button", "100 click 150 78", 0},
      {"a right click", "100 rclick 150 60", -1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Start("", "", "*tb\ntbtnwait %5\nend\n");
    rig.Time(c.input, [&](Engine& e) {
      // The first value is the result for a click on the button, followed by its left, top and
      // right edges. The cases show that a strip starting at y = 50 still reacts at y = 77 but not
      // at 78.
      e.text.textButtons = {{3, 100, 50, 200}, {4, 300, 50, 400}};
      // A value that is not among the expected results, so a command that failed to store its
      // answer is noticed.
      e.vars.num[5] = 99;
      // The wait has to hold in spite of skip mode and turn it off; the checks below also want the
      // button list emptied, whether or not a button was hit.
      e.wait.skipMode = true;
      rig.RunAt(e, "tb");
    });
    EXPECT_EQ(rig.e().vars.num[5], c.result) << c.what;
    EXPECT_TRUE(rig.e().text.textButtons.empty()) << c.what;
    EXPECT_FALSE(rig.e().wait.skipMode) << c.what;
  }

  // The hovered button is underlined in the link colour, one pixel above
  // its strip's bottom, and the strip is put back when the pointer leaves.
  Rig rig;
  // A string variable is accepted here as well, unlike the plain number that the error test
  // passes.
  rig.Start("", "", "*tb\ntbtnwait $5\nend\n");
  rig.Time("100 move 150 60\n150 screenshot u.bmp\n200 move 10 10\n250 screenshot v.bmp\n300 click 10 10",
           [&](Engine& e) {
             e.text.textButtons = {{3, 100, 50, 200}};
             rig.RunAt(e, "tb");
           });
  const std::string under = rig.g.Path("u.bmp"), left = rig.g.Path("v.bmp");
  EXPECT_EQ(PixelOf(under, 100, 76), 0xFFFF40u);
  // The line runs from x = 100 to 198 and leaves out the pixel just before the right edge of 200.
  EXPECT_EQ(PixelOf(under, 198, 76), 0xFFFF40u);
  EXPECT_EQ(PixelOf(under, 199, 76), kBlack);
  EXPECT_EQ(PixelOf(under, 150, 75), kBlack);
  EXPECT_EQ(PixelOf(under, 150, 77), kBlack);
  EXPECT_EQ(PixelOf(left, 150, 76), kBlack);
  EXPECT_EQ(rig.e().vars.str[5], "");
}

}  // namespace
}  // namespace tavrel::test
