/*
 * Polls only the trap kind set last, click or timer. A firing trap empties its label before the
 * jump, so it fires once; a stopped trap keeps its label and notes the firing for resume.
 */
#include "input/traps.h"

#include "core/engine.h"
#include "input/input_state.h"
#include "interp/labels.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "wait/message_pump.h"

namespace tavrel {
namespace {

// A trap whose condition held: it fires once, or is noted while stopped.
void FireTrap(Engine& e, std::string& label, int32_t& state, bool clearsClicks) {
  if (state == kTrapStoppedAndFired) return;
  // A stopped trap also uses up the clicks, but only on its first firing.
  if (clearsClicks) e.input.leftClick = e.input.rightClick = false;
  if (state == kTrapStopped) {
    state = kTrapStoppedAndFired;
    return;
  }
  std::string target = std::move(label);
  label.clear();
  GotoLabel(e, target);
}

}  // namespace

void PollTraps(Engine& e) {
  TrapState& t = e.traps;
  if (t.kind == 1) {
    if (!t.timerLabel.empty() && ClockDiff(e.clock().NowMs(), t.timerDue) >= 0) {
      FireTrap(e, t.timerLabel, t.timerState, false);
    }
    return;
  }
  if (t.clickLabel.empty()) return;
  // The queue is asked first, so its click is consumed whatever the flags say.
  bool fired = TakeQueuedMessage(e, MsgKind::kLButtonUp) || (t.whileSkipping && e.wait.skipMode) ||
               e.input.leftClick || (t.rightClick && e.input.rightClick);
  if (fired) FireTrap(e, t.clickLabel, t.clickState, true);
}

}  // namespace tavrel
