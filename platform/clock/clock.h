#pragma once
// The engine clock: the one source of milliseconds for every wait, animation,
// effect and time stamp. Real time normally; virtual under --virtual-time,
// where the clock moves only when the engine sleeps, so that a whole run is
// repeatable and as fast as the CPU allows.
#include <cstdint>
#include <memory>

namespace tavrel {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary origin; wraps at 2^32 like a tick count.
  virtual uint32_t NowMs() = 0;
  // Sleeps ms milliseconds. The virtual clock advances by ms at once and
  // returns without sleeping.
  virtual void SleepMs(uint32_t ms) = 0;
  // True for the virtual clock.
  virtual bool IsVirtual() const = 0;
};

// The monotonic system clock.
std::unique_ptr<Clock> MakeRealClock();
// A clock that starts at startMs and advances only through SleepMs.
std::unique_ptr<Clock> MakeVirtualClock(uint32_t startMs = 0);

// Signed distance from b to a on the wrapping millisecond clock: positive
// when a is later than b.
inline int32_t ClockDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace tavrel
