#include "wait/message_pump.h"

#include <algorithm>
#include <optional>

#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/bmp_file.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "wait/waiter_state.h"

namespace tavrel {
namespace {

// A long wait still wakes this often, so that a timeout ends it promptly.
constexpr uint32_t kLongestSleepMs = 250;

bool IsPlayerInput(MsgKind k) {
  return k != MsgKind::kCommand && k != MsgKind::kPaint && k != MsgKind::kFocus;
}

// Every message enters the queue here, whether it came from the window
// system or from scripted input. The pointer is recorded as the message
// arrives, so that a command that asks where the pointer is sees where the
// mouse is now rather than where the queue has got to; key state changes
// when the window procedure takes the key message (see there).
void Enqueue(Engine& e, const Message& m) {
  switch (m.kind) {
    case MsgKind::kMouseMove:
    case MsgKind::kLButtonDown:
    case MsgKind::kLButtonUp:
    case MsgKind::kRButtonDown:
    case MsgKind::kRButtonUp:
      e.input.mouseX = m.x;
      e.input.mouseY = m.y;
      break;
    default:
      break;
  }
  if (IsPlayerInput(m.kind)) e.pump.idleSince = e.clock().NowMs();
  e.pump.queue.push_back(m);
}

// What the window shows now, as a 24-bit bitmap.
void TakeScreenshot(Engine& e, const std::string& file) { SaveBmpFile(e.graphics->shown.dib, file); }

// Delivers the scripted events whose time has come.
void DeliverScriptedInput(Engine& e) {
  PumpState& p = e.pump;
  if (!p.scriptedStarted) return;
  uint32_t now = e.clock().NowMs();
  while (p.nextScripted < p.scripted.size()) {
    const ScriptedEvent& ev = p.scripted[p.nextScripted];
    if (ClockDiff(now, p.scriptedOrigin + ev.time) < 0) break;
    ++p.nextScripted;
    if (ev.kind == ScriptedEvent::Kind::kScreenshot) {
      TakeScreenshot(e, ev.file);
    } else {
      Enqueue(e, ev.message);
    }
  }
}

bool Queued(const Engine& e, MsgKind kind) {
  return std::any_of(e.pump.queue.begin(), e.pump.queue.end(), [kind](const Message& m) { return m.kind == kind; });
}

// --auto-click: a wait that it answers and that has seen no input for the
// set time receives its answer: a left click at the pointer, or for a
// choice the pointer on the first option and a press of Return.
void DeliverAutoClick(Engine& e) {
  PumpState& p = e.pump;
  const AutoClickAnswer& answer = p.autoAnswer;
  if (e.options.autoClickMs < 0 || answer.kind == AutoClickAnswer::Kind::kNone) return;
  if (ClockDiff(e.clock().NowMs(), p.idleSince + static_cast<uint32_t>(e.options.autoClickMs)) < 0) return;
  // One answer at a time: with a time of 0 the next one would otherwise
  // follow at every look at the queue, before the wait has taken this one.
  if (answer.kind == AutoClickAnswer::Kind::kClick) {
    if (Queued(e, MsgKind::kLButtonUp)) return;
    Enqueue(e, Message{MsgKind::kLButtonDown, e.input.mouseX, e.input.mouseY});
    Enqueue(e, Message{MsgKind::kLButtonUp, e.input.mouseX, e.input.mouseY});
    return;
  }
  if (Queued(e, MsgKind::kKeyUp)) return;
  Enqueue(e, Message{MsgKind::kMouseMove, answer.x, answer.y});
  Enqueue(e, Message{MsgKind::kKeyDown, 0, 0, vk::kReturn});
  Enqueue(e, Message{MsgKind::kChar, 0, 0, CharacterOfKey(vk::kReturn)});
  Enqueue(e, Message{MsgKind::kKeyUp, 0, 0, vk::kReturn});
}

void GatherEvents(Engine& e) {
  Message m{MsgKind::kPaint};
  while (e.video().PollEvent(&m)) Enqueue(e, m);
  DeliverScriptedInput(e);
  DeliverAutoClick(e);
}

void RunDueMaintenanceTick(Engine& e) {
  PumpState& p = e.pump;
  if (!p.tickRunning) return;
  uint32_t now = e.clock().NowMs();
  if (ClockDiff(now, p.nextTick) < 0) return;
  // Ticks that were missed while the engine was busy are not made up.
  p.nextTick = now + kMaintenanceTickMs;
  for (const WaitHook& hook : p.tickHooks) hook.run(e);
}

// When the next message other than the window system's is due: the next
// scripted event, or the --auto-click answer of the wait under way; none
// when no such message can come.
std::optional<uint32_t> NextInputDue(const Engine& e) {
  const PumpState& p = e.pump;
  std::optional<uint32_t> due;
  if (p.scriptedStarted && p.nextScripted < p.scripted.size()) due = p.scriptedOrigin + p.scripted[p.nextScripted].time;
  if (e.options.autoClickMs >= 0 && p.autoAnswer.kind != AutoClickAnswer::Kind::kNone) {
    const uint32_t answer = p.idleSince + static_cast<uint32_t>(e.options.autoClickMs);
    if (!due || ClockDiff(answer, *due) < 0) due = answer;
  }
  return due;
}

void RunTurnHooks(Engine& e) {
  for (const WaitHook& hook : e.pump.turnHooks) hook.run(e);
}

}  // namespace

bool WaitForMessage(Engine& e, uint32_t deadline, bool deadlineEnds) {
  CheckStopRequest(e);
  RunTurnHooks(e);
  GatherEvents(e);
  if (!e.pump.queue.empty()) return true;
  const std::optional<uint32_t> input = NextInputDue(e);
  if (!deadlineEnds && e.clock().IsVirtual() && !input) return false;
  PumpState& p = e.pump;
  uint32_t now = e.clock().NowMs();
  int32_t wait = ClockDiff(deadline, now);
  if (input) wait = std::min(wait, ClockDiff(*input, now));
  if (p.tickRunning && p.tickUsers > 0) wait = std::min(wait, ClockDiff(p.nextTick, now));
  for (const WaitHook& hook : p.turnHooks) {
    uint32_t due = 0;
    if (hook.nextDue && hook.nextDue(e, &due)) wait = std::min(wait, ClockDiff(due, now));
  }
  if (wait <= 0) return true;
  // Real sleeps are cut into short ones so that a stop request is seen
  // soon; a virtual clock jumps to the deadline at once.
  const uint32_t sleep = static_cast<uint32_t>(wait);
  e.video().WaitForEvent(e.clock().IsVirtual() ? sleep : std::min(sleep, kLongestSleepMs));
  GatherEvents(e);
  RunTurnHooks(e);
  return true;
}

bool PumpMessage(Engine& e) {
  CheckStopRequest(e);
  GatherEvents(e);
  RunDueMaintenanceTick(e);
  RunTurnHooks(e);
  if (e.pump.queue.empty()) return false;
  Message m = e.pump.queue.front();
  e.pump.queue.pop_front();
  if (e.pump.windowProc) e.pump.windowProc(e, m);
  return true;
}

bool PumpMessageAndSleep(Engine& e) {
  WaitForMessage(e, e.clock().NowMs() + 2);
  return PumpMessage(e);
}

void PostMessage(Engine& e, const Message& m) { e.pump.queue.push_back(m); }

bool TakeQueuedMessage(Engine& e, MsgKind kind) {
  GatherEvents(e);
  auto& q = e.pump.queue;
  auto it = std::find_if(q.begin(), q.end(), [kind](const Message& m) { return m.kind == kind; });
  if (it == q.end()) return false;
  q.erase(it);
  return true;
}

void DiscardQueuedMessages(Engine& e, MsgKind kind) {
  GatherEvents(e);
  auto& q = e.pump.queue;
  q.erase(std::remove_if(q.begin(), q.end(), [kind](const Message& m) { return m.kind == kind; }), q.end());
}

void StartMaintenanceTimer(Engine& e) {
  e.pump.tickRunning = true;
  e.pump.nextTick = e.clock().NowMs() + kMaintenanceTickMs;
}

void StopMaintenanceTimer(Engine& e) { e.pump.tickRunning = false; }

void StartScriptedInput(Engine& e) {
  if (e.pump.scriptedStarted) return;
  e.pump.scriptedStarted = true;
  e.pump.scriptedOrigin = e.clock().NowMs();
}

ClickWaitScope::ClickWaitScope(Engine& e, AutoClickAnswer answer) : e_(e), enclosing_(e.pump.autoAnswer) {
  if (enclosing_.kind == AutoClickAnswer::Kind::kNone) e_.pump.idleSince = e_.clock().NowMs();
  e_.pump.autoAnswer = answer;
}
ClickWaitScope::~ClickWaitScope() { e_.pump.autoAnswer = enclosing_; }

void RequestStop(Engine& e, int code) {
  int none = 0;
  e.stopCode.compare_exchange_strong(none, code);
}

void CheckStopRequest(Engine& e) {
  int code = e.stopCode.load(std::memory_order_relaxed);
  if (code != 0) throw EngineExit{code};
}

}  // namespace tavrel
