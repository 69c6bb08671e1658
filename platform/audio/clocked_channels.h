#pragma once
// Playing kept on the engine clock: when each channel and the music were
// started and how long they last. The headless driver plays only this way;
// the SDL driver asks it under a virtual clock, whose time the real device
// cannot follow.
#include <array>
#include <cstdint>

#include "platform/audio/audio.h"
#include "platform/clock/clock.h"

namespace tavrel {

class ClockedChannels {
 public:
  explicit ClockedChannels(Clock& clock) : clock_(clock) {}

  void Play(int channel, uint32_t lengthMs, bool loop) {
    Slot& s = slots_[static_cast<size_t>(channel)];
    s = Slot{true, loop, clock_.NowMs(), lengthMs};
  }
  void Stop(int channel) { slots_[static_cast<size_t>(channel)].started = false; }
  bool HasFinished(int channel) {
    const Slot& s = slots_[static_cast<size_t>(channel)];
    return s.started && !s.loop && ClockDiff(clock_.NowMs(), s.start + s.lengthMs) >= 0;
  }

  // Music of a known length played `times` times; a length of -1 or times
  // of 0 or less plays until stopped.
  void PlayMusic(int32_t lengthMs, int times) {
    music_ = Slot{true, lengthMs < 0 || times <= 0, clock_.NowMs(),
                  lengthMs < 0 ? 0u : static_cast<uint32_t>(lengthMs) * static_cast<uint32_t>(times)};
  }
  void StopMusic() { music_.started = false; }
  bool IsMusicPlaying() {
    if (!music_.started) return false;
    return music_.loop || ClockDiff(clock_.NowMs(), music_.start + music_.lengthMs) < 0;
  }

 private:
  struct Slot {
    bool started = false;
    bool loop = false;
    uint32_t start = 0;
    uint32_t lengthMs = 0;
  };
  Clock& clock_;
  std::array<Slot, kMixerChannels> slots_{};
  Slot music_{};
};

}  // namespace tavrel
