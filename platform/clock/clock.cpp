#include "platform/clock/clock.h"

#include <cerrno>
#include <time.h>

namespace tavrel {
namespace {

class RealClock final : public Clock {
 public:
  // Milliseconds since boot, like the system tick count, so that the random
  // seed taken from the clock differs from run to run.
  uint32_t NowMs() override { return static_cast<uint32_t>(MonotonicMs()); }
  void SleepMs(uint32_t ms) override {
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
    }
  }
  bool IsVirtual() const override { return false; }

 private:
  static uint64_t MonotonicMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
  }
};

class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t start) : now_(start) {}
  uint32_t NowMs() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += ms; }
  bool IsVirtual() const override { return true; }

 private:
  uint32_t now_;
};

}  // namespace

std::unique_ptr<Clock> MakeRealClock() { return std::make_unique<RealClock>(); }
std::unique_ptr<Clock> MakeVirtualClock(uint32_t startMs) {
  return std::make_unique<VirtualClock>(startMs);
}

}  // namespace tavrel
