// Player input: scripted events, what the window procedure makes of them,
// the timed wait, --auto-click and the trap check of the statement loop.
#include <functional>
#include <gtest/gtest.h>

#include "app/scripted_input.h"
#include "core/engine.h"
#include "input/input_state.h"
#include "input/keys.h"
#include "input/traps.h"
#include "interp/labels.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "tests/game_runner.h"
#include "text/click_wait.h"
#include "wait/message_pump.h"
#include "wait/waiter_state.h"

namespace tavrel::test {
namespace {

// Plays a one-scene script to its end and returns the engine clock there, in milliseconds. The
// count includes startup, so callers subtract the result of a run that waits for nothing. The exit
// code is checked with EXPECT because gtest's ASSERT macros can't be used in a function that
// returns a value.
uint32_t ClockAtEnd(const std::string& start, const std::string& input) {
  TestGame g;
  g.Script(Game("", start + "\nend"));
  GameRun r = g.Run({}, input);
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  return r.engine->clock().NowMs();
}

// Each case plays in its own game; the time from the baseline to the end is what the waits took.
// Zero and negative waits must add nothing, and two waits on one line add up: 500 + 250 = 750.
TEST(TimedWait, RunsOnTheEngineClock) {
  struct Case {
    std::string start, input;
    uint32_t elapsed;
  };
  Case cases[] = {
      {"wait 1000", "", 1000},
      {"wait 0", "", 0},
      {"wait -5", "", 0},
      {"wait 500 : wait 250", "", 750},
      // Clicks and other keys do not end it.
      {"wait 1000", "300 click 10 10\n400 key Space\n500 key A", 1000},
      // Enter pressed and released ends it (input times count from the
      // start of the game phase, 5 ms before the wait starts).
      {"wait 1000", "300 key Return", 295},
      {"wait 1000", "300 keydown Return\n600 keyup Return", 595},
      // A press that lasts past the end does not prolong it.
      {"wait 1000", "300 keydown Return", 1000},
      // Ctrl pressed during the first wait is held when the second begins:
      // a delay ends at once, a wait does not.
      {"wait 100 : delay 1000", "50 keydown Left Ctrl", 100},
      {"wait 100 : wait 1000", "50 keydown Left Ctrl", 1100},
  };
  // The baseline script only sets a variable, so its clock holds just the startup cost that every
  // run shares.
  const uint32_t base = ClockAtEnd("mov %0,0", "");
  for (const Case& c : cases) {
    uint32_t elapsed = ClockAtEnd(c.start, c.input) - base;
    // A wait may never end early but may overrun by up to 12 ms. The subtraction is unsigned, so a
    // run shorter than the baseline would wrap to a huge number and fail the upper bound.
    EXPECT_GE(elapsed, c.elapsed) << c.start << " / " << c.input;
    EXPECT_LE(elapsed, c.elapsed + 12) << c.start << " / " << c.input;
  }
}

// The script is a single timed wait, which pumps messages but leaves the click flags set. What the
// events recorded can therefore still be read from the engine after the run.
TEST(ScriptedInput, WhatTheWindowProcedureRecords) {
  struct Case {
    std::string input;
    // Runs on the engine after the script has ended, so it sees the state left by the last event,
    // not the steps in between.
    std::function<void(const Engine&)> check;
  };
  Case cases[] = {
      {"100 click 30 40",
       [](const Engine& e) {
         EXPECT_TRUE(e.input.leftClick);
         EXPECT_FALSE(e.input.rightClick);
         EXPECT_EQ(e.input.clickX, 30);
         EXPECT_EQ(e.input.clickY, 40);
         EXPECT_EQ(e.input.mouseX, 30);
       }},
      {"100 rclick 5 6",
       [](const Engine& e) {
         EXPECT_TRUE(e.input.rightClick);
         EXPECT_FALSE(e.input.leftClick);
         EXPECT_EQ(e.input.clickY, 6);
       }},
      {"100 move 7 8",
       [](const Engine& e) {
         EXPECT_EQ(e.input.mouseX, 7);
         EXPECT_EQ(e.input.mouseY, 8);
         EXPECT_FALSE(e.input.leftClick);
         // A move updates the pointer place only; the click place keeps its initial 0.
         EXPECT_EQ(e.input.clickX, 0);
       }},
      {"100 wheel -2", [](const Engine& e) { EXPECT_EQ(e.input.wheelDelta, -240); }},
      {"100 wheel 1",
       [](const Engine& e) {
         // One wheel step counts 120, so "wheel 1" gives 120 and "wheel -2" above gives -240.
         EXPECT_EQ(e.input.wheelDelta, 120);
         EXPECT_EQ(e.input.lastMessage, MsgKind::kMouseWheel);
       }},
      {"100 key A",
       [](const Engine& e) {
         EXPECT_EQ(e.input.lastChar, 'a');
         // "key" is a press followed by a release, so the key is up again at the end although its
         // character stays recorded.
         EXPECT_FALSE(KeyHeld(e, 'A'));
         EXPECT_FALSE(e.input.leftClick);
       }},
      // Space and Enter type characters that count as a left click.
      {"100 key Space", [](const Engine& e) { EXPECT_TRUE(e.input.leftClick); }},
      {"100 key Return",
       [](const Engine& e) {
         EXPECT_TRUE(e.input.leftClick);
         EXPECT_EQ(e.input.lastChar, 13);
       }},
      {"100 key Escape",
       [](const Engine& e) {
         EXPECT_FALSE(e.input.leftClick);
         EXPECT_EQ(e.input.lastChar, 0);
       }},
      {"100 keydown Left Ctrl",
       [](const Engine& e) {
         EXPECT_TRUE(KeyHeld(e, vk::kLControl));
         EXPECT_TRUE(IsSkipKeyHeld(e));
       }},
      {"100 keydown Left Ctrl\n150 keydown Right Ctrl\n200 keyup Left Ctrl",
       [](const Engine& e) { EXPECT_TRUE(IsSkipKeyHeld(e)); }},
      {"100 keydown Left Ctrl\n200 keyup Left Ctrl", [](const Engine& e) { EXPECT_FALSE(IsSkipKeyHeld(e)); }},
      // 'n' skips to the next choice; a click or right click then ends skip
      // mode instead of counting as a click.
      {"100 key N", [](const Engine& e) { EXPECT_TRUE(e.wait.skipMode); }},
      {"100 key N\n200 click 1 2",
       [](const Engine& e) {
         EXPECT_FALSE(e.wait.skipMode);
         EXPECT_FALSE(e.input.leftClick);
         EXPECT_EQ(e.input.clickX, 1);  // the press still records its place
       }},
      {"100 key N\n200 rclick 1 2",
       [](const Engine& e) {
         EXPECT_FALSE(e.wait.skipMode);
         EXPECT_FALSE(e.input.rightClick);
       }},
      // Any character ends skip mode.
      {"100 key N\n200 key B", [](const Engine& e) { EXPECT_FALSE(e.wait.skipMode); }},
  };
  for (const Case& c : cases) {
    TestGame g;
    // The wait must outlast the latest event in the table, at 200 ms, or the script would end
    // before the input arrives.
    g.Script(Game("", "wait 1000\nend"));
    GameRun r = g.Run({}, c.input);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // The lambdas don't know which case they belong to; the trace adds the input text to their
    // failure messages.
    SCOPED_TRACE(c.input);
    c.check(*r.engine);
  }
}

TEST(ScriptedInput, Parsing) {
  struct Case {
    std::string text;
    bool ok;
    // The expected message kinds in the order they run; not looked at when ok is false.
    std::vector<MsgKind> kinds;
  };
  using K = MsgKind;
  Case cases[] = {
      {"10 click 1 2", true, {K::kMouseMove, K::kLButtonDown, K::kLButtonUp}},
      {"10 rclick 1 2", true, {K::kMouseMove, K::kRButtonDown, K::kRButtonUp}},
      {"10 key a", true, {K::kKeyDown, K::kChar, K::kKeyUp}},
      {"10 key F5", true, {K::kKeyDown, K::kKeyUp}},
      {"10 keydown Left Ctrl", true, {K::kKeyDown}},
      {"10 keyup left ctrl", true, {K::kKeyUp}},
      {"10 quit", true, {K::kClose}},
      {"# comment\n\n  \n10 wheel 3\r\n", true, {K::kMouseWheel}},
      // Events run by time; those of one time keep their order.
      {"20 move 1 1\n10 wheel 1\n10 quit", true, {K::kMouseWheel, K::kClose, K::kMouseMove}},
      {"x click 1 2", false, {}},
      {"-1 move 1 1", false, {}},
      {"10 click 1", false, {}},
      {"10 click 1 2 3", false, {}},
      {"10 key NoSuchKey", false, {}},
      {"10 keydown", false, {}},
      {"10 quit now", false, {}},
      {"10 screenshot", false, {}},
      {"10 jump 1 2", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedEvent> events;
    std::string error;
    bool ok = ParseScriptedInput(c.text, "/base", &events, &error);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (!ok) {
      // A rejected text must yield an error that names a line; the events are not checked then.
      EXPECT_NE(error.find("line "), std::string::npos) << error;
      continue;
    }
    std::vector<MsgKind> kinds;
    for (const ScriptedEvent& ev : events) kinds.push_back(ev.message.kind);
    EXPECT_EQ(kinds, c.kinds) << c.text;
  }
  std::vector<ScriptedEvent> events;
  std::string error;
  // A relative screenshot path is joined to the base directory, while an absolute one is kept as
  // it is.
  ASSERT_TRUE(ParseScriptedInput("5 screenshot out/a.bmp\n6 screenshot /abs.bmp\n7 wheel -2", "/base", &events,
                                 &error));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, ScriptedEvent::Kind::kScreenshot);
  EXPECT_EQ(events[0].file, "/base/out/a.bmp");
  EXPECT_EQ(events[1].file, "/abs.bmp");
  EXPECT_EQ(events[2].message.code, -240);
  EXPECT_EQ(events[2].time, 7u);
}

// --auto-click answers only waits that wait for a click.
TEST(AutoClick, OnlyClickWaitsGetClicks) {
  // Built without a script: the test pumps messages itself and opens the click wait by hand, with
  // an idle time of 100 ms.
  EngineOptions options;
  options.autoClickMs = 100;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  e.input.mouseX = 12;
  e.input.mouseY = 34;
  // Pumps until the time is up or a left click is recorded. Since it stops at the click, the clock
  // on return tells when the click came.
  auto pumpFor = [&](uint32_t ms) {
    uint32_t end = e.clock().NowMs() + ms;
    while (ClockDiff(e.clock().NowMs(), end) < 0 && !e.input.leftClick) PumpMessageAndSleep(e);
  };
  // Three times the idle time passes with no click wait open, so no click may come.
  pumpFor(300);
  EXPECT_FALSE(e.input.leftClick);

  // Player input restarts the idle time: the scripted move at 80 ms puts
  // the click at 180 ms.
  ScriptedEvent move;
  move.time = 80;
  move.message = Message{MsgKind::kMouseMove, 50, 60};
  e.pump.scripted = {move};
  // Event times count from this call and not from the engine's start, so the 300 ms already spent
  // don't matter. The start time is read right after it for the same reason.
  StartScriptedInput(e);
  uint32_t start = e.clock().NowMs();
  {
    // The click wait lasts as long as this object, so the inner block ends it before the final
    // check.
    ClickWaitScope scope(e);
    pumpFor(1000);
  }
  EXPECT_TRUE(e.input.leftClick);
  // The click lands where the move left the pointer, not at the 12, 34 set at the beginning.
  EXPECT_EQ(e.input.clickX, 50);
  EXPECT_EQ(e.input.clickY, 60);
  uint32_t at = e.clock().NowMs() - start;
  // 80 ms for the move plus 100 ms idle gives 180; 5 ms of slack are allowed.
  EXPECT_GE(at, 180u);
  EXPECT_LE(at, 185u);

  // The wait is over: no more clicks.
  e.input.leftClick = false;
  // The flag had to be cleared first: with it still set, pumpFor would return at once and the
  // check would prove nothing.
  pumpFor(300);
  EXPECT_FALSE(e.input.leftClick);
}

// The trap check before each statement, on a finished run's engine.
TEST(Traps, CheckBeforeEachStatement) {
  TestGame g;
  // The label stands behind the first "end", so the run finishes without passing it.
  g.Script(Game("", "end\n*target\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  Engine& e = *r.engine;
  // Jumping there once yields the position that a fired trap must reach.
  GotoLabel(e, "target");
  const int32_t target = e.pos;

  struct Case {
    std::string what;
    std::function<void(Engine&)> setUp;
    bool jumps;
    // Expected state of the watched trap, the timer trap if kind is 1 and the click trap
    // otherwise.
    int32_t stateAfter;
    // Compared only if a click flag was set before the poll, so it has no effect in the queued
    // release and skip mode cases.
    bool clicksCleared;
  };
  auto clickTrap = [](Engine& x, int32_t state) {
    x.traps.kind = 0;
    x.traps.clickLabel = "target";
    x.traps.clickState = state;
  };
  // Puts the release in the queue without setting leftClick, so PollTraps has to find the message
  // itself.
  auto queueRelease = [](Engine& x) { PostMessage(x, Message{MsgKind::kLButtonUp, 1, 1}); };
  Case cases[] = {
      {"queued release", [&](Engine& x) { clickTrap(x, kTrapArmed), queueRelease(x); }, true, kTrapArmed, true},
      {"left click", [&](Engine& x) { clickTrap(x, kTrapArmed), x.input.leftClick = true; }, true, kTrapArmed, true},
      {"right click, trap", [&](Engine& x) { clickTrap(x, kTrapArmed), x.input.rightClick = true; }, false,
       kTrapArmed, false},
      {"right click, lr_trap",
       [&](Engine& x) { clickTrap(x, kTrapArmed), x.traps.rightClick = true, x.input.rightClick = true; }, true,
       kTrapArmed, true},
      {"skip mode, trap", [&](Engine& x) { clickTrap(x, kTrapArmed), x.wait.skipMode = true; }, false, kTrapArmed,
       false},
      {"skip mode, trap2",
       [&](Engine& x) { clickTrap(x, kTrapArmed), x.traps.whileSkipping = true, x.wait.skipMode = true; }, true,
       kTrapArmed, false},
      {"stopped", [&](Engine& x) { clickTrap(x, kTrapStopped), x.input.leftClick = true; }, false,
       kTrapStoppedAndFired, true},
      {"stopped and fired", [&](Engine& x) { clickTrap(x, kTrapStoppedAndFired), x.input.leftClick = true; }, false,
       kTrapStoppedAndFired, false},
      // While the timer trap is watched the click trap is not.
      {"timer trap due",
       [&](Engine& x) {
         // The click is set to show that a watched timer trap leaves it alone, even when it jumps.
         clickTrap(x, kTrapArmed), x.input.leftClick = true;
         x.traps.kind = 1, x.traps.timerLabel = "target", x.traps.timerState = kTrapArmed;
         // A due time equal to the current clock already counts as due; one millisecond later, in
         // the next case, does not.
         x.traps.timerDue = x.clock().NowMs();
       },
       true, kTrapArmed, false},
      {"timer trap not due",
       [&](Engine& x) {
         clickTrap(x, kTrapArmed), x.input.leftClick = true;
         x.traps.kind = 1, x.traps.timerLabel = "target", x.traps.timerState = kTrapArmed;
         x.traps.timerDue = x.clock().NowMs() + 1;
       },
       false, kTrapArmed, false},
      {"timer trap stopped",
       [&](Engine& x) {
         x.traps.kind = 1, x.traps.timerLabel = "target", x.traps.timerState = kTrapStopped;
         // Overdue by 5 ms but stopped: the poll doesn't jump, it only notes in the state that the
         // trap fired.
         x.traps.timerDue = x.clock().NowMs() - 5;
       },
       false, kTrapStoppedAndFired, false},
  };
  for (const Case& c : cases) {
    // All cases share one engine, so the trap flags, clicks, skip mode and queue left by the
    // previous case must be wiped before setUp.
    e.traps = TrapState{};
    e.input.leftClick = e.input.rightClick = false;
    e.wait.skipMode = false;
    e.pump.queue.clear();
    // A position other than the target, so that reaching the target shows a jump.
    e.pos = 0;
    c.setUp(e);
    // Both values are taken before the poll, which may change the traps and clear the clicks.
    bool timer = e.traps.kind == 1;
    bool hadClicks = e.input.leftClick || e.input.rightClick;
    PollTraps(e);
    EXPECT_EQ(e.pos == target, c.jumps) << c.what;
    const std::string& label = timer ? e.traps.timerLabel : e.traps.clickLabel;
    // A jump empties the label, which disarms the trap although its state stays kTrapArmed;
    // without a jump the label remains.
    EXPECT_EQ(label.empty(), c.jumps) << c.what << ": a trap fires once";
    EXPECT_EQ(timer ? e.traps.timerState : e.traps.clickState, c.stateAfter) << c.what;
    if (hadClicks) {
      EXPECT_EQ(!e.input.leftClick && !e.input.rightClick, c.clicksCleared) << c.what;
    }
    if (c.what == "queued release") {
      EXPECT_TRUE(e.pump.queue.empty()) << "the release is taken";
    }
  }
}

}  // namespace
}  // namespace tavrel::test
