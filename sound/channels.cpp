#include "sound/channels.h"

#include <chrono>
#include <cmath>
#include <span>

#include "app/engine.h"
#include "debug/show_error.h"
#include "platform/files/file_io.h"
#include "sound/music_volume.h"
#include "sound/wave_reader.h"

namespace tavrel {
namespace {

// Ducking moves the music at most once per this many milliseconds (a step
// needs strictly more to have passed).
constexpr int32_t kDuckStepMs = 8;
constexpr int32_t kDuckStep = 2;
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

void ReportPlayFailure(Engine& e, PlayResult r) {
  const std::string text = PlayFailureText(r);
  if (!text.empty()) ShowError(e, text, text);
}

// Keeps the maintenance tick waking while a one-shot channel that the tick
// releases plays, so that it is released on time. Looping channels never
// finish by themselves, so waits beside looping sound (and idle waits) sleep
// undisturbed: every wake-up costs processor time.
void SyncTickUse(Engine& e) {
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

// Whether the started one-shot channel still has sound to play; the caller
// holds channelMutex. A channel started without a sound has none: it has
// finished at once, so that nothing waits for it for ever.
bool StillSoundsLocked(Engine& e, const SoundChannel& c, int channel) {
  return c.allocated && !Driver(e)->HasFinished(channel);
}

// Starts a channel that holds its sound; the caller holds channelMutex.
PlayResult StartLocked(Engine& e, int channel, bool loop) {
  SoundChannel& c = e.sound.channels[static_cast<size_t>(channel)];
  c.loop = loop;
  c.active = true;
  if (!c.allocated) return PlayResult::kOk;
  return Driver(e)->Play(channel, c.chunk, loop);
}

// The device frames a channel holds for a wave whose data chunk the file
// cuts short: as many as its header declares, the missing part silent, so
// that the sound lasts as long as the header says (a btntime2 limit or a
// voice wait waits for all of it). False when that is more than a sound
// may take.
bool DeclaredLengthFrames(const WaveFile& wave, uint64_t* frames) {
  *frames = WaveFramesIn(wave, wave.declaredDataSize) * kAudioRate / wave.sampleRate;
  return *frames <= kLargestSoundBytes / (kAudioChannels * sizeof(int16_t));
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
  const bool cutShort = wave.data.size() < wave.declaredDataSize;
  uint64_t declaredFrames = 0;
  if (cutShort && !DeclaredLengthFrames(wave, &declaredFrames)) return false;
  // Compressed formats (ADPCM and the others the platform knows) are
  // converted to PCM here, once, like PCM is converted to the device rate.
  if (!Driver(e)->DecodeWave(std::span<const uint8_t>(wave.format.data(), wave.formatBytes), wave.data, out)) {
    return false;
  }
  if (cutShort && out->Frames() < declaredFrames) out->samples.resize(declaredFrames * kAudioChannels, 0);
  return true;
}

// Whether a pass could change anything: two-part music waits for its
// intro's end, or ducking has a voice to duck under or a volume to restore.
bool ServiceHasWork(Engine& e) {
  SoundState& s = e.sound;
  if (s.loopMusicState.load() == kLoopMusicIntro) return true;
  const bool ducking = s.bgmDownMode.load();
  if (ducking && s.musicAttenuation.load() != s.baseMusicAttenuation.load()) return true;
  std::lock_guard lock(s.channelMutex);
  const SoundChannel& intro = s.channels[kLoopIntroChannel];
  // An intro may start just before the state says so.
  if (intro.active && !intro.loop) return true;
  return ducking && s.channels[kVoiceChannel].active;
}

// How long the idle service thread sleeps before it looks again on its own,
// should a change have come without a wake-up (bgmdownmode switched on
// while a voice speaks).
constexpr auto kIdleServiceCheck = std::chrono::milliseconds(50);

// Passes every millisecond while there is work; otherwise sleeps until woken,
// so that an idle game costs no processor time for sound.
void ServiceThreadMain(Engine* e) {
  SoundState& s = e->sound;
  while (!s.serviceExit.load()) {
    if (ServiceHasWork(*e)) {
      ServicePass(*e, e->clock().NowMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    std::unique_lock lock(s.serviceWakeMutex);
    s.serviceWake.wait_for(lock, kIdleServiceCheck, [&s] { return s.serviceWoken || s.serviceExit.load(); });
    s.serviceWoken = false;
  }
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
    r = StartLocked(e, channel, loop);
  }
  SyncTickUse(e);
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
  SyncTickUse(e);
}

void StopAllChannels(Engine& e) {
  {
    std::lock_guard lock(e.sound.channelMutex);
    for (int ch = 0; ch < kSoundChannels; ++ch) StopChannelLocked(e, ch);
  }
  SyncTickUse(e);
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
  SyncTickUse(e);
  return playing;
}

void ShutdownSoundDevice(Engine& e) {
  StopSoundService(e);
  SoundState& s = e.sound;
  {
    std::lock_guard lock(s.channelMutex);
    if (s.initialised) {
      for (int ch = 0; ch < kSoundChannels; ++ch) StopChannelLocked(e, ch);
      Driver(e)->Close();
      s.initialised = false;
    }
  }
  SyncTickUse(e);
}

void ReleaseFinishedChannels(Engine& e) {
  {
    std::lock_guard lock(e.sound.channelMutex);
    for (int ch = 0; ch < kReleasedChannels; ++ch) {
      const SoundChannel& c = e.sound.channels[static_cast<size_t>(ch)];
      if (c.active && !c.loop) IsChannelPlayingLocked(e, ch);  // releases it when finished
    }
  }
  SyncTickUse(e);
}

void StartSoundService(Engine& e) {
  SoundState& s = e.sound;
  if (s.serviceStarted) return;
  s.serviceStarted = true;
  s.serviceExit.store(false);
  s.nextServicePass = e.clock().NowMs();
  if (!e.clock().IsVirtual()) s.serviceThread = std::thread(ServiceThreadMain, &e);
}

void StopSoundService(Engine& e) {
  SoundState& s = e.sound;
  s.serviceExit.store(true);
  WakeSoundService(e);
  if (s.serviceThread.joinable()) s.serviceThread.join();
  s.serviceStarted = false;
}

void ServicePass(Engine& e, uint32_t now) {
  SoundState& s = e.sound;
  if (s.bgmDownMode.load() && !s.moviePlaying.load() && !s.quitting.load() && !s.fadeInProgress.load()) {
    const int32_t attenuation = s.musicAttenuation.load();
    const int32_t base = s.baseMusicAttenuation.load();
    const int32_t volume = 100 - attenuation;
    const int32_t baseVolume = 100 - base;
    const bool stepDue = ClockDiff(now, s.lastDuckStep) > kDuckStepMs;
    bool voice;
    {
      std::lock_guard lock(s.channelMutex);
      voice = IsChannelPlayingLocked(e, kVoiceChannel);
    }
    if (voice && volume > baseVolume / 2 && stepDue) {
      int32_t lowered = attenuation + kDuckStep;
      if (100 - lowered < baseVolume / 4) lowered = 100 - baseVolume / 2;
      SetMusicVolume(e, lowered);
      s.lastDuckStep = now;
      return;
    }
    if (!voice && !s.fadeInProgress.load() && attenuation != base && stepDue) {
      int32_t raised = attenuation - kDuckStep;
      if (raised < base) raised = base;
      SetMusicVolume(e, raised);
      s.lastDuckStep = now;
      return;
    }
  }

  if (s.loopMusicState.load() != kLoopMusicIntro) return;
  std::lock_guard soundLock(s.soundLock);
  if (s.loopMusicState.load() != kLoopMusicIntro) return;  // stopped meanwhile
  std::lock_guard lock(s.channelMutex);
  SoundChannel& intro = s.channels[kLoopIntroChannel];
  if (intro.active && !intro.loop && StillSoundsLocked(e, intro, kLoopIntroChannel)) return;
  StopChannelLocked(e, kLoopIntroChannel);
  const PlayResult r = StartLocked(e, kLoopMusicChannel, true);
  if (r != PlayResult::kOk) s.pendingPlayFailure.store(static_cast<int>(r));
  s.loopMusicState.store(kLoopMusicLoop);
}

void RunDueSoundService(Engine& e) {
  SoundState& s = e.sound;
  s.quitting.store(e.flags.quit);
  if (s.serviceStarted && e.clock().IsVirtual() && ServiceHasWork(e)) {
    const uint32_t now = e.clock().NowMs();
    if (ClockDiff(now, s.nextServicePass) >= 0) {
      ServicePass(e, now);
      s.nextServicePass = now + 1;
    }
  }
  const auto failure = static_cast<PlayResult>(s.pendingPlayFailure.exchange(static_cast<int>(PlayResult::kOk)));
  SyncTickUse(e);
  ReportPlayFailure(e, failure);
}

bool NextSoundServicePass(Engine& e, uint32_t* due) {
  SoundState& s = e.sound;
  if (!s.serviceStarted || !e.clock().IsVirtual() || !ServiceHasWork(e)) return false;
  *due = s.nextServicePass;
  return true;
}

}  // namespace tavrel
