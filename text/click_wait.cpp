// Click waits: the animated click cursor, skip and auto modes, autoclick,
// the right click and the wheel during a wait, and the click commands.
#include "text/click_wait.h"

#include <algorithm>
#include <optional>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/animation_list.h"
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
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "sound/effects.h"
#include "text/lookback.h"
#include "text/text_state.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

constexpr const char* kDefaultCursorTags[2] = {":l/3,160,2;cursor0.bmp", ":l/3,160,2;cursor1.bmp"};

// The click cursor of the current wait, with the picture it covers; its
// animation is a task of the wait's idle work.
class CursorOverlay final : public WaitTask {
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
  ~CursorOverlay() override = default;
  CursorOverlay(const CursorOverlay&) = delete;
  CursorOverlay& operator=(const CursorOverlay&) = delete;

  // When the cursor is to step next, if it animates at all.
  std::optional<uint32_t> NextDue() const override {
    if (!image_ || !IsAnimating(*image_)) return std::nullopt;
    return CellChangeDue(*image_);
  }
  // Steps the animation when its interval has passed and draws the new
  // cell onto the screen at once. A cursor of one cell is never drawn.
  void Run() override {
    if (!image_ || !StepAnimation(*image_, e_.clock().NowMs())) return;
    GraphicsState& g = *e_.graphics;
    g.screen.BltFrom(x_, y_, w_, h_, under_, 0, 0);
    DrawImage(*image_, g.screen, nullptr, x_, y_, e_.app.screenWidth, e_.app.screenHeight);
    drawn_ = true;
    PresentScreenArea(e_, Area());
  }
  // Puts back the picture under the cursor; the cursor is gone.
  void Restore() {
    if (image_ && drawn_) {
      e_.graphics->screen.BltFrom(x_, y_, w_, h_, under_, 0, 0);
      PresentScreenArea(e_, Area());
    }
    image_ = nullptr;
  }

 private:
  Engine& e_;
  DibImage* image_ = nullptr;
  // The cursor's rectangle on the screen (inclusive), with the pixel of
  // room it saves to the right and below.
  ScreenRect Area() const { return ScreenRect{x_, y_, x_ + w_ - 1, y_ + h_ - 1}; }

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
  {
    Waiter waiter(e, WaitTraits{"window erase wait", true});
    while (!e.input.leftClick && !e.input.rightClick && !keyHeld()) {
      waiter.Turn();
      waiter.Idle();
      if (ResetRequested(e)) {
        t.hiddenBySystemMenu = false;
        return;
      }
    }
  }
  // Until the key is released, without the idle work.
  Waiter release(e, WaitTraits{"window erase wait"});
  while (keyHeld()) release.Turn();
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

  WaitTraits traits{w.cursorShown == 2 ? "page wait" : "click wait", true, true};
  traits.autoClick = WaitTraits::AutoClick::kClick;
  Waiter waiter(e, traits);
  CursorOverlay cursor(e);
  waiter.AddTask(&cursor);
  const bool withCursor = w.cursorShown != 0;
  bool ended = false;  // by a click, Ctrl, skip mode or the time: the voice plays
  for (;;) {
    if (ResetRequested(e)) break;
    const uint32_t now = e.clock().NowMs();
    std::optional<uint32_t> timedEnd = AutoWaitEnd(e, waiter.start());
    const bool voiceHolds = VoiceHoldsAutoWait(e, timedEnd);
    if (timedEnd && ClockDiff(now, *timedEnd) >= 0 && !voiceHolds) {
      cursor.Restore();
      ended = true;
      break;
    }
    if (voiceHolds) {
      const uint32_t poll = now + kVoicePollMs;
      waiter.EndsAt(ClockDiff(*timedEnd, poll) > 0 ? *timedEnd : poll);
    } else if (timedEnd) {
      waiter.EndsAt(*timedEnd);
    }
    std::optional<Message> handled = waiter.Turn();

    if (!w.autoClick) {
      if (in.leftClick || IsSkipKeyHeld(e) || w.skipMode) {
        in.leftClick = false;
        cursor.Restore();
        ended = true;
        break;
      }
      if (withCursor && (in.rightClick || KeyHeld(e, vk::kEscape))) {
        WaitForKeyRelease(e, vk::kEscape);
        in.rightClick = false;
        const bool routine = w.rmenuMode == 2 && w.rightClickEnable != 0;
        if (routine) cursor.Restore();
        RightClickMenu(e);
        if (w.waitBroken || ResetRequested(e) || w.loadInterrupt) break;
      }
    }
    if (withCursor && handled && handled->kind == MsgKind::kMouseWheel && handled->code > 0) LookbackView(e);
    waiter.Idle();
  }
  if (ended && !w.skipMode && !IsSkipKeyHeld(e)) PlaySystemSound(e, w.cursorShown == 2 ? w.pageVoice : w.clickVoice);
  w.cursorShown = 0;
}

}  // namespace tavrel
