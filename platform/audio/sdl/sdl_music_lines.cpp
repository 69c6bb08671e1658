/*
 * Plays music lines on SDL_mixer channels while a clock-driven model follows the same lines'
 * timing. Starting a line stops it first, enters it in the model and then hands its samples to the
 * mixer; stopping undoes both. Under virtual time the model says whether a line still plays, in
 * real time the mixer does.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <array>
#include <atomic>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/audio/sdl/sdl_audio_decode.h"
#include "platform/clock/clock.h"

namespace tavrel {
namespace {

// The mixer channel of a line: right after the channel engine's.
int MixerChannel(int line) { return kMixerChannels + line; }

// Line numbers index the arrays directly, so they must lie in 0 to kMusicLines - 1.
class SdlMusicLines final : public MusicLines {
 public:
  explicit SdlMusicLines(Clock& clock) : clock_(clock), clocked_(clock) {}
  ~SdlMusicLines() override {
    for (int line = 0; line < kMusicLines; ++line) Stop(line);
  }

  bool Play(int line, const AudioChunk& chunk, bool loop) override {
    Stop(line);
    if (!MixerOpen()) return false;
    // The device was opened with the channel engine's channels; the lines
    // are added behind them (existing channels keep playing).
    if (Mix_AllocateChannels(-1) < kMixerChannels + kMusicLines) Mix_AllocateChannels(kMixerChannels + kMusicLines);
    const uint32_t bytes = static_cast<uint32_t>(chunk.samples.size() * sizeof(int16_t));
    clocked_.Play(line, chunk.LengthMs(), loop);
    playing_[static_cast<size_t>(line)] = true;
    // With no samples there is nothing for the mixer to play, yet the start succeeds. In real time
    // such a line reads as not playing, even when looped.
    if (bytes == 0) {
      empty_[static_cast<size_t>(line)] = true;
      return true;
    }
    empty_[static_cast<size_t>(line)] = false;
    // The wrapper points at the chunk's samples without copying them, so they must stay in place
    // until the line is stopped.
    Mix_Chunk* wrapper = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(chunk.samples.data())), bytes);
    if (!wrapper) {
      Stop(line);
      return false;
    }
    wrappers_[static_cast<size_t>(line)] = wrapper;
    Mix_Volume(MixerChannel(line), volume_[static_cast<size_t>(line)]);
    if (Mix_PlayChannel(MixerChannel(line), wrapper, loop ? -1 : 0) < 0) {
      Stop(line);
      return false;
    }
    return true;
  }

  void Stop(int line) override {
    clocked_.Stop(line);
    playing_[static_cast<size_t>(line)] = false;
    Mix_Chunk*& w = wrappers_[static_cast<size_t>(line)];
    if (!w) return;
    // Halting comes before the wrapper is freed, so the channel is done with it.
    if (MixerOpen()) Mix_HaltChannel(MixerChannel(line));
    Mix_FreeChunk(w);  // a quick-loaded chunk does not own its samples
    w = nullptr;
  }

  void SetGain(int line, double gain) override {
    gains_.Set(line, gain);
    const int v = MixerVolume(gain);
    volume_[static_cast<size_t>(line)] = v;
    // Mix_Volume takes the mixer's own lock.
    if (MixerOpen() && Mix_AllocateChannels(-1) > MixerChannel(line)) Mix_Volume(MixerChannel(line), v);
  }

  double Gain(int line) const override { return gains_.Get(line); }

  bool IsPlaying(int line) override {
    const size_t l = static_cast<size_t>(line);
    if (!playing_[l]) return false;
    // The mixer runs at real speed while virtual time jumps with each sleep, so only the model
    // gives a repeatable answer.
    if (clock_.IsVirtual()) return clocked_.IsPlaying(line);
    return !empty_[l] && MixerOpen() && Mix_Playing(MixerChannel(line)) != 0;
  }

 private:
  static bool MixerOpen() {
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    return Mix_QuerySpec(&rate, &format, &channels) != 0;
  }

  Clock& clock_;
  ClockedLines clocked_;
  LineGains gains_;
  std::array<Mix_Chunk*, kMusicLines> wrappers_{};
  std::array<bool, kMusicLines> playing_{};
  std::array<bool, kMusicLines> empty_{};
  // One value per line: further lines would start at 0, so this list must grow with kMusicLines.
  std::array<std::atomic<int>, kMusicLines> volume_{MIX_MAX_VOLUME, MIX_MAX_VOLUME, MIX_MAX_VOLUME};
};

}  // namespace

std::unique_ptr<MusicLines> MakeSdlMusicLines(Clock& clock) { return std::make_unique<SdlMusicLines>(clock); }

}  // namespace tavrel
