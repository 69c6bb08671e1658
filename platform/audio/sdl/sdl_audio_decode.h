#pragma once
// Decoding through SDL and SDL2_mixer, shared by the SDL and the headless
// audio drivers.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/audio.h"

struct _Mix_Music;

namespace tavrel {

// Wave format and data to device-format samples (SDL's own wave decoder
// does PCM, MS and IMA ADPCM, a-law, mu-law and float; then SDL converts
// rate and channels).
bool DecodeWaveParts(std::span<const uint8_t> format, std::span<const uint8_t> data, AudioChunk* out);

// A whole file through SDL2_mixer's chunk loader, converted from the
// mixer's output format. The mixer must be open.
bool DecodeFileWithMixer(std::span<const uint8_t> file, AudioChunk* out);

// Opens SDL2_mixer on SDL's silent "dummy" device, for decoding only, and
// closes it again when destroyed. Nothing is heard.
class SilentMixer {
 public:
  SilentMixer() = default;
  ~SilentMixer();
  SilentMixer(const SilentMixer&) = delete;
  SilentMixer& operator=(const SilentMixer&) = delete;
  bool Open();

 private:
  bool open_ = false;
};

// A Mix_Music with its length.
class MixerMusic final : public AudioMusic {
 public:
  explicit MixerMusic(_Mix_Music* music);
  ~MixerMusic() override;
  int32_t DurationMs() const override { return durationMs_; }
  _Mix_Music* get() const { return music_; }

 private:
  _Mix_Music* music_;
  int32_t durationMs_ = -1;
};

// Mix_LoadMUS; null when the file cannot be opened as music.
std::unique_ptr<MixerMusic> LoadMixerMusic(const std::string& path);

// A linear gain as a mixer volume 0 to MIX_MAX_VOLUME.
int MixerVolume(double gain);

}  // namespace tavrel
