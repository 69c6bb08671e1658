// Timed waits, the sprite animation wait and read-flag skipping.
#include <algorithm>
#include <optional>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/animation_list.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "input/keys.h"
#include "interp/readers.h"
#include "persist/persist.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "text/click_wait.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

// Holds the sprite on its current cell for that cell's delay, then lets
// the animation go on at once from the next idle turn.
void HoldLastCell(Engine& e, DibImage& image) {
  const int32_t interval = image.interval;
  const int32_t delay = CellDelay(image);
  image.interval = 99999;
  TimedWait(e, delay, false);
  image.interval = interval;
  image.lastTick = 0;
}

}  // namespace

void TimedWait(Engine& e, int32_t ms, bool interruptible) {
  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  const uint32_t end = e.clock().NowMs() + static_cast<uint32_t>(ms > 0 ? ms : 0);
  bool enterSeen = false;
  // Skip mode changes only as messages are handled, and Ctrl may be held
  // already: seen here, either ends the wait as its first turn would.
  if (interruptible && (e.wait.skipMode || IsSkipKeyHeld(e))) return;
  Waiter waiter(e, WaitTraits{interruptible ? "delay" : "timed wait", true});
  for (;;) {
    waiter.EndsAt(end);
    const std::optional<Message> handled = waiter.Turn();
    const bool leftRelease = handled && handled->kind == MsgKind::kLButtonUp;
    if (interruptible && (leftRelease || IsSkipKeyHeld(e))) return;
    if (KeyHeld(e, vk::kReturn)) {
      enterSeen = true;
    } else if (enterSeen) {
      return;
    }
    if (interruptible && e.wait.skipMode) return;
    waiter.Idle();
    if (ClockDiff(e.clock().NowMs(), end) >= 0) return;
  }
}

// wait ms: a timed wait that clicks do not end.
void Cmd_wait(Engine& e) { TimedWait(e, ReadExpression(e), false); }

// delay ms: a timed wait that a left click, Ctrl or skip mode ends.
void Cmd_delay(Engine& e) { TimedWait(e, ReadExpression(e), true); }

// spwait n: waits until sprite n's animation has gone through its cycle:
// a one-shot animation until its last cell has been shown for its delay, a
// loop until its last cell has, a back-and-forth animation until it is back
// at its first cell and that has. A sprite that does not animate (hidden,
// one cell, no animation) ends the wait at once, as it would never finish.
void Cmd_spwait(Engine& e) {
  const int n = CheckSpriteNumber(e, ReadExpression(e));
  DibImage& image = e.graphics->sprites[static_cast<size_t>(n)];
  const SpriteState& sprite = e.scene.sprites[static_cast<size_t>(n)];
  auto animates = [&] { return sprite.visible && !sprite.tag.empty() && !sprite.IsLayer() && IsAnimating(image); };
  const int32_t mode = image.animMode;
  // Each turn sleeps until the next cell change of any animation or the
  // next message, handles it and runs the idle work. Clicks, Ctrl and skip
  // mode do not end spwait: the animation always runs to its end, which
  // the sprite's own next cell brings closer.
  Waiter waiter(e, WaitTraits{"spwait", true});
  auto turn = [&] {
    waiter.EndsAt(CellChangeDue(image));
    waiter.Turn();
    waiter.Idle();
  };
  if (mode != kAnimOnce) {
    while (image.cell == 0) {
      if (!animates()) return;
      turn();
    }
  }
  for (;;) {
    const int32_t last = image.cells - 1;
    if (mode == kAnimOnce && image.cell >= last) {
      TimedWait(e, CellDelay(image), false);
      return;
    }
    if ((mode == kAnimLoop && image.cell >= last) || (mode == kAnimBackAndForth && image.cell == 0)) {
      HoldLastCell(e, image);
      return;
    }
    if (!animates()) return;
    turn();
  }
}

// kidokuskip: read flags for the whole script.
void Cmd_kidokuskip(Engine& e) { CreateReadFlags(e); }

}  // namespace tavrel
