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

// One sound's play on the clock: started at `start`, lasting `lengthMs`,
// once or looping.
struct ClockedSlot {
  bool started = false;
  bool loop = false;
  uint32_t start = 0;
  uint32_t lengthMs = 0;

  void Play(uint32_t now, uint32_t length, bool looping) { *this = ClockedSlot{true, looping, now, length}; }
  void Stop() { started = false; }
  // A one-shot play that has reached its end.
  bool Ended(uint32_t now) const { return started && !loop && ClockDiff(now, start + lengthMs) >= 0; }
  // Started, and looping or not yet at its end.
  bool Sounding(uint32_t now) const { return started && (loop || ClockDiff(now, start + lengthMs) < 0); }
};

class ClockedChannels {
 public:
  explicit ClockedChannels(Clock& clock) : clock_(clock) {}

  void Play(int channel, uint32_t lengthMs, bool loop) {
    slots_[static_cast<size_t>(channel)].Play(clock_.NowMs(), lengthMs, loop);
  }
  void Stop(int channel) { slots_[static_cast<size_t>(channel)].Stop(); }
  bool HasFinished(int channel) { return slots_[static_cast<size_t>(channel)].Ended(clock_.NowMs()); }

  // Music of a known length played `times` times; a length of -1 or times
  // of 0 or less plays until stopped.
  void PlayMusic(int32_t lengthMs, int times) {
    music_.Play(clock_.NowMs(), lengthMs < 0 ? 0u : static_cast<uint32_t>(lengthMs) * static_cast<uint32_t>(times),
                lengthMs < 0 || times <= 0);
  }
  void StopMusic() { music_.Stop(); }
  bool IsMusicPlaying() { return music_.Sounding(clock_.NowMs()); }

 private:
  Clock& clock_;
  std::array<ClockedSlot, kMixerChannels> slots_{};
  ClockedSlot music_{};
};

}  // namespace tavrel
