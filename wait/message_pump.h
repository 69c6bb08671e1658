#pragma once
// The engine's window message queue and the pumps that every waiting command
// uses. Events from the window system and from scripted input enter the queue
// through the same path; the window procedure handles one message per pump.
#include <cstdint>

#include "platform/events.h"
#include "wait/waiter_state.h"

namespace tavrel {

struct Engine;

// Asks the run to end with the exit code, unless an earlier request stands
// (a signal, the --timeout watchdog, the statement budget): the first one
// decides the exit code. Any thread may call it.
void RequestStop(Engine& e, int code);
// Ends the run now (EngineExit) if a stop was asked for.
void CheckStopRequest(Engine& e);

// Sleeps up to 2 ms for a message, then handles at most one; true when one
// was handled.
bool PumpMessageAndSleep(Engine& e);
// Handles at most one message without sleeping.
bool PumpMessage(Engine& e);
// Sleeps until a message is queued or the clock reaches `deadline`, whichever
// comes first (and never past a maintenance tick, a turn hook's work, a
// scripted event or an --auto-click answer that is due); handles nothing.
// For a wait that reaching `deadline` may not end (`deadlineEnds` false):
// under the virtual clock, when no message is queued and none can come (no
// scripted event is left, --auto-click does not answer the wait), nothing
// could ever end that wait; it returns false at once instead of sleeping.
bool WaitForMessage(Engine& e, uint32_t deadline, bool deadlineEnds = true);

// Queues a message posted by the engine itself.
void PostMessage(Engine& e, const Message& m);
// Removes the first queued message of that kind; true when there was one.
bool TakeQueuedMessage(Engine& e, MsgKind kind);
// Drops every queued message of that kind. Key messages are never to be
// dropped: held keys change only as the window procedure takes them.
void DiscardQueuedMessages(Engine& e, MsgKind kind);

void StartMaintenanceTimer(Engine& e);
void StopMaintenanceTimer(Engine& e);
// Starts the clock of scripted input: event times count from now.
void StartScriptedInput(Engine& e);

// Marks the time a wait that --auto-click answers runs (a click wait by
// default), so that it receives that answer; waits inside it keep it unless
// they set their own. The player's idle time starts with the outermost one.
class ClickWaitScope {
 public:
  explicit ClickWaitScope(Engine& e, AutoClickAnswer answer = {AutoClickAnswer::Kind::kClick});
  ~ClickWaitScope();
  ClickWaitScope(const ClickWaitScope&) = delete;
  ClickWaitScope& operator=(const ClickWaitScope&) = delete;

 private:
  Engine& e_;
  AutoClickAnswer enclosing_;
};

}  // namespace tavrel
