/*
 * Plays sounds and music through SDL2_mixer. Each channel has a Mix_Chunk wrapper around the
 * caller's samples, plus flags that HasFinished combines with the mixer's own state. Starts and
 * stops are noted in clocked_ too, which answers in the mixer's place while the clock is virtual.
 * Open must succeed before anything can play, and a wrapper is released after its channel has been
 * halted, as the mixer reads from it until then.
 */
#include <SDL.h>
#include <SDL_mixer.h>
#include <array>
#include <cstring>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/clocked_channels.h"
#include "platform/audio/sdl/sdl_audio_decode.h"
#include "platform/clock/clock.h"

namespace tavrel {
namespace {

// Samples per device buffer: about 23 ms at 44100 Hz.
constexpr int kDeviceBufferFrames = 1024;

class SdlAudio final : public AudioDriver {
 public:
  explicit SdlAudio(Clock& clock) : clock_(clock), clocked_(clock) {}
  // Close does nothing on a device already closed, so an earlier explicit Close does no harm.
  ~SdlAudio() override { Close(); }

  bool Open(std::string* error) override {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      if (error) *error = SDL_GetError();
      return false;
    }
    // The result is not checked, so a decoder that cannot be loaded does not keep the device from
    // opening.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MID | MIX_INIT_MP3 | MIX_INIT_FLAC);
    // No format changes allowed: SDL converts for the hardware, and every
    // chunk stays in the one device format.
    if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, kAudioChannels, kDeviceBufferFrames, nullptr, 0) != 0) {
      if (error) *error = Mix_GetError();
      // Undoes the two earlier steps in reverse order, so that a later Open starts afresh.
      Mix_Quit();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    // SDL_mixer starts with 8 channels; higher channel numbers could not play without this call.
    Mix_AllocateChannels(kMixerChannels);
    open_ = true;
    return true;
  }

  void Close() override {
    if (!open_) return;
    // Channel -1 means all channels. They are halted before their wrappers are freed, and the
    // wrappers are freed while the mixer is still open.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (int ch = 0; ch < kMixerChannels; ++ch) ReleaseWrapper(ch);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
  }
  bool IsOpen() const override { return open_; }

  bool DecodeWave(std::span<const uint8_t> format, std::span<const uint8_t> data, AudioChunk* out) override {
    return DecodeWaveParts(format, data, out);
  }
  bool DecodeFile(std::span<const uint8_t> file, AudioChunk* out) override {
    return open_ && DecodeFileWithMixer(file, out);
  }

  PlayResult Play(int channel, const AudioChunk& chunk, bool loop) override {
    // The device cannot lose a buffer or refuse for a cooperative level, so
    // only a call on a closed device and a chunk the mixer refuses fail.
    if (!open_) return PlayResult::kInvalidCall;
    // Halting first ends the mixer's use of the old wrapper before it is freed.
    Mix_HaltChannel(channel);
    ReleaseWrapper(channel);
    const uint32_t bytes = static_cast<uint32_t>(chunk.samples.size() * sizeof(int16_t));
    playing_[static_cast<size_t>(channel)] = true;
    loop_[static_cast<size_t>(channel)] = loop;
    // Noted under a real clock as well; HasFinished chooses which source to ask.
    clocked_.Play(channel, chunk.LengthMs(), loop);
    if (bytes == 0) {
      // Nothing to mix: finished at once.
      empty_[static_cast<size_t>(channel)] = true;
      return PlayResult::kOk;
    }
    empty_[static_cast<size_t>(channel)] = false;
    // The wrapper points at the chunk's samples; they are not copied.
    Mix_Chunk* wrapper = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(chunk.samples.data())), bytes);
    if (!wrapper) return PlayResult::kInvalidParam;
    wrappers_[static_cast<size_t>(channel)] = wrapper;
    // The last argument counts repeats after the first play: 0 plays once, -1 repeats without end.
    if (Mix_PlayChannel(channel, wrapper, loop ? -1 : 0) < 0) {
      playing_[static_cast<size_t>(channel)] = false;
      ReleaseWrapper(channel);
      return PlayResult::kOtherFailure;
    }
    return PlayResult::kOk;
  }

  void Stop(int channel) override {
    // The flag and the clock slot are cleared even when the device is closed. A stopped channel
    // then reports "not finished", unlike one that has played out.
    playing_[static_cast<size_t>(channel)] = false;
    clocked_.Stop(channel);
    if (!open_) return;
    Mix_HaltChannel(channel);
    ReleaseWrapper(channel);
  }

  bool SetGain(int channel, double gain) override {
    if (!open_) return false;
    Mix_Volume(channel, MixerVolume(gain));
    return true;
  }

  bool HasFinished(int channel) override {
    const size_t c = static_cast<size_t>(channel);
    // Mix_Playing returns 0 for a stopped channel too, so playing_ is needed to tell the end of a
    // sound from a stop. It stays set after the sound has run out, so the answer remains true
    // until the next Play or Stop.
    if (!playing_[c] || loop_[c]) return false;
    // The device runs in real time and cannot tell when a sound ends on a virtual clock.
    if (clock_.IsVirtual()) return clocked_.HasFinished(channel);
    return empty_[c] || Mix_Playing(channel) == 0;
  }

  std::unique_ptr<AudioMusic> LoadMusic(const std::string& path) override {
    if (!open_) return nullptr;
    return LoadMixerMusic(path);
  }
  bool PlayMusic(AudioMusic& music, int times) override {
    if (!open_) return false;
    // Holds for music from this driver's LoadMusic, which returns a MixerMusic; music from another
    // driver must not be passed in.
    auto& m = static_cast<MixerMusic&>(music);
    // This number counts plays, not repeats as in Mix_PlayChannel: 2 plays the piece twice.
    if (Mix_PlayMusic(m.get(), times <= 0 ? -1 : times) != 0) return false;
    // Noted after the mixer has accepted the piece, so a refusal does not start it on the clock.
    clocked_.PlayMusic(m.DurationMs(), times);
    return true;
  }
  void StopMusic() override {
    clocked_.StopMusic();
    if (open_) Mix_HaltMusic();
  }
  void SetMusicGain(double gain) override {
    if (open_) Mix_VolumeMusic(MixerVolume(gain));
  }
  bool IsMusicPlaying() override {
    if (!open_) return false;
    if (clock_.IsVirtual()) return clocked_.IsMusicPlaying();
    return Mix_PlayingMusic() != 0;
  }
  bool HearsMusicEnd() const override { return !clock_.IsVirtual(); }

 private:
  void ReleaseWrapper(int channel) {
    // A reference to the slot, so that setting it to null below prevents a second release of the
    // same wrapper.
    Mix_Chunk*& w = wrappers_[static_cast<size_t>(channel)];
    if (w) Mix_FreeChunk(w);  // a quick-loaded chunk does not own its samples
    w = nullptr;
  }

  Clock& clock_;
  ClockedChannels clocked_;
  bool open_ = false;
  // Indexed by channel; null where the channel has no wrapper.
  std::array<Mix_Chunk*, kMixerChannels> wrappers_{};
  std::array<bool, kMixerChannels> playing_{};
  std::array<bool, kMixerChannels> loop_{};
  // Set for a chunk without samples, which never reaches the mixer.
  std::array<bool, kMixerChannels> empty_{};
};

}  // namespace

std::unique_ptr<AudioDriver> MakeSdlAudio(Clock& clock) { return std::make_unique<SdlAudio>(clock); }

}  // namespace tavrel
