// Keyboard, mouse, traps and timers: the key-report switches of the button
// wait, the pointer, the text cursor queries, click and timer traps and the
// script timer.
#include "core/engine.h"
#include "debug/show_error.h"
#include "input/input_state.h"
#include "input/keys.h"
#include "interp/command_signature.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/text_encoding.h"
#include "text/text_state.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

// A numeric variable target whose wrong sigil is a syntax error.
int32_t NumTarget(Engine& e, const char* messageUtf8) {
  return ReadVarTarget(e, '%', "構文エラー", messageUtf8);
}

// What a trap command was given: a label (in `label`), or one of the words.
enum class TrapWord { kLabel, kOff, kStop, kResume };

// Reads a trap command's first argument: a label written with '*', or the
// word off, stop or resume (told apart by its first letter, then compared
// whole). Anything else is the command's error.
TrapWord ReadTrapArgument(Engine& e, StrBuf& label, const char* messageUtf8) {
  if (SkipBlanks(e) == '*') {
    ReadLabel(e, label);
    return TrapWord::kLabel;
  }
  Token word;
  ReadToken(e, word);
  const std::string_view w = word.view();
  if (!w.empty()) {
    if (w[0] == 'o' && w == "off") return TrapWord::kOff;
    if (w[0] == 's' && w == "stop") return TrapWord::kStop;
    if (w[0] == 'r' && w == "resume") return TrapWord::kResume;
  }
  ShowErrorF(e, "エラー", "%s", Utf8ToSjis(messageUtf8).c_str());
}

// stop and resume on one trap's state: a trap that fired while stopped
// jumps when it is resumed (unless it was switched off meanwhile).
void StopOrResume(Engine& e, TrapWord word, std::string& label, int32_t& state) {
  if (word == TrapWord::kStop) {
    state = kTrapStopped;
    return;
  }
  const bool firedWhileStopped = state == kTrapStoppedAndFired;
  state = kTrapArmed;
  if (firedWhileStopped && !label.empty()) {
    std::string target = std::move(label);
    label.clear();
    GotoLabel(e, target);
  }
}

void ClickTrap(Engine& e, bool rightClick, bool whileSkipping) {
  TrapState& t = e.traps;
  t.rightClick = rightClick;
  t.whileSkipping = whileSkipping;
  StrBuf label;
  TrapWord word =
      ReadTrapArgument(e, label, "trap命令のパラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  switch (word) {
    case TrapWord::kLabel:
      t.kind = 0;
      t.clickLabel.assign(label.view());
      t.clickState = kTrapArmed;
      DiscardQueuedMessages(e, MsgKind::kLButtonUp);
      DiscardQueuedMessages(e, MsgKind::kChar);
      break;
    case TrapWord::kOff:
      t.clickLabel.clear();
      break;
    case TrapWord::kStop:
    case TrapWord::kResume:
      StopOrResume(e, word, t.clickLabel, t.clickState);
      break;
  }
}

}  // namespace

// The key-report switches of the button wait; btndef clears them.
void Cmd_getcursor(Engine& e) { e.input.reports.cursor = true; }
void Cmd_getenter(Engine& e) { e.input.reports.enter = true; }
void Cmd_getfunction(Engine& e) { e.input.reports.function = true; }
void Cmd_getinsert(Engine& e) { e.input.reports.insert = true; }
void Cmd_getpage(Engine& e) { e.input.reports.page = true; }
void Cmd_getpageup(Engine& e) { e.input.reports.pageUp = true; }
void Cmd_gettab(Engine& e) { e.input.reports.tab = true; }
void Cmd_getzxc(Engine& e) { e.input.reports.zxc = true; }

// escoutcursor x, y: Esc over a hovered button moves the pointer there.
void Cmd_escoutcursor(Engine& e) {
  int32_t x = ReadExpression(e);
  ExpectComma(e);
  int32_t y = ReadExpression(e);
  InputState::KeyReports& r = e.input.reports;
  r.escMovesPointer = true;
  r.escX = x;
  r.escY = y;
}

void Cmd_getmousepos(Engine& e) {
  int32_t x = NumTarget(e, "getmouseposの第一引数は数字変数です。");
  ExpectComma(e);
  int32_t y = NumTarget(e, "getmouseposの第ニ引数は数字変数です。");
  SetNumVar(e, x, e.input.mouseX);
  SetNumVar(e, y, e.input.mouseY);
}

// movemousecursor x, y: the pointer jumps there, and reads there at once.
void Cmd_movemousecursor(Engine& e) {
  int32_t x = ReadExpression(e);
  ExpectComma(e);
  int32_t y = ReadExpression(e);
  e.video().MovePointer(x, y);
  e.input.mouseX = x;
  e.input.mouseY = y;
}

void Cmd_isdown(Engine& e) {
  int32_t v = NumTarget(e, "isdownの引数は数字変数です。");
  SetNumVar(e, v, KeyHeld(e, vk::kLButton) ? 1 : 0);
}

// getcursorpos %x, %y: the top-left of the next character cell.
void Cmd_getcursorpos(Engine& e) {
  int32_t x = NumTarget(e, "getcurposの第１，２引数は数字変数です。");
  ExpectComma(e);
  int32_t y = NumTarget(e, "getcurposの第１，２引数は数字変数です。");
  const TextState& t = e.text;
  if (t.vertical) {
    SetNumVar(e, x, t.textX + t.pitchX * (t.columns - t.curRow - 1));
    SetNumVar(e, y, t.textY + t.pitchY * t.curCol);
  } else {
    SetNumVar(e, x, t.textX + t.pitchX * t.curCol);
    SetNumVar(e, y, t.textY + t.pitchY * t.curRow);
  }
}

// getnextline %x, %y: where the next line starts.
void Cmd_getnextline(Engine& e) {
  int32_t x = NumTarget(e, "getnextlineの第１，２引数は数字変数です。");
  ExpectComma(e);
  int32_t y = NumTarget(e, "getnextlineの第１，２引数は数字変数です。");
  SetNumVar(e, x, e.text.textX);
  SetNumVar(e, y, e.text.textY + e.text.pitchY * (e.text.curRow + 1));
}

void Cmd_ispage(Engine& e) {
  int32_t v = NumTarget(e, "ispageの引数は数字変数です。");
  SetNumVar(e, v, e.text.textGosubWaitKind == 1 ? 1 : 0);
}

void Cmd_isfull(Engine& e) {
  int32_t v = NumTarget(e, "isfullの引数は数字変数です。");
  SetNumVar(e, v, e.app.fullScreen ? 1 : 0);
}

// checkpage %v, n: 1 when the history holds at least n pages.
void Cmd_checkpage(Engine& e) {
  int32_t v = NumTarget(e, "checkpageの第一引数は数字変数です。");
  ExpectComma(e);
  int32_t n = ReadExpression(e);
  SetNumVar(e, v, static_cast<int64_t>(e.lookback.history.size()) >= n ? 1 : 0);
}

void Cmd_trap(Engine& e) { ClickTrap(e, false, false); }
void Cmd_trap2(Engine& e) { ClickTrap(e, false, true); }
void Cmd_lr_trap(Engine& e) { ClickTrap(e, true, false); }
void Cmd_lr_trap2(Engine& e) { ClickTrap(e, true, true); }

// timertrap *label, ms | off | stop | resume.
void Cmd_timertrap(Engine& e) {
  TrapState& t = e.traps;
  StrBuf label;
  TrapWord word = ReadTrapArgument(
      e, label, "timertrap命令の第一パラメータは、offもしくは*ラベル名もしくはstopもしくはresumeです。");
  switch (word) {
    case TrapWord::kLabel: {
      ExpectComma(e);
      int32_t ms = ReadExpression(e);
      t.kind = 1;
      t.timerLabel.assign(label.view());
      t.timerState = kTrapArmed;
      t.timerDue = e.clock().NowMs() + static_cast<uint32_t>(ms);
      break;
    }
    case TrapWord::kOff:
      t.timerLabel.clear();
      break;
    case TrapWord::kStop:
    case TrapWord::kResume:
      StopOrResume(e, word, t.timerLabel, t.timerState);
      break;
  }
}

void Cmd_resettimer(Engine& e) { e.traps.timerBase = e.clock().NowMs(); }

void Cmd_gettimer(Engine& e) {
  int32_t v = NumTarget(e, "gettimerの引数は数字変数です。");
  SetNumVar(e, v, static_cast<int32_t>(e.clock().NowMs() - e.traps.timerBase));
}

// waittimer ms: waits until ms have passed since resettimer, handling
// messages and animating meanwhile; a time already past returns at once.
void Cmd_waittimer(Engine& e) {
  const uint32_t due = e.traps.timerBase + static_cast<uint32_t>(ReadExpression(e));
  Waiter waiter(e, WaitTraits{"waittimer", true});
  while (ClockDiff(e.clock().NowMs(), due) < 0) {
    waiter.EndsAt(due);
    waiter.Turn();
    waiter.Idle();
  }
}

}  // namespace tavrel
