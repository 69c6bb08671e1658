// Click waits: the animated click cursor, skip and auto modes, autoclick,
// the right click and the wheel during a wait, and the click commands.
#include "text/click_wait.h"

#include <algorithm>
#include <optional>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/animation.h"
#include "graphics/compositor.h"
#include "graphics/draw_image.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "input/input_state.h"
#include "input/keys.h"
#include "interp/call_stack.h"
#include "interp/interp_state.h"
#include "interp/labels.h"
#include "persist/persist.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "sound/effects.h"
#include "text/lookback.h"
#include "text/text_state.h"
#include "wait/message_pump.h"

namespace tavrel {
namespace {

constexpr const char* kDefaultCursorTags[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};
// A click wait writes the persistent data once it has lasted this long, so
// that read flags survive a player who quits while the game waits.
constexpr int32_t kPersistAfterMs = 1000;
// Waits with nothing to do still look at the clock this often; the pump
// wakes them earlier for any message.
constexpr int32_t kIdleWakeMs = 250;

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

}  // namespace

std::optional<Message> IdleTurn(Engine& e) { return PumpUntil(e, e.clock().NowMs() + kIdleWakeMs); }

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
      // 0: the text window is hidden until the next click.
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

}  // namespace tavrel
