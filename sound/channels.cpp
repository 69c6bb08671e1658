#include "sound/channels.h"

#include <cmath>
#include <span>

#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/audio/audio.h"
#include "platform/files/file_io.h"
#include "sound/sound_state.h"
#include "sound/wave_reader.h"

namespace tavrel {
namespace {

// The first one-shot channels the maintenance tick releases: 0-48.
constexpr int kReleasedChannels = 49;

AudioDriver* Driver(Engine& e) { return e.platform.audio.get(); }

bool EndsInOgg(const std::string& path) {
  return path.size() >= 3 && path.compare(path.size() - 3, 3, "ogg") == 0;
}

// The error text of a refused start; empty for failures that stay silent.
const char* PlayFailureText(PlayResult r) {
  switch (r) {
    case PlayResult::kBufferLost:
      return "DSERR_BUFFERLOST";
    case PlayResult::kInvalidCall:
      return "DSERR_INVALIDCALL ";
    case PlayResult::kInvalidParam:
      return "DSERR_INVALIDPARAM ";
    case PlayResult::kPriorityLevelNeeded:
      return "DSERR_PRIOLEVELNEEDED";
    case PlayResult::kOk:
    case PlayResult::kOtherFailure:
      break;
  }
  return "";
}

}  // namespace

void ReportPlayFailure(Engine& e, PlayResult r) {
  const std::string text = PlayFailureText(r);
  if (!text.empty()) ShowError(e, text, text);
}

void SyncSoundTickUse(Engine& e) {
  SoundState& s = e.sound;
  bool any = false;
  {
    std::lock_guard lock(s.channelMutex);
    for (int ch = 0; ch < kReleasedChannels; ++ch) {
      const SoundChannel& c = s.channels[static_cast<size_t>(ch)];
      any = any || (c.active && !c.loop);
    }
  }
  if (any == s.holdingTick) return;
  s.holdingTick = any;
  e.pump.tickUsers += any ? 1 : -1;
}

bool StillSoundsLocked(Engine& e, const SoundChannel& c, int channel) {
  return c.allocated && !Driver(e)->HasFinished(channel);
}

PlayResult StartChannelLocked(Engine& e, int channel, bool loop) {
  SoundChannel& c = e.sound.channels[static_cast<size_t>(channel)];
  c.loop = loop;
  c.active = true;
  if (!c.allocated) return PlayResult::kOk;
  return Driver(e)->Play(channel, c.chunk, loop);
}

namespace {

// The device frames a channel holds for a wave whose data chunk the file
// cuts short: as many as its header declares, the missing part silent, so
// that the sound lasts as long as the header says (a btntime2 limit or a
// voice wait waits for all of it), within what a sound may take. A header
// that declares more than that (a file written as a stream, whose writer
// never went back to fill in the length, says 0xFFFFFFFF) tells nothing
// about the sound's length: it plays the bytes the file holds.
uint64_t DeclaredLengthFrames(const WaveFile& wave) {
  const uint64_t frames = WaveFramesIn(wave, wave.declaredDataSize) * kAudioRate / wave.sampleRate;
  return frames <= kLargestSoundBytes / (kAudioChannels * sizeof(int16_t)) ? frames : 0;
}

// Decodes a sound file into device samples (no lock held: decoding takes
// time and touches no channel).
bool DecodeSoundFile(Engine& e, const std::string& path, AudioChunk* out) {
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (EndsInOgg(path)) {
    if (!Driver(e)->DecodeFile(file, out)) return false;
    // The channel holds at least one second, so a shorter sound keeps it
    // busy (silent) for the rest of that second.
    const size_t second = static_cast<size_t>(kAudioRate) * kAudioChannels;
    if (out->samples.size() < second) out->samples.resize(second, 0);
    return true;
  }
  WaveFile wave;
  if (!ReadWaveFile(file, &wave)) return false;
  const uint64_t declaredFrames = wave.data.size() < wave.declaredDataSize ? DeclaredLengthFrames(wave) : 0;
  // Compressed formats (ADPCM and the others the platform knows) are
  // converted to PCM here, once, like PCM is converted to the device rate.
  if (!Driver(e)->DecodeWave(std::span<const uint8_t>(wave.format.data(), wave.formatBytes), wave.data, out)) {
    return false;
  }
  if (out->Frames() < declaredFrames) out->samples.resize(declaredFrames * kAudioChannels, 0);
  return true;
}

}  // namespace

SoundState::~SoundState() {
  serviceExit.store(true);
  {
    std::lock_guard lock(serviceWakeMutex);
    serviceWoken = true;
  }
  serviceWake.notify_one();
  if (serviceThread.joinable()) serviceThread.join();
}

void WakeSoundService(Engine& e) {
  SoundState& s = e.sound;
  {
    std::lock_guard lock(s.serviceWakeMutex);
    s.serviceWoken = true;
  }
  s.serviceWake.notify_one();
}

int32_t AttenuationToCentibels(int32_t attenuation) {
  return attenuation == 100 ? -10000 : -25 * attenuation;
}

double AttenuationToGain(int32_t attenuation) {
  const int32_t cb = AttenuationToCentibels(attenuation);
  if (cb > 0 || cb < -10000) return -1;
  if (cb == -10000) return 0;
  return std::pow(10.0, cb / 2000.0);
}

bool InitSoundDevice(Engine& e) {
  SoundState& s = e.sound;
  std::lock_guard lock(s.channelMutex);
  if (s.initialised) return true;
  if (!Driver(e)) return false;
  std::string error;
  if (!Driver(e)->Open(&error)) return false;
  for (SoundChannel& c : s.channels) c.volume = 0;
  s.initialised = true;
  return true;
}

bool LoadChannel(Engine& e, int channel, const std::string& path) {
  if (!InitSoundDevice(e)) return false;
  StopChannel(e, channel);
  AudioChunk chunk;
  if (!DecodeSoundFile(e, path, &chunk)) return false;
  // The mixer reports each channel's end by itself: no end-of-play
  // notification has to be set up, so a decoded sound always loads.
  std::lock_guard lock(e.sound.channelMutex);
  SoundChannel& c = e.sound.channels[static_cast<size_t>(channel)];
  c.chunk = std::move(chunk);
  c.allocated = true;
  return true;
}

void PlayChannel(Engine& e, int channel, bool loop) {
  SoundState& s = e.sound;
  PlayResult r;
  {
    std::lock_guard lock(s.channelMutex);
    if (channel == kVoiceChannel) {
      SetChannelVolumeLocked(e, channel, s.voiceAttenuation.load());
    } else if (channel < kLoopIntroChannel) {
      SetChannelVolumeLocked(e, channel, s.effectAttenuation.load());
    }
    r = StartChannelLocked(e, channel, loop);
  }
  SyncSoundTickUse(e);
  // A voice may duck the music; an intro waits for its hand-over.
  if (channel == kVoiceChannel || channel == kLoopIntroChannel) WakeSoundService(e);
  ReportPlayFailure(e, r);
}

void StopChannelLocked(Engine& e, int channel) {
  SoundChannel& c = e.sound.channels[static_cast<size_t>(channel)];
  c.active = false;
  if (!c.allocated) return;
  c.allocated = false;
  Driver(e)->Stop(channel);
  c.chunk = AudioChunk{};
}

void StopChannel(Engine& e, int channel) {
  {
    std::lock_guard lock(e.sound.channelMutex);
    StopChannelLocked(e, channel);
  }
  SyncSoundTickUse(e);
}

void StopAllChannels(Engine& e) {
  {
    std::lock_guard lock(e.sound.channelMutex);
    for (int ch = 0; ch < kSoundChannels; ++ch) StopChannelLocked(e, ch);
  }
  SyncSoundTickUse(e);
}

void SetChannelVolumeLocked(Engine& e, int channel, int32_t attenuation) {
  SoundChannel& c = e.sound.channels[static_cast<size_t>(channel)];
  c.volume = attenuation;
  if (!c.allocated) return;
  // A value outside the device's range is refused and ignored. The mixer
  // takes every value inside it at once, so there is nothing to retry.
  const double gain = AttenuationToGain(attenuation);
  if (gain >= 0) Driver(e)->SetGain(channel, gain);
}

void SetChannelVolume(Engine& e, int channel, int32_t attenuation) {
  std::lock_guard lock(e.sound.channelMutex);
  SetChannelVolumeLocked(e, channel, attenuation);
}

bool IsChannelPlayingLocked(Engine& e, int channel) {
  SoundState& s = e.sound;
  SoundChannel& c = s.channels[static_cast<size_t>(channel)];
  if (!s.initialised || !c.active || c.loop) return false;
  if (StillSoundsLocked(e, c, channel)) return true;
  StopChannelLocked(e, channel);
  return false;
}

bool IsChannelPlaying(Engine& e, int channel) {
  bool playing;
  {
    std::lock_guard lock(e.sound.channelMutex);
    playing = IsChannelPlayingLocked(e, channel);
  }
  SyncSoundTickUse(e);
  return playing;
}

void ReleaseFinishedChannels(Engine& e) {
  {
    std::lock_guard lock(e.sound.channelMutex);
    for (int ch = 0; ch < kReleasedChannels; ++ch) {
      const SoundChannel& c = e.sound.channels[static_cast<size_t>(ch)];
      if (c.active && !c.loop) IsChannelPlayingLocked(e, ch);  // releases it when finished
    }
  }
  SyncSoundTickUse(e);
}

}  // namespace tavrel
