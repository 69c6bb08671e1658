/*
 * An AudioDriver that makes no sound: files are decoded for their lengths, and the engine clock
 * decides what counts as playing. Play and PlayMusic note the start time and length in channels_,
 * and HasFinished and IsMusicPlaying compare them with the current time. Decoding does not depend
 * on Open, since decoder_ is a separate mixer opened on demand.
 */
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/clocked_channels.h"
#include "platform/audio/sdl/sdl_audio_decode.h"
#include "platform/clock/clock.h"

namespace tavrel {
namespace {

// Music that is never heard: only its length is kept.
class SilentMusic final : public AudioMusic {
 public:
  explicit SilentMusic(int32_t durationMs) : durationMs_(durationMs) {}
  int32_t DurationMs() const override { return durationMs_; }

 private:
  // May be -1 when the length is unknown; ClockedChannels then plays the music until it is
  // stopped.
  int32_t durationMs_;
};

class HeadlessAudio final : public AudioDriver {
 public:
  explicit HeadlessAudio(Clock& clock) : channels_(clock) {}

  bool Open(std::string*) override {
    open_ = true;
    return true;
  }
  void Close() override {
    // Clears the slots so that nothing started earlier still counts as playing after the device is
    // opened again.
    for (int ch = 0; ch < kMixerChannels; ++ch) channels_.Stop(ch);
    channels_.StopMusic();
    open_ = false;
  }
  bool IsOpen() const override { return open_; }

  bool DecodeWave(std::span<const uint8_t> format, std::span<const uint8_t> data, AudioChunk* out) override {
    return DecodeWaveParts(format, data, out);
  }
  // The mixer's decoders need an open mixer: a silent one is opened the
  // first time a file needs them.
  bool DecodeFile(std::span<const uint8_t> file, AudioChunk* out) override {
    return decoder_.Open() && DecodeFileWithMixer(file, out);
  }

  PlayResult Play(int channel, const AudioChunk& chunk, bool loop) override {
    if (!open_) return PlayResult::kInvalidCall;
    // Only the length is kept, not the samples. It is rounded up, so 44101 frames last 1001 ms.
    channels_.Play(channel, chunk.LengthMs(), loop);
    return PlayResult::kOk;
  }
  void Stop(int channel) override { channels_.Stop(channel); }
  // There is nothing to make louder or softer, so every gain is accepted.
  bool SetGain(int, double) override { return true; }
  bool HasFinished(int channel) override { return channels_.HasFinished(channel); }

  std::unique_ptr<AudioMusic> LoadMusic(const std::string& path) override {
    if (!decoder_.Open()) return nullptr;
    std::unique_ptr<MixerMusic> m = LoadMixerMusic(path);
    if (!m) return nullptr;
    // The opened music is released on return; its length is all that playing needs.
    return std::make_unique<SilentMusic>(m->DurationMs());
  }
  bool PlayMusic(AudioMusic& music, int times) override {
    // Music of 2000 ms played 3 times ends after 6000 ms; with times at 0 it loops.
    channels_.PlayMusic(music.DurationMs(), times);
    return true;
  }
  void StopMusic() override { channels_.StopMusic(); }
  void SetMusicGain(double) override {}
  bool IsMusicPlaying() override { return channels_.IsMusicPlaying(); }
  // Tells callers to reckon the end of a piece from its length.
  bool HearsMusicEnd() const override { return false; }

 private:
  ClockedChannels channels_;
  SilentMixer decoder_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<AudioDriver> MakeHeadlessAudio(Clock& clock) { return std::make_unique<HeadlessAudio>(clock); }

}  // namespace tavrel
