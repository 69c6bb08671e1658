#pragma once
// The data of the wait service: the engine's message queue with its
// sources (scripted input, --auto-click), the maintenance tick and the hooks
// that subsystems register (see wait/waiter.h).
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/events.h"

namespace tavrel {

struct Engine;

// Work that runs while the engine waits, registered by the subsystem it
// belongs to, so that the wait service needs to know none of them.
struct WaitHook {
  const char* name = "";
  // Runs when the hook's list says: a turn hook at each turn of every wait,
  // before it sleeps and after it wakes; a tick hook at each maintenance
  // tick; an idle hook as the idle work of a wait that animates.
  void (*run)(Engine& e) = nullptr;
  // When the hook next has work of its own, so that a wait wakes for it:
  // true and *due set to that clock value; false when it has none.
  bool (*nextDue)(Engine& e, uint32_t* due) = nullptr;
};

// One event of scripted player input (--input).
struct ScriptedEvent {
  uint32_t time = 0;  // ms of engine time since the game phase started
  enum class Kind { kMessage, kScreenshot } kind = Kind::kMessage;
  Message message{MsgKind::kMouseMove};
  std::string file;  // kScreenshot: where to write the screen
};

// What --auto-click gives the wait under way once the player has been idle
// for its time: nothing, a left click at the pointer, or (a choice) a move
// of the pointer to the first option and a press of Return.
struct AutoClickAnswer {
  enum class Kind : uint8_t { kNone, kClick, kFirstOption } kind = Kind::kNone;
  int32_t x = 0, y = 0;  // kFirstOption: where the pointer hovers the option
};

struct PumpState {
  std::deque<Message> queue;

  // Timer 1, the 10 ms maintenance tick. Waits wake for it only while some
  // subsystem has periodic work (playing sounds, looping media), so that an
  // idle wait sleeps until its own deadline.
  bool tickRunning = false;
  uint32_t nextTick = 0;
  int32_t tickUsers = 0;

  std::vector<ScriptedEvent> scripted;
  size_t nextScripted = 0;
  bool scriptedStarted = false;
  uint32_t scriptedOrigin = 0;

  // How --auto-click answers the wait under way, and since when the player
  // has given no input.
  AutoClickAnswer autoAnswer;
  uint32_t idleSince = 0;

  // Who handles a message taken from the queue: the window procedure.
  void (*windowProc)(Engine& e, const Message& m) = nullptr;
  // Hooks run at every turn of a wait, at every maintenance tick, and as
  // the idle work of the waits that animate.
  std::vector<WaitHook> turnHooks;
  std::vector<WaitHook> tickHooks;
  std::vector<WaitHook> idleHooks;
};

constexpr uint32_t kMaintenanceTickMs = 10;

}  // namespace tavrel
