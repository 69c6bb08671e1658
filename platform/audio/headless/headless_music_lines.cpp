/*
 * Implements the music lines without a device: clocked_ works out from the engine clock and the
 * chunk's length whether a line is still playing.
 */
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"

namespace tavrel {
namespace {

class HeadlessMusicLines final : public MusicLines {
 public:
  explicit HeadlessMusicLines(Clock& clock) : clocked_(clock) {}
  bool Play(int line, const AudioChunk& chunk, bool loop) override {
    clocked_.Play(line, chunk.LengthMs(), loop);
    return true;
  }
  void Stop(int line) override { clocked_.Stop(line); }
  // The gain changes nothing audible here; it is stored so that Gain returns what was set.
  void SetGain(int line, double gain) override { gains_.Set(line, gain); }
  double Gain(int line) const override { return gains_.Get(line); }
  bool IsPlaying(int line) override { return clocked_.IsPlaying(line); }

 private:
  ClockedLines clocked_;
  LineGains gains_;
};

}  // namespace

std::unique_ptr<MusicLines> MakeHeadlessMusicLines(Clock& clock) {
  return std::make_unique<HeadlessMusicLines>(clock);
}

}  // namespace tavrel
