#pragma once
// The engine-wide sound settings and the table of the 52 sound channels.
//
// Two threads use this state: the main thread (every command, the
// maintenance tick) and, in real time, the sound service thread (ducking of
// the music under the voice, the hand-over of two-part music). The channel
// table and the device's channel calls are guarded by `channelMutex`; the
// settings both threads read or write are atomics; `soundLock` is held
// around starting, stopping and handing over two-part music. Lock order:
// soundLock before channelMutex.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/audio/audio.h"

namespace tavrel {

constexpr int kSoundChannels = kMixerChannels;  // 52
constexpr int kVoiceChannel = 0;
constexpr int kLoopIntroChannel = 50;
constexpr int kLoopMusicChannel = 51;

// Two-part music: nothing, the intro on channel 50, the loop on channel 51.
enum LoopMusicState : int32_t { kLoopMusicIdle = 0, kLoopMusicIntro = 1, kLoopMusicLoop = 2 };

struct SoundChannel {
  AudioChunk chunk;         // the decoded sound while allocated
  int32_t volume = 0;       // the attenuation last set
  bool allocated = false;   // a sound is loaded
  bool loop = false;        // started looping
  bool active = false;      // from play until release
};

struct SoundState {
  SoundState() = default;
  ~SoundState();
  SoundState(const SoundState&) = delete;
  SoundState& operator=(const SoundState&) = delete;

  // Guarded by channelMutex.
  std::mutex channelMutex;
  bool initialised = false;  // the device is open
  std::array<SoundChannel, kSoundChannels> channels;

  // Attenuations: 0 = full volume, 100 = silent.
  std::atomic<int32_t> musicAttenuation{0};      // current, ducking moves it
  std::atomic<int32_t> baseMusicAttenuation{0};  // last set by the script
  std::atomic<int32_t> voiceAttenuation{0};
  std::atomic<int32_t> effectAttenuation{0};
  std::atomic<bool> bgmDownMode{false};  // lower the music while the voice speaks
  std::atomic<int32_t> loopMusicState{kLoopMusicIdle};
  std::atomic<bool> fadeInProgress{false};  // a music fade-out runs: no ducking
  std::atomic<bool> moviePlaying{false};    // a movie plays: no ducking
  std::atomic<bool> quitting{false};        // copied from the engine's quit flag by the main thread

  std::mutex soundLock;

  // The service pass's own memory (only the pass touches it).
  uint32_t lastDuckStep = 0;

  // The service: one thread in real time; in virtual time the main thread
  // runs the pass whenever the clock reaches nextServicePass.
  bool serviceStarted = false;
  std::thread serviceThread;
  std::atomic<bool> serviceExit{false};
  uint32_t nextServicePass = 0;
  // The real-time thread sleeps here while it has no work, until a voice or
  // two-part music starts (WakeSoundService) or a while has passed.
  std::mutex serviceWakeMutex;
  std::condition_variable serviceWake;
  bool serviceWoken = false;  // guarded by serviceWakeMutex

  // A failure of the service thread to start channel 51, reported by the
  // main thread (errors end the run from the main thread only).
  std::atomic<int> pendingPlayFailure{static_cast<int>(PlayResult::kOk)};

  // Main thread only: whether sound holds a use of the maintenance tick.
  bool holdingTick = false;
};

}  // namespace tavrel
