#include "wait/waiter.h"

#include <optional>
#include <string>

#include "core/engine.h"
#include "debug/show_error.h"
#include "input/keys.h"
#include "persist/persist.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "text/message_box.h"
#include "wait/message_pump.h"
#include "wait/waiter_state.h"

namespace tavrel {
namespace {

// A wait that asks for it writes the persistent data once it has lasted
// longer than this.
constexpr int32_t kPersistAfterMs = 1000;
// A wait with nothing due sleeps towards this far a time; real sleeps are
// cut short long before (the stop requests), and a virtual clock never gets
// there, since such a wait either has input to come or can never end.
constexpr uint32_t kFarAwayMs = 1u << 30;

// The earlier of two clock values.
void Earliest(std::optional<uint32_t>* first, uint32_t candidate) {
  if (!*first || ClockDiff(candidate, **first) < 0) *first = candidate;
}

// The answer --auto-click gives the wait, when it sets one of its own.
std::optional<AutoClickAnswer> OwnAnswer(const WaitTraits& t) {
  using Kind = AutoClickAnswer::Kind;
  switch (t.autoClick) {
    case WaitTraits::AutoClick::kAsEnclosing:
      return std::nullopt;
    case WaitTraits::AutoClick::kNever:
      return AutoClickAnswer{Kind::kNone};
    case WaitTraits::AutoClick::kClick:
      return AutoClickAnswer{Kind::kClick};
    case WaitTraits::AutoClick::kFirstOption:
      return AutoClickAnswer{Kind::kFirstOption, t.optionX, t.optionY};
  }
  return std::nullopt;
}

// Under the virtual clock nothing can end the wait: the run ends as a
// timeout does, saying which wait it was and where the script stands.
[[noreturn]] void ReportNeverEnding(Engine& e, const char* name) {
  const std::string message = std::string("the ") + name +
                              " can never end: no scripted input is left, --auto-click does not answer it "
                              "and nothing else can end it (--virtual-time)";
  WriteToErrorStream(e, "tavrel", ComposeErrorText(e, message));
  throw EngineExit{kExitTimeout};
}

}  // namespace

Waiter::Waiter(Engine& e, const WaitTraits& traits) : e_(e), traits_(traits), start_(e.clock().NowMs()) {
  if (std::optional<AutoClickAnswer> answer = OwnAnswer(traits_)) answered_.emplace(e, *answer);
}

void Waiter::EndsAt(uint32_t due) { Earliest(&end_, due); }
void Waiter::WakeAt(uint32_t due) { Earliest(&wake_, due); }

void Waiter::AddTask(WaitTask* task) {
  if (taskCount_ < kMaxTasks) tasks_[taskCount_++] = task;
}

void Waiter::PersistIfDue() {
  if (!traits_.persists || persisted_) return;
  if (ClockDiff(e_.clock().NowMs(), start_) <= kPersistAfterMs) return;
  WritePersistentData(e_);
  persisted_ = true;
}

uint32_t Waiter::FirstDue(bool* canEnd) const {
  std::optional<uint32_t> first = end_;
  *canEnd = end_.has_value();
  if (wake_) Earliest(&first, *wake_);
  if (traits_.persists && !persisted_) Earliest(&first, start_ + kPersistAfterMs + 1);
  if (traits_.animates) {
    for (const WaitHook& hook : e_.pump.idleHooks) {
      uint32_t due = 0;
      if (hook.nextDue && hook.nextDue(e_, &due)) Earliest(&first, due);
    }
    for (int i = 0; i < taskCount_; ++i) {
      if (std::optional<uint32_t> due = tasks_[i]->NextDue()) Earliest(&first, *due);
    }
  }
  return first ? *first : e_.clock().NowMs() + kFarAwayMs;
}

std::optional<Message> Waiter::Turn() {
  CheckStopRequest(e_);
  PersistIfDue();
  bool canEnd = false;
  const uint32_t wake = FirstDue(&canEnd);
  end_.reset();
  wake_.reset();
  if (!WaitForMessage(e_, wake, canEnd)) ReportNeverEnding(e_, traits_.name);
  std::optional<Message> front;
  if (!e_.pump.queue.empty()) front = e_.pump.queue.front();
  if (!PumpMessage(e_)) return std::nullopt;
  // A message that arrived only now: what the window procedure recorded.
  if (!front) front = Message{e_.input.lastMessage, e_.input.mouseX, e_.input.mouseY, e_.input.wheelDelta};
  return front;
}

void Waiter::Idle() {
  for (const WaitHook& hook : e_.pump.idleHooks) hook.run(e_);
  for (int i = 0; i < taskCount_; ++i) tasks_[i]->Run();
}

bool ResetRequested(const Engine& e) { return e.flags.menuResetRequest || e.flags.sysMenuResetRequest; }

void WaitForKeyRelease(Engine& e, int virtualKey, std::optional<uint32_t> limit) {
  Waiter waiter(e, WaitTraits{"wait for a key's release"});
  while (KeyHeld(e, virtualKey)) {
    if (limit) {
      if (ClockDiff(e.clock().NowMs(), *limit) >= 0) return;
      waiter.EndsAt(*limit);
    }
    waiter.Turn();
  }
}

}  // namespace tavrel
