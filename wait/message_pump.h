#pragma once
// The engine's window message queue and the pumps that every waiting command
// uses. Events from the window system and from scripted input enter the queue
// through the same path; the window procedure handles one message per pump.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/events.h"

namespace tavrel {

struct Engine;

// Ends the run now (EngineExit) if a timeout or the statement budget asked
// for it.
void CheckStopRequest(Engine& e);

// Sleeps up to 2 ms for a message, then handles at most one; true when one
// was handled.
bool PumpMessageAndSleep(Engine& e);
// Handles at most one message without sleeping.
bool PumpMessage(Engine& e);
// Sleeps until a message is queued or the clock reaches `deadline`, whichever
// comes first (and never past a maintenance tick that is due); handles
// nothing.
void WaitForMessage(Engine& e, uint32_t deadline);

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

// Marks the time a click wait runs, so that --auto-click can answer it.
class ClickWaitScope {
 public:
  explicit ClickWaitScope(Engine& e);
  ~ClickWaitScope();
  ClickWaitScope(const ClickWaitScope&) = delete;
  ClickWaitScope& operator=(const ClickWaitScope&) = delete;

 private:
  Engine& e_;
};

}  // namespace tavrel
