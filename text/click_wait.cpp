// Click waits: the animated click cursor, skip and auto modes, autoclick,
// the right click and the wheel during a wait, and the click commands.
#include "text/click_wait.h"

#include <algorithm>
#include <optional>

#include "app/engine.h"
#include "app/window_proc.h"
#include "debug/show_error.h"
#include "graphics/animation.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/image_loader.h"
#include "interp/expression.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "persist/persist.h"
#include "sound/effects.h"
#include "text/lookback.h"

namespace tavrel {
namespace {

constexpr const char* kDefaultCursorTags[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};
constexpr size_t kCursorTagMax = 255;
// A click wait writes the persistent data once it has lasted this long, so
// that read flags survive a player who quits while the game waits.
constexpr int32_t kPersistAfterMs = 1000;
// Waits with nothing to do still look at the clock this often; the pump
// wakes them earlier for any message.
constexpr int32_t kIdleWakeMs = 250;
// How often an auto-mode wait looks again whether the voice has finished.

bool ResetRequested(const Engine& e) { return e.flags.menuResetRequest || e.flags.sysMenuResetRequest; }

// The earlier of two clock values.
void Earliest(uint32_t* wake, uint32_t candidate) {
  if (ClockDiff(candidate, *wake) < 0) *wake = candidate;
}

// Sleeps until the next message or the next animation change (or `wake`,
// if sooner), then handles at most one message. Returns the message
// handled, if any.
std::optional<Message> PumpUntil(Engine& e, uint32_t wake) {
  if (std::optional<uint32_t> due = NextAnimationDue(e)) Earliest(&wake, *due);
  WaitForMessage(e, wake);
  std::optional<Message> front;
  if (!e.pump.queue.empty()) front = e.pump.queue.front();
  if (!PumpMessage(e)) return std::nullopt;
  // A message that arrived only now: what the window procedure recorded.
  if (!front) front = Message{e.input.lastMessage, e.input.mouseX, e.input.mouseY, e.input.wheelDelta};
  return front;
}

// The wait's idle turn without a deadline of its own.
std::optional<Message> IdleTurn(Engine& e) { return PumpUntil(e, e.clock().NowMs() + kIdleWakeMs); }

// The click cursor of the current wait, with the picture it covers.
class CursorOverlay {
 public:
  explicit CursorOverlay(Engine& e) : e_(e) {
    const int32_t shown = e.wait.cursorShown;
    if (shown != 1 && shown != 2) return;
    image_ = &e.graphics->cursors[static_cast<size_t>(shown - 1)];
    if (!image_->HasBitmap()) {
      image_ = nullptr;
      return;
    }
    x_ = e.wait.cursorX;
    y_ = e.wait.cursorY;
    w_ = image_->CellWidth() + 1;
    h_ = image_->dib.height + 1;
    under_.CreateSurface(w_, h_);
    under_.BltFrom(0, 0, w_, h_, e.graphics->screen, x_, y_);
  }

  bool active() const { return image_ != nullptr; }
  // When the cursor is to step next, if it animates at all.
  std::optional<uint32_t> NextStep() const {
    if (!image_ || !IsAnimating(*image_)) return std::nullopt;
    return CellChangeDue(*image_);
  }
  // Steps the animation when its interval has passed and draws the new
  // cell onto the screen at once. A cursor of one cell is never drawn.
  void Animate() {
    if (!image_ || !StepAnimation(*image_, e_.clock().NowMs())) return;
    GraphicsState& g = *e_.graphics;
    g.screen.BltFrom(x_, y_, w_, h_, under_, 0, 0);
    DrawImage(*image_, g.screen, nullptr, x_, y_, e_.app.screenWidth, e_.app.screenHeight);
    drawn_ = true;
    PresentScreen(e_);
  }
  // Puts back the picture under the cursor; the cursor is gone.
  void Restore() {
    if (image_ && drawn_) {
      e_.graphics->screen.BltFrom(x_, y_, w_, h_, under_, 0, 0);
      PresentScreen(e_);
    }
    image_ = nullptr;
  }

 private:
  Engine& e_;
  DibImage* image_ = nullptr;
  DibImage under_;
  int32_t x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  bool drawn_ = false;
};


// Hides the text window until the player clicks or presses Space, Return
// or Esc, then shows it again.
void WindowErase(Engine& e) {
  TextState& t = e.text;
  const bool wanted = t.windowWanted;
  t.windowWanted = t.windowShown = false;
  t.hiddenBySystemMenu = true;
  auto setChips = [&e](bool visible) {
    for (int32_t n : e.scene.windowChips) {
      if (n < 0 || n >= kSpriteCount) continue;
      e.scene.sprites[static_cast<size_t>(n)].visible = visible;
      MarkSpriteDirty(e, n);
    }
  };
  auto recompose = [&e, &t] {
    AddDirty(e, t.windowLeft, t.windowTop, t.windowRight, t.windowBottom);
    ScreenRect area = e.scene.dirty;
    RefreshScene(e, area);
    RunEffect(e, e.effects.windowEffect, &area);
  };
  setChips(false);
  recompose();
  DiscardQueuedMessages(e, MsgKind::kLButtonDown);
  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  e.input.rightClick = false;
  auto keyHeld = [&e] { return KeyHeld(e, vk::kSpace) || KeyHeld(e, vk::kEscape); };
  while (!e.input.leftClick && !e.input.rightClick && !keyHeld()) {
    IdleTurn(e);
    AdvanceAnimations(e);
    if (ResetRequested(e)) {
      t.hiddenBySystemMenu = false;
      return;
    }
  }
  while (keyHeld()) IdleTurn(e);
  e.input.leftClick = e.input.rightClick = false;
  t.windowWanted = wanted;
  t.windowShown = true;
  t.hiddenBySystemMenu = false;
  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  setChips(true);
  recompose();
}

// The rgosub routine takes over: the wait is broken off and `return`
// prints it again.
void JumpToRightClickRoutine(Engine& e) {
  if (e.stack.depth > kCallStackSize - 1) ShowErrorF(e, "スタックエラー", "rgosub処理のせいでスタックが溢れました。");
  e.wait.waitBroken = true;
  PushReturn(e, e.pos);
  GotoLabel(e, e.hooks.rgosubLabel);
}

// What follows `click`, `clickpos` and `lrclick`: a system reset asked for
// during the wait is carried out, a load notice is dropped.
void AfterClickCommand(Engine& e) {
  if (e.flags.sysMenuResetRequest) ResetGame(e);
  e.wait.loadInterrupt = false;
}

// A click wait without cursor: right clicks and the wheel do nothing.
void PlainClickWait(Engine& e) {
  e.wait.cursorShown = 0;
  ClickWait(e);
}

}  // namespace

void LoadClickCursors(Engine& e) {
  for (size_t k = 0; k < 2; ++k) {
    const std::string& tag = e.wait.cursors[k].tag;
    if (!tag.empty()) {
      LoadOptionalImageTag(e, e.graphics->cursors[k], tag);
      continue;
    }
    LoadDefaultPicture(e, e.graphics->cursors[k], kDefaultCursorTags[k]);
  }
}

void ResetClickCursors(Engine& e) {
  for (WaitState::Cursor& c : e.wait.cursors) c.tag.clear();
  e.wait.cursorShown = 0;
  LoadClickCursors(e);
}

void RightClickMenu(Engine& e) {
  WaitState& w = e.wait;
  if (w.rmenuMode == -2 || w.rightClickEnable == 0) return;
  switch (w.rmenuMode) {
    case 2:
      JumpToRightClickRoutine(e);
      break;
    case -1:
      LookbackView(e);
      break;
    default:
      // 0, and the right-click menu until it exists: hide the window.
      if (e.text.windowShown) WindowErase(e);
      break;
  }
}

std::optional<uint32_t> AutoWaitEnd(const Engine& e, uint32_t start) {
  const WaitState& w = e.wait;
  std::optional<uint32_t> end;
  if (w.autoMode) {
    // The click wait lets the voice finish first.
    int64_t ms = w.autoModeTime >= 0 ? int64_t{w.autoModeTime}
                                     : int64_t{e.text.charCount} * -int64_t{w.autoModeTime};
    end = start + static_cast<uint32_t>(std::clamp<int64_t>(ms, 0, 0x3FFFFFFF));
  }
  if (w.autoClick) {
    uint32_t at = start + static_cast<uint32_t>(std::clamp<int32_t>(w.autoClickTime, 0, 0x3FFFFFFF));
    if (!end || ClockDiff(at, *end) < 0) end = at;
  }
  return end;
}

bool VoiceHoldsAutoWait(Engine& e, const std::optional<uint32_t>& autoEnd) {
  // In auto mode the wait also lasts until the voice has finished.
  return e.wait.autoMode && !e.wait.autoClick && autoEnd && IsVoicePlaying(e);
}

void ClickWait(Engine& e) {
  WaitState& w = e.wait;
  InputState& in = e.input;
  w.waitBroken = false;
  PumpMessage(e);
  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  in.leftClick = in.rightClick = false;
  if (!w.autoClick && (IsSkipKeyHeld(e) || w.skipMode)) {
    w.cursorShown = 0;
    return;
  }

  ClickWaitScope answeredByAutoClick(e);
  CursorOverlay cursor(e);
  const bool withCursor = w.cursorShown != 0;
  const uint32_t start = e.clock().NowMs();
  bool persisted = false;
  bool ended = false;  // by a click, Ctrl, skip mode or the time: the voice plays
  for (;;) {
    if (ResetRequested(e)) break;
    uint32_t now = e.clock().NowMs();
    if (!persisted && ClockDiff(now, start) > kPersistAfterMs) {
      WritePersistentData(e);
      persisted = true;
    }
    std::optional<uint32_t> timedEnd = AutoWaitEnd(e, start);
    const bool voiceHolds = VoiceHoldsAutoWait(e, timedEnd);
    if (timedEnd && ClockDiff(now, *timedEnd) >= 0 && !voiceHolds) {
      cursor.Restore();
      ended = true;
      break;
    }

    uint32_t wake = now + kIdleWakeMs;
    if (!persisted) Earliest(&wake, start + kPersistAfterMs + 1);
    if (voiceHolds) {
      const uint32_t poll = now + kVoicePollMs;
      Earliest(&wake, ClockDiff(*timedEnd, poll) > 0 ? *timedEnd : poll);
    } else if (timedEnd) {
      Earliest(&wake, *timedEnd);
    }
    if (std::optional<uint32_t> step = cursor.NextStep()) Earliest(&wake, *step);
    std::optional<Message> handled = PumpUntil(e, wake);

    if (!w.autoClick) {
      if (in.leftClick || IsSkipKeyHeld(e) || w.skipMode) {
        in.leftClick = false;
        cursor.Restore();
        ended = true;
        break;
      }
      if (withCursor && (in.rightClick || KeyHeld(e, vk::kEscape))) {
        while (KeyHeld(e, vk::kEscape)) IdleTurn(e);
        in.rightClick = false;
        const bool routine = w.rmenuMode == 2 && w.rightClickEnable != 0;
        if (routine) cursor.Restore();
        RightClickMenu(e);
        if (w.waitBroken || ResetRequested(e) || w.loadInterrupt) break;
      }
    }
    if (withCursor && handled && handled->kind == MsgKind::kMouseWheel && handled->code > 0) LookbackView(e);
    AdvanceAnimations(e);
    cursor.Animate();
  }
  if (ended && !w.skipMode && !IsSkipKeyHeld(e)) PlaySystemSound(e, w.cursorShown == 2 ? w.pageVoice : w.clickVoice);
  w.cursorShown = 0;
}

// setcursor n, tag, x, y / abssetcursor: cursor n's picture and where it
// stands, next to the text or at a screen position.
void SetCursor(Engine& e, bool relative) {
  int32_t n = ReadExpression(e);
  ExpectComma(e);
  StrBuf tag;
  ReadString(e, tag);
  ExpectComma(e);
  int32_t x = ReadExpression(e);
  ExpectComma(e);
  int32_t y = ReadExpression(e);
  if (n != 0 && n != 1) ShowErrorF(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  WaitState::Cursor& c = e.wait.cursors[static_cast<size_t>(n)];
  c.tag.assign(tag.view().substr(0, kCursorTagMax));
  c.x = x;
  c.y = y;
  c.relative = relative;
  LoadImageTag(e, e.graphics->cursors[static_cast<size_t>(n)], c.tag);
}

void Cmd_setcursor(Engine& e) { SetCursor(e, true); }
void Cmd_abssetcursor(Engine& e) { SetCursor(e, false); }

// clickvoice click, page: the sounds that end click and page waits.
void Cmd_clickvoice(Engine& e) {
  StrBuf click, page;
  ReadString(e, click);
  ExpectComma(e);
  ReadString(e, page);
  e.wait.clickVoice.assign(click.view());
  e.wait.pageVoice.assign(page.view());
}

void Cmd_click(Engine& e) {
  PlainClickWait(e);
  AfterClickCommand(e);
}

void Cmd_clickpos(Engine& e) {
  int32_t x = ReadVarTarget(e, '%', "構文エラー", "clickposの第一引数は数字変数です。");
  ExpectComma(e);
  int32_t y = ReadVarTarget(e, '%', "構文エラー", "clickposの第ニ引数は数字変数です。");
  PlainClickWait(e);
  AfterClickCommand(e);
  SetNumVar(e, x, e.input.clickX);
  SetNumVar(e, y, e.input.clickY);
}

// lrclick: waits for a left (result 1) or a right click (result 0).
void Cmd_lrclick(Engine& e) {
  InputState& in = e.input;
  in.leftClick = in.rightClick = false;
  {
    ClickWaitScope answeredByAutoClick(e);
    while (!in.leftClick && !in.rightClick) {
      IdleTurn(e);
      AdvanceAnimations(e);
    }
  }
  e.result.number = in.leftClick ? 1 : 0;
  in.leftClick = in.rightClick = false;
  AfterClickCommand(e);
}

// autoclick ms: every click wait ends after ms, whatever the player does;
// 0 switches it off.
void Cmd_autoclick(Engine& e) {
  int32_t ms = ReadExpression(e);
  e.wait.autoClick = ms != 0;
  e.wait.autoClickTime = ms;
  e.text.pageAtOnce = false;
}

void Cmd_automode(Engine& e) { e.wait.autoModeAvailable = true; }

void Cmd_skipoff(Engine& e) { e.wait.skipMode = e.wait.autoMode = false; }

// isskip %v: 2 in auto mode, 1 in skip mode, else 0.
void Cmd_isskip(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "isskipの引数は数字変数です。");
  SetNumVar(e, n, e.wait.autoMode ? 2 : e.wait.skipMode ? 1 : 0);
}

// tbtnwait %v: waits for a click on a text button; %v = its number, 0 for
// a click elsewhere, -1 for a right click. With a `$` target the result is
// not stored.
void Cmd_tbtnwait(Engine& e) {
  std::optional<int32_t> target;
  char sigil = SkipBlanks(e);
  if (sigil == '%') {
    target = ReadVarTarget(e, '%', "", "");
  } else if (sigil == '$') {
    ReadVarTarget(e, '$', "", "");
  } else {
    ShowErrorF(e, "構文エラー", "tbtnwaitの第一引数は数字変数です。");
  }

  InputState& in = e.input;
  TextState& t = e.text;
  GraphicsState& g = *e.graphics;
  e.wait.skipMode = false;
  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  in.leftClick = in.rightClick = false;
  DibImage snapshot;
  snapshot.CreateSurface(g.screen.dib.width, g.screen.dib.height);
  snapshot.BltFrom(0, 0, snapshot.dib.width, snapshot.dib.height, g.screen, 0, 0);
  PostMessage(e, Message{MsgKind::kMouseMove, in.mouseX, in.mouseY});

  const std::vector<TextButton>& buttons = t.textButtons;
  int hovered = -1;  // index into the table
  auto hoveredAt = [&](int32_t x, int32_t y) {
    int found = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const TextButton& b = buttons[i];
      if (b.left <= x && x <= b.right - 1 && b.top <= y && y <= b.top + t.pitchY - 1) found = static_cast<int>(i);
    }
    return found;
  };
  const Rgb8 c = t.linkColor;
  const uint32_t linkBgr = static_cast<uint32_t>((c.b & 0xFF) << 16 | (c.g & 0xFF) << 8 | (c.r & 0xFF));
  int32_t result = 0;
  {
    ClickWaitScope answeredByAutoClick(e);
    for (;;) {
      std::optional<Message> m = IdleTurn(e);
      // Button messages carry the pointer too: a click is judged where it
      // happened even when no move came before it.
      if (m && (m->kind == MsgKind::kMouseMove || m->kind == MsgKind::kLButtonDown ||
                m->kind == MsgKind::kLButtonUp)) {
        int now = hoveredAt(m->x, m->y);
        if (now != hovered) {
          if (hovered >= 0) {
            const TextButton& b = buttons[static_cast<size_t>(hovered)];
            g.screen.BltFrom(b.left, b.top, b.right - b.left, t.pitchY, snapshot, b.left, b.top);
          }
          if (now >= 0) {
            const TextButton& b = buttons[static_cast<size_t>(now)];
            const int32_t y = b.top + t.pitchY - 2;
            g.screen.FillRect(b.left, y, b.right - 1, y + 1, linkBgr);
          }
          hovered = now;
          PresentScreen(e);
        }
      }
      if (in.leftClick) {
        result = hovered >= 0 ? buttons[static_cast<size_t>(hovered)].number : 0;
        break;
      }
      if (in.rightClick) {
        result = -1;
        break;
      }
      AdvanceAnimations(e);
    }
  }
  in.leftClick = in.rightClick = false;
  if (target) SetNumVar(e, *target, result);
  t.textButtons.clear();
}

}  // namespace tavrel
