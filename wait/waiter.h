#pragma once
// The wait service. Every command that waits (click and page waits, the
// button wait, a choice, the lookback viewer, text pacing, the timed waits,
// effects between frames, music fades, the smaller loops of window erase,
// lrclick, tbtnwait, spwait and winexec) is a short loop over one Waiter:
//
//   Waiter w(e, WaitTraits{"click wait", ...});
//   for (;;) {
//     if (<the wait is over>) break;
//     w.EndsAt(limit);             // a time at which the wait may end
//     w.WakeAt(cursorStep);        // a time at which it has work of its own
//     std::optional<Message> m = w.Turn();  // sleeps, handles one message
//     <look at m and at the input state>
//     w.Idle();                    // animation and the wait's own tasks
//   }
//
// What a turn does, in this order:
//  1. A stop request (--timeout, a signal, the statement budget) ends the run.
//  2. A wait that asks for it writes the persistent data once it has lasted
//     one second, so that read flags survive a player who quits while the
//     game waits.
//  3. The wait sleeps until the first thing that is due: a message (from the
//     window system, scripted input or --auto-click), its own deadlines of
//     this turn, the next animation cell (waits that run the idle work), the
//     due time of a turn hook, the maintenance tick while sounds need it.
//     Real sleeps last at most a quarter second, so that stop requests are
//     seen promptly. Under --virtual-time a wait that nothing can end (no
//     deadline of its own that could end it, no scripted input left,
//     --auto-click not answering it) ends the run with exit code 3 and says
//     so on the error stream, instead of spinning.
//  4. At most one message is handled by the window procedure.
// Idle() then runs the idle work: the idle hooks (the animation step of
// sprites and standing pictures), then the wait's own tasks (the click
// cursor).
//
// Hooks live in PumpState (wait/waiter_state.h) as WaitHook entries with a
// name, a run function and an optional due time:
//  - turnHooks run at every turn of every wait (the sound service);
//  - tickHooks run at the 10 ms maintenance tick (finished sound channels,
//    looping media);
//  - idleHooks run as the idle work of the waits that animate (the animation
//    step).
// Coming: the menu bar and dialogs, movie frames, layer-plug-in timers. A
// subsystem adds one by pushing a WaitHook from its own Register…WaitHooks
// function, which Engine::Engine (app/engine.cpp) calls; the wait service
// needs to know none of them. Work that belongs to one wait only (the click
// cursor) is a WaitTask that the wait hands to its Waiter.
#include <cstdint>
#include <optional>

#include "platform/events.h"
#include "wait/message_pump.h"

namespace tavrel {

struct Engine;

// What a wait is, for the wait service.
struct WaitTraits {
  // Names the wait when it can never end ("click wait", "choice").
  const char* name = "wait";
  // The wait runs the idle work at every turn and wakes for animation cells.
  bool animates = false;
  // The persistent data are written once the wait has lasted a second.
  bool persists = false;
  // How --auto-click answers the wait: as the wait that encloses it chose,
  // never (whatever encloses it), with a click, or with the first option of
  // a choice.
  enum class AutoClick : uint8_t { kAsEnclosing, kNever, kClick, kFirstOption } autoClick = AutoClick::kAsEnclosing;
  // kFirstOption: where the pointer goes to hover the first option.
  int32_t optionX = 0, optionY = 0;
};

// Work of one wait's own that runs with the idle work (the click cursor's
// animation).
class WaitTask {
 public:
  virtual ~WaitTask() = default;
  // When it next has work to do, if ever.
  virtual std::optional<uint32_t> NextDue() const = 0;
  virtual void Run() = 0;
};

class Waiter {
 public:
  static constexpr int kMaxTasks = 2;

  Waiter(Engine& e, const WaitTraits& traits);
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;

  // The clock value at which the wait began.
  uint32_t start() const { return start_; }

  // A clock value of this turn at which the wait may end (a time limit, the
  // end of a timed wait, auto mode's time, a voice that is to be looked at
  // again): the wait wakes then, and it is not stuck while it has one.
  void EndsAt(uint32_t due);
  // A clock value of this turn at which the wait has work of its own (a key
  // repeat): it wakes then, but that alone can never end it.
  void WakeAt(uint32_t due);
  // Adds a task of this wait to the idle work (at most kMaxTasks; the task
  // must last while the wait turns).
  void AddTask(WaitTask* task);

  // One turn (see the top of this file): sleeps until something is due and
  // handles at most one message, which it returns. The deadlines given for
  // the turn are then forgotten.
  std::optional<Message> Turn();
  // The idle work, for waits that animate: the idle hooks, then the tasks.
  void Idle();

 private:
  uint32_t FirstDue(bool* canEnd) const;
  void PersistIfDue();

  Engine& e_;
  WaitTraits traits_;
  uint32_t start_;
  bool persisted_ = false;
  std::optional<uint32_t> end_, wake_;
  WaitTask* tasks_[kMaxTasks] = {};
  int taskCount_ = 0;
  std::optional<ClickWaitScope> answered_;
};

// A reset was asked for, from the menu or the system menu.
bool ResetRequested(const Engine& e);

// Handles messages until the key is no longer held, or the clock reaches
// `limit` when one is given (the button wait's key results).
void WaitForKeyRelease(Engine& e, int virtualKey, std::optional<uint32_t> limit = std::nullopt);

}  // namespace tavrel
