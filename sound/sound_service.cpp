#include "sound/sound_service.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "core/engine.h"
#include "platform/audio/audio.h"
#include "platform/clock/clock.h"
#include "sound/channels.h"
#include "sound/music_volume.h"
#include "sound/sound_state.h"

namespace tavrel {
namespace {

// Ducking moves the music at most once per this many milliseconds (a step
// needs strictly more to have passed).
constexpr int32_t kDuckStepMs = 8;
constexpr int32_t kDuckStep = 2;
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

// Passes every millisecond while there is work; otherwise sleeps until woken
// (WakeSoundService: a voice or an intro starts, ducking is switched on, the
// music's level changes), so that an idle game costs no processor time for
// sound.
void ServiceThreadMain(Engine* e) {
  SoundState& s = e->sound;
  while (!s.serviceExit.load()) {
    if (ServiceHasWork(*e)) {
      ServicePass(*e, e->clock().NowMs());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    std::unique_lock lock(s.serviceWakeMutex);
    s.serviceWake.wait(lock, [&s] { return s.serviceWoken || s.serviceExit.load(); });
    s.serviceWoken = false;
  }
}

AudioDriver* Driver(Engine& e) { return e.platform.audio.get(); }

}  // namespace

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
  const PlayResult r = StartChannelLocked(e, kLoopMusicChannel, true);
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
  SyncSoundTickUse(e);
  ReportPlayFailure(e, failure);
}

bool NextSoundServicePass(Engine& e, uint32_t* due) {
  SoundState& s = e.sound;
  if (!s.serviceStarted || !e.clock().IsVirtual() || !ServiceHasWork(e)) return false;
  *due = s.nextServicePass;
  return true;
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
  SyncSoundTickUse(e);
}

}  // namespace tavrel
