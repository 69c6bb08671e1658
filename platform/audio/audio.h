#pragma once
// The sound device: numbered mixer channels that each play one decoded
// sound once or looping, with a linear gain, and one music stream. Two
// implementations: SDL2_mixer (a real device, or SDL's disk driver that
// writes the mixed stream to a file) and headless (no device: sounds are
// still decoded, so that their lengths are real, and "playing" is kept on
// the engine clock).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/clock/clock.h"

namespace tavrel {

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;  // stereo, 16-bit samples
constexpr int kMixerChannels = 52;
// The most memory one decoded sound may take, in device bytes (about 50
// minutes): larger sounds are refused, so that no header can make the
// engine ask for gigabytes.
constexpr size_t kLargestSoundBytes = size_t{512} << 20;

// A whole sound decoded into the device format: interleaved signed 16-bit
// stereo frames at 44100 Hz.
struct AudioChunk {
  std::vector<int16_t> samples;
  uint32_t Frames() const { return static_cast<uint32_t>(samples.size() / kAudioChannels); }
  // The playing time, rounded up to a whole millisecond.
  uint32_t LengthMs() const {
    return static_cast<uint32_t>((static_cast<uint64_t>(Frames()) * 1000 + kAudioRate - 1) / kAudioRate);
  }
};

// Why starting a channel failed.
enum class PlayResult { kOk, kBufferLost, kInvalidCall, kInvalidParam, kPriorityLevelNeeded, kOtherFailure };

// A music file opened for streaming playback.
class AudioMusic {
 public:
  virtual ~AudioMusic() = default;
  // The length in milliseconds, or -1 when the format does not tell.
  virtual int32_t DurationMs() const = 0;
};

class AudioDriver {
 public:
  virtual ~AudioDriver() = default;

  // Opens the device: 44100 Hz, 16-bit stereo, kMixerChannels channels.
  // Nothing happens when it is open already. False (with *error) when the
  // device cannot be opened.
  virtual bool Open(std::string* error) = 0;
  // Stops everything and closes the device.
  virtual void Close() = 0;
  // True from a successful Open until Close.
  virtual bool IsOpen() const = 0;

  // Decodes the parts of a wave file: the format chunk (PCM, ADPCM and the
  // other formats the platform converts) and its sample data. False when
  // the format cannot be converted.
  virtual bool DecodeWave(std::span<const uint8_t> format, std::span<const uint8_t> data, AudioChunk* out) = 0;
  // Decodes a whole file of another format (OGG and what else the mixer
  // reads). The SDL driver needs its device open for this; the headless one
  // never does. False when it cannot be decoded.
  virtual bool DecodeFile(std::span<const uint8_t> file, AudioChunk* out) = 0;

  // Starts `chunk` on the channel from its start, once or looping, replacing
  // what the channel played. The chunk must stay alive until the channel is
  // stopped or has finished.
  virtual PlayResult Play(int channel, const AudioChunk& chunk, bool loop) = 0;
  // Stops the channel at once; always succeeds.
  virtual void Stop(int channel) = 0;
  // Sets the channel's gain: 1 = as decoded, 0 = silent. Kept across plays.
  virtual bool SetGain(int channel, double gain) = 0;
  // True when the channel was started once (not looping) and has played to
  // its end. A looping or stopped channel has not finished.
  virtual bool HasFinished(int channel) = 0;

  // Music: one stream at a time. Opens a music file (MIDI and what else the
  // mixer streams); null when it cannot be opened or the device is closed.
  virtual std::unique_ptr<AudioMusic> LoadMusic(const std::string& path) = 0;
  // Plays `music` `times` times (0 or less: looping until stopped),
  // replacing what the stream played. False when the device refuses it.
  virtual bool PlayMusic(AudioMusic& music, int times) = 0;
  // Stops the stream at once.
  virtual void StopMusic() = 0;
  // The stream's gain: 1 = as decoded, 0 = silent.
  virtual void SetMusicGain(double gain) = 0;
  // True from PlayMusic until it has played out or was stopped.
  virtual bool IsMusicPlaying() = 0;
  // True when IsMusicPlaying follows the music as it is heard, so that it
  // sees a piece end however long it is. False where nothing is heard (no
  // device) or the device cannot keep the pace of a virtual clock: there
  // the end is reckoned from the length the file tells, and a caller that
  // knows the length better reckons it on the engine clock itself.
  virtual bool HearsMusicEnd() const = 0;
};

// The SDL2_mixer device. The clock decides when a one-shot channel has
// finished only for a virtual clock (the device then keeps its own pace).
std::unique_ptr<AudioDriver> MakeSdlAudio(Clock& clock);
// No device; playing follows `clock`.
std::unique_ptr<AudioDriver> MakeHeadlessAudio(Clock& clock);

}  // namespace tavrel
