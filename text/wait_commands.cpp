// Timed waits and read-flag skipping.
#include "app/engine.h"
#include "graphics/animation.h"
#include "interp/expression.h"
#include "persist/persist.h"

namespace tavrel {
namespace {

// A timed wait: ends at now + ms; when interruptible, also on a left-button
// release, Ctrl held, or skip mode; always when the Enter key was seen
// pressed and is now released.
void TimedWait(Engine& e, int32_t ms, bool interruptible) {
  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  uint32_t end = e.clock().NowMs() + static_cast<uint32_t>(ms > 0 ? ms : 0);
  bool enterSeen = false;
  for (;;) {
    // Sleep until the end, or the next cell change of an animation when that
    // comes first; with nothing animating the wait sleeps undisturbed.
    uint32_t wake = end;
    if (std::optional<uint32_t> due = NextAnimationDue(e); due && ClockDiff(*due, wake) < 0) wake = *due;
    WaitForMessage(e, wake);
    bool leftRelease = !e.pump.queue.empty() && e.pump.queue.front().kind == MsgKind::kLButtonUp;
    if (PumpMessage(e) && interruptible && (leftRelease || IsSkipKeyHeld(e))) return;
    if (KeyHeld(e, vk::kReturn)) {
      enterSeen = true;
    } else if (enterSeen) {
      return;
    }
    if (interruptible && e.wait.skipMode) return;
    AdvanceAnimations(e);
    if (ClockDiff(e.clock().NowMs(), end) >= 0) return;
  }
}

}  // namespace

// wait ms: a timed wait that clicks do not end.
void Cmd_wait(Engine& e) { TimedWait(e, ReadExpression(e), false); }

// kidokuskip: read flags for the whole script.
void Cmd_kidokuskip(Engine& e) { CreateReadFlags(e); }

}  // namespace tavrel
