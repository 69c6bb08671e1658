// The wait service as the waiting commands use it: a wait sleeps until
// something is due, under the virtual clock a wait that nothing can end ends
// the run instead of spinning, and --auto-click answers the waits it is
// meant for (a choice with its first option).
#include <gtest/gtest.h>
#include <string>

#include "app/engine.h"
#include "app/scripted_input.h"
#include "core/engine.h"
#include "platform/platform.h"
#include "tests/game_runner.h"
#include "wait/waiter_state.h"

namespace tavrel::test {
namespace {

// A picture of `cells` cells of 16 x 16.
std::string Cells(int cells) { return BitmapFile(16 * cells, 16, [](int32_t x, int32_t) { return x * 0x010203u; }); }

// A game folder whose click cursors have one cell (they do not animate)
// and with anim.bmp, four cells.
void WriteStillCursors(TestGame& g) {
  g.Write("one.bmp", Cells(1));
  g.Write("anim.bmp", Cells(4));
}
const std::string kStillCursors = "setcursor 0,\":l;one.bmp\",0,0\nsetcursor 1,\":l;one.bmp\",0,0\n";

TEST(WaitService, AWaitThatNothingCanEndEndsTheRunUnderVirtualTime) {
  struct Case {
    const char* wait;
    std::string start, input;
    int line;  // of the waiting statement
  } cases[] = {
      {"click wait", "待つ@", "", 4},
      {"page wait", "待つ\\", "", 4},
      {"click wait", "click", "", 4},
      {"lrclick", "lrclick", "", 4},
      {"button wait", "btnwait %0", "", 4},
      {"choice", "select \"一\",*a,\"二\",*a\n*a", "", 4},
      {"tbtnwait", "tbtnwait %0", "", 4},
      // Opened from a click wait, after which no input is left.
      {"lookback viewer", "textspeed 0\nあ\ntextclear\n待つ@", "100 wheel 1", 7},
      {"window erase wait", "待つ@", "100 rclick 10 10", 4},
      // Nothing that animates (the cursor, a sprite) or is held down can
      // end a wait by itself.
      {"click wait", "lsp 5,\":c/4,100,0;anim.bmp\",0,0\nprint 1\nsetcursor 0,\":l/4,100,0;anim.bmp\",0,0\n待つ@", "",
       7},
      {"choice", "select \"一\",*a,\"二\",*a\n*a", "100 keydown Down", 4},
  };
  for (const Case& c : cases) {
    TestGame g;
    WriteStillCursors(g);
    g.Script(Game("", c.start + "\nend"));
    GameRun r = g.Run({}, c.input);
    EXPECT_EQ(r.exitCode, kExitTimeout) << c.start;
    EXPECT_NE(r.errors.find(std::string("the ") + c.wait + " can never end"), std::string::npos)
        << c.start << "\n" << r.errors;
    EXPECT_NE(r.errors.find("0.txt line:" + std::to_string(c.line) + "\n"), std::string::npos)
        << c.start << "\n" << r.errors;
  }
}

TEST(WaitService, WaitsWithATimeOfTheirOwnRunToTheirEnd) {
  const std::string cases[] = {
      "wait 100000",
      "delay 100000",
      "resettimer\nwaittimer 4000",
      "btntime 5000\nbtnwait %0",
      "autoclick 3000\n待つ@",
      "lsp 5,\":c/2,500,0;anim.bmp\",0,0\nprint 1\nspwait 5",
  };
  for (const std::string& start : cases) {
    TestGame g;
    WriteStillCursors(g);
    g.Script(Game("", start + "\nend"));
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 0) << start << "\n" << r.errors;
  }
}

// The clock at the end of a run, from the start of the game phase.
uint32_t EndTime(const GameRun& r) { return r.engine->clock().NowMs() - r.engine->pump.scriptedOrigin; }

TEST(WaitService, AutoClickPicksTheFirstOptionOfAChoice) {
  EngineOptions options;
  options.autoClickMs = 100;
  TestGame g;
  g.Script(Game("", "select \"一\",*a,\"二\",*b\n*a\n甲\nend\n*b\n乙\nend"));
  GameRun r = g.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.transcript, "甲\n");

  // The pointer on the second option is input: the idle time starts again,
  // and the answer is still the first option, as Return pressed over it.
  g.Script(Game("", "selnum %0,\"一\",\"二\"\nend"));
  r = g.Run(options, "50 move 30 50");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 0);
  EXPECT_GE(EndTime(r), 150u);
  EXPECT_LE(EndTime(r), 155u);
}

// How often the wait hooks ran: three times a turn at most (before the
// sleep, after it, and as the message is handled).
int hookRuns = 0;
void CountRun(Engine&) { ++hookRuns; }

// Runs the game headless in virtual time with the input, counting the turns
// of its waits in hookRuns; the exit code and the end time.
int RunCountingTurns(TestGame& g, const std::string& input, uint32_t* end) {
  EngineOptions options;
  options.gameDir = g.dir();
  options.headless = options.virtualTime = true;
  options.timeoutSeconds = 20;
  options.errorStream = nullptr;
  std::string error;
  EXPECT_TRUE(ParseScriptedInput(input, g.dir(), &options.input, &error)) << error;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  e.pump.turnHooks.push_back(WaitHook{"count", &CountRun, nullptr});
  hookRuns = 0;
  const int code = RunEngine(e);
  *end = e.clock().NowMs() - e.pump.scriptedOrigin;
  return code;
}

// Each wait lasts 10 s of engine time with nothing animating, until a
// click or its own end. A wait that polled (every 2 ms, or every quarter
// second) would turn hundreds of times; one that sleeps until something is
// due turns for the persistent-data write, the click and little else.
TEST(WaitService, AWaitSleepsUntilSomethingIsDue) {
  const std::string cases[] = {
      "待つ@",
      "click",
      "lrclick",
      "btnwait %0",
      "tbtnwait %0",
      "select \"一\",*a,\"二\",*a\n*a",
      "wait 10000",
      "delay 10000",
      "resettimer\nwaittimer 10000",
      "textspeed 10000\nあ",
  };
  for (const std::string& start : cases) {
    TestGame g;
    WriteStillCursors(g);
    g.Script(Game("", kStillCursors + start + "\nend"));
    uint32_t end = 0;
    ASSERT_EQ(RunCountingTurns(g, "10000 click 26 21", &end), 0) << start;
    EXPECT_GE(end, 10000u) << start;
    EXPECT_LE(hookRuns, 40) << start;
  }
}

}  // namespace
}  // namespace tavrel::test
