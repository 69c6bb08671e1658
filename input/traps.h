#pragma once
// Click and timer traps: labels that the statement loop jumps to when the
// player clicks or a time has come.
#include <cstdint>
#include <string>

namespace tavrel {

struct Engine;

enum TrapStateValue : int32_t { kTrapArmed = 0, kTrapStopped = 1, kTrapStoppedAndFired = 2 };

struct TrapState {
  std::string clickLabel;   // TrapLabel; empty = no click trap
  bool rightClick = false;  // TrapRightClick
  bool whileSkipping = false;  // TrapWhileSkipping
  int32_t clickState = kTrapArmed;

  std::string timerLabel;   // TimerTrapLabel
  uint32_t timerDue = 0;    // TimerTrapDue
  int32_t timerState = kTrapArmed;

  int32_t kind = 0;         // TrapKind: 0 click trap, 1 timer trap
  uint32_t timerBase = 0;   // TimerBase
};

// The trap check that the statement loop makes before each statement.
void PollTraps(Engine& e);

}  // namespace tavrel
