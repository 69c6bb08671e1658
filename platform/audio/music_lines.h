#pragma once
// Music lines: three mixer channels beyond the channel engine's, each
// playing one whole decoded file once or looping at its own gain. The media
// player's music (MP3, OGG, WAV, ...) plays on one, CD tracks on another,
// the wave device (the wave family and v voices) on the third, so that
// these paths, MIDI (the mixer's one music stream) and the channel engine
// all sound at once.
//
// Decoding a whole file up front costs a moment at the start of a piece (a
// three-minute OGG takes about 0.4 s and 32 MB of samples), and in return
// the length is known exactly, which is what lets headless runs and the
// virtual clock follow the music, and a loop repeats without a gap.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/clocked_channels.h"
#include "platform/clock/clock.h"

namespace tavrel {

enum MusicLine : int { kPlayerLine = 0, kCdLine = 1, kWaveLine = 2 };
constexpr int kMusicLines = 3;

class MusicLines {
 public:
  virtual ~MusicLines() = default;
  // Starts `chunk` from its start, replacing what the line played. The
  // chunk must stay alive until the line is stopped or has finished. False
  // when the mixer refuses it (nothing plays then).
  virtual bool Play(int line, const AudioChunk& chunk, bool loop) = 0;
  // Stops the line at once; nothing when it is silent.
  virtual void Stop(int line) = 0;
  // 1 = as decoded, 0 = silent. Kept across plays; any thread may call it.
  virtual void SetGain(int line, double gain) = 0;
  // The gain last set (1 at first).
  virtual double Gain(int line) const = 0;
  // True from Play until a one-shot piece has played out or was stopped.
  virtual bool IsPlaying(int line) = 0;
};

// Lines on the SDL2_mixer device once the audio driver has opened it (they
// follow the engine clock instead while it is virtual).
std::unique_ptr<MusicLines> MakeSdlMusicLines(Clock& clock);
// No device: playing follows the clock.
std::unique_ptr<MusicLines> MakeHeadlessMusicLines(Clock& clock);

// The gains as set, for both implementations.
class LineGains {
 public:
  void Set(int line, double gain) { gains_[static_cast<size_t>(line)].store(gain); }
  double Get(int line) const { return gains_[static_cast<size_t>(line)].load(); }

 private:
  std::array<std::atomic<double>, kMusicLines> gains_{1.0, 1.0, 1.0};
};

// Playing kept on the engine clock, for both implementations.
class ClockedLines {
 public:
  explicit ClockedLines(Clock& clock) : clock_(clock) {}
  void Play(int line, uint32_t lengthMs, bool loop) {
    slots_[static_cast<size_t>(line)].Play(clock_.NowMs(), lengthMs, loop);
  }
  void Stop(int line) { slots_[static_cast<size_t>(line)].Stop(); }
  bool IsPlaying(int line) { return slots_[static_cast<size_t>(line)].Sounding(clock_.NowMs()); }

 private:
  Clock& clock_;
  std::array<ClockedSlot, kMusicLines> slots_{};
};

}  // namespace tavrel
