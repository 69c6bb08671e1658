// Keyboard, mouse, traps and timers as scripts use them: the trap commands
// with their stop/resume states, the timer trap, the script timer in virtual
// time, the pointer, isdown and the text cursor queries.
#include <gtest/gtest.h>

#include "app/window_proc.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "input/input_state.h"
#include "interp/labels.h"
#include "interp/script_loop.h"
#include "platform/events.h"
#include "platform/video/headless/headless_video.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

struct TrapCase {
  std::string what, start, input;
  int32_t v1, v2;  // %1 and %2 at the end
};

// Each script ends with %1 = 1 when it went on normally and %1 = 2 when a
// trap jumped to *t; %2 marks a point passed before a resume.
TEST(TrapCommands, ClickAndTimerTraps) {
  const std::string tail = "\nmov %1,1\nend\n*t\nmov %1,2\nend";
  TrapCase cases[] = {
      {"trap, left click", "trap *t\nwait 1000", "500 click 10 10\n", 2, 0},
      {"trap, no click", "trap *t\nwait 1000", "", 1, 0},
      {"trap, right click does not fire", "trap *t\nwait 1000", "500 rclick 10 10\n", 1, 0},
      {"lr_trap, right click", "lr_trap *t\nwait 1000", "500 rclick 10 10\n", 2, 0},
      {"lr_trap2, right click", "lr_trap2 *t\nwait 1000", "500 rclick 10 10\n", 2, 0},
      {"trap2, left click", "trap2 *t\nwait 1000", "500 click 10 10\n", 2, 0},
      {"trap off", "trap *t\ntrap off\nwait 1000", "500 click 10 10\n", 1, 0},
      // A click while stopped is kept and jumps at resume.
      {"stop, click, resume", "trap *t\ntrap stop\nwait 1000\nmov %2,1\ntrap resume", "500 click 10 10\n", 2, 1},
      {"stop, click, off, resume", "trap *t\ntrap stop\nwait 1000\ntrap off\ntrap resume\nmov %2,1",
       "500 click 10 10\n", 1, 1},
      {"stop, no click, resume", "trap *t\ntrap stop\nwait 1000\nmov %2,1\ntrap resume", "", 1, 1},
      {"timertrap due", "timertrap *t,500\nwait 1000", "", 2, 0},
      {"timertrap not yet due", "timertrap *t,5000\nwait 1000", "", 1, 0},
      {"timertrap off", "timertrap *t,500\ntimertrap off\nwait 1000", "", 1, 0},
      {"timertrap stop, resume",
       "timertrap *t,500\ntimertrap stop\nwait 1000\nmov %2,1\ntimertrap resume", "", 2, 1},
      // The command set last decides which trap is watched.
      {"timertrap after trap", "trap *t\ntimertrap *t,5000\nwait 1000", "500 click 10 10\n", 1, 0},
      {"trap after timertrap", "timertrap *t,5000\ntrap *t\nwait 1000", "500 click 10 10\n", 2, 0},
  };
  for (const TrapCase& c : cases) {
    TestGame g;
    g.Script(Game("", c.start + tail));
    GameRun r = g.Run({}, c.input);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[1], c.v1) << c.what;
    EXPECT_EQ(r.engine->vars.num[2], c.v2) << c.what;
  }
}

// Which clicks each trap command watches; a later command of the family
// replaces the earlier one's flags.
TEST(TrapCommands, FamilyFlags) {
  struct Case {
    std::string command;
    bool rightClick, whileSkipping;
  };
  Case cases[] = {
      {"trap", false, false}, {"trap2", false, true}, {"lr_trap", true, false}, {"lr_trap2", true, true}};
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd("", "lr_trap2 *t\ntrap *t\n" + c.command + " *t\nend\n*t");
    ASSERT_EQ(r.exitCode, 0) << c.command << "\n" << r.errors;
    EXPECT_EQ(r.engine->traps.rightClick, c.rightClick) << c.command;
    EXPECT_EQ(r.engine->traps.whileSkipping, c.whileSkipping) << c.command;
  }
}

// The timer trap jumps at the first statement start after its time.
TEST(TrapCommands, TimerTrapJumpsOnceAtItsTime) {
  TestGame g;
  g.Script(Game("", "timertrap *t,250\n*loop\nwait 100\ninc %1\ngoto *loop\n*t\nmov %2,%1\nwait 1000\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[2], 2);
  EXPECT_TRUE(r.engine->traps.timerLabel.empty());
}

TEST(TimerCommands, GetTimerAndWaitTimer) {
  TestGame g;
  g.Script(Game("", "wait 50\nresettimer\ngettimer %1\nwait 300\ngettimer %2\nwaittimer 1000\ngettimer %3\n"
                    "waittimer 10\ngettimer %4\nwaittimer -5\ngettimer %5\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t* v = r.engine->vars.num;
  EXPECT_EQ(v[1], 0);
  EXPECT_EQ(v[2], 300);
  EXPECT_EQ(v[3], 1000);
  EXPECT_EQ(v[4], 1000);  // a time already past returns at once
  EXPECT_EQ(v[5], 1000);
}

TEST(PointerCommands, GetMousePosAndMoveMouseCursor) {
  TestGame g;
  g.Script(Game("", "wait 200\ngetmousepos %1,%2\nwait 200\ngetmousepos %3,%4\n"
                    "movemousecursor 123,45\ngetmousepos %5,%6\nend"));
  GameRun r = g.Run({}, "100 move 30 40\n300 click 310 220\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t* v = r.engine->vars.num;
  EXPECT_EQ(v[1], 30);
  EXPECT_EQ(v[2], 40);
  EXPECT_EQ(v[3], 310);
  EXPECT_EQ(v[4], 220);
  EXPECT_EQ(v[5], 123);
  EXPECT_EQ(v[6], 45);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(HeadlessPointerMovedTo(r.engine->video(), &x, &y));
  EXPECT_EQ(x, 123);
  EXPECT_EQ(y, 45);
}

// isdown reads the left button while it is down, and only while the window
// is in front.
TEST(PointerCommands, IsDownFollowsTheLeftButtonAndFocus) {
  TestGame g;
  g.Script(Game("", "end\n*probe\nisdown %1\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  Engine& e = *r.engine;
  auto probe = [&e] {
    e.vars.num[1] = -1;
    GotoLabel(e, "probe");
    try {
      ScriptLoop(e, false);
    } catch (const EngineExit&) {
    }
    return e.vars.num[1];
  };
  EXPECT_EQ(probe(), 0);
  WindowProc(e, Message{MsgKind::kLButtonDown, 5, 5});
  EXPECT_EQ(probe(), 1);
  WindowProc(e, Message{MsgKind::kFocus, 0, 0, 0});
  EXPECT_EQ(probe(), 0);
  WindowProc(e, Message{MsgKind::kFocus, 0, 0, 1});
  WindowProc(e, Message{MsgKind::kLButtonDown, 5, 5});
  WindowProc(e, Message{MsgKind::kLButtonUp, 5, 5});
  EXPECT_EQ(probe(), 0);
}

TEST(InputCommands, KeyReportSwitches) {
  GameRun r = RunGameToEnd("", "getcursor\ngetenter\ngettab\ngetfunction\ngetpage\ngetpageup\ngetinsert\ngetzxc\n"
                               "escoutcursor 7,8");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const InputState::KeyReports& k = r.engine->input.reports;
  EXPECT_TRUE(k.cursor && k.enter && k.tab && k.function && k.page && k.pageUp && k.insert && k.zxc);
  EXPECT_TRUE(k.escMovesPointer);
  EXPECT_EQ(k.escX, 7);
  EXPECT_EQ(k.escY, 8);
}

// Default window: text at (21, 16), pitch 26 x 28, 23 columns.
TEST(InputCommands, TextCursorAndStateQueries) {
  GameRun q = RunGameToEnd("", "あいう\ngetcursorpos %1,%2\ngetnextline %3,%4\n"
                               "checkpage %5,0\ncheckpage %6,1\nisfull %7\nispage %8");
  ASSERT_EQ(q.exitCode, 0) << q.errors;
  // Column 3 of row 2.
  GameRun m = RunGameToEnd("", "locate 3,2\ngetcursorpos %1,%2\ngetnextline %3,%4");
  ASSERT_EQ(m.exitCode, 0) << m.errors;
  EXPECT_EQ(m.engine->vars.num[1], 21 + 26 * 3);
  EXPECT_EQ(m.engine->vars.num[2], 16 + 28 * 2);
  EXPECT_EQ(m.engine->vars.num[3], 21);
  EXPECT_EQ(m.engine->vars.num[4], 16 + 28 * 3);

  const int32_t* v = q.engine->vars.num;
  // The text line ended with a line end: the cursor stands on the second row.
  EXPECT_EQ(v[1], 21);
  EXPECT_EQ(v[2], 16 + 28);
  EXPECT_EQ(v[3], 21);
  EXPECT_EQ(v[4], 16 + 56);
  EXPECT_EQ(v[5], 1);
  EXPECT_EQ(v[6], 0);
  EXPECT_EQ(v[7], 0);
  EXPECT_EQ(v[8], 0);
}

TEST(InputCommands, Errors) {
  struct Case {
    std::string start, caption, message;
  };
  const std::string trapMsg = "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。";
  Case cases[] = {
      {"trap on", "エラー", trapMsg},
      {"lr_trap2 sto", "エラー", trapMsg},
      {"timertrap 100", "エラー",
       "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。"},
      {"getmousepos $1,%2", "構文エラー", "getmouseposの第一引数は数字変数です。"},
      {"getmousepos %1,$2", "構文エラー", "getmouseposの第ニ引数は数字変数です。"},
      {"getcursorpos %1,$2", "構文エラー", "getcurposの第１，２引数は数字変数です。"},
      {"getnextline $1,%2", "構文エラー", "getnextlineの第１，２引数は数字変数です。"},
      {"gettimer $1", "構文エラー", "gettimerの引数は数字変数です。"},
      {"checkpage $1,1", "構文エラー", "checkpageの第一引数は数字変数です。"},
      {"ispage $1", "構文エラー", "ispageの引数は数字変数です。"},
      {"isfull $1", "構文エラー", "isfullの引数は数字変数です。"},
      {"isdown $1", "構文エラー", "isdownの引数は数字変数です。"},
  };
  for (const Case& c : cases) ExpectFatal(RunGameToEnd("", c.start), c.caption, c.message, c.start);
}

}  // namespace
}  // namespace tavrel::test
