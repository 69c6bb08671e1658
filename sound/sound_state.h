#pragma once
// The sound subsystem's data: the engine-wide sound settings, the table of the
// 52 sound channels, the effects, voices and wave device, CD audio and music.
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
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "resources/resource_state.h"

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

// A sound or music file found for a script name.
struct SoundFile {
  std::string path;        // where the bytes are now
  bool temporary = false;  // an extracted copy: delete it with ReleaseSoundFile
};

// Sound-press plug-ins.
constexpr int kMaxSoundPressPlugIns = 50;

struct SoundPressState {
  std::vector<std::string> registrations;  // "library|extension", lower-cased
  LibraryCache libraries;
};

// Sound effects, voices and the wave device.
// The system sounds of menus, waits and lookback play on this channel when
// the channel engine is open.
constexpr int kSystemSoundChannel = 10;
// btntime2 lets a button wait run past its time limit while this channel
// plays a one-shot sound.
constexpr int kButtonVoiceChannel = 49;

// The wave device ("tavrwave"): one file, opened whole, played once or
// looping. It sounds on the wave line of the music lines and is timed on
// the engine clock from the file's decoded length, so that waits and tests
// see exactly when it stops.
struct WaveDevice {
  bool open = false;
  AudioChunk sound;        // the decoded file while open
  std::string path;        // the file that was opened
  int32_t playState = 0;   // 0 once, 1 looping
  uint32_t startMs = 0;    // when the current play began
  bool halted = false;     // stopped by a click; the device stays open
  bool holdingTick = false;  // a looping wave keeps the maintenance tick in use
};

struct SoundEffectState {
  bool soundOn = true;         // the menu's Volume on/off: no wave or dwave starts while off
  bool clickStopsWave = false; // set by a v voice: a left click stops the wave
  bool waveLoop = false;       // the wave device's file repeats (kept for saves)
  WaveDevice wave;
  SoundPressState press;
};

// CD audio.
constexpr int32_t kCdFullVolume = 65535;

struct CdState {
  bool on = true;              // the menu's CD-DA switch
  bool deviceOpen = false;
  bool openFailed = false;
  int32_t tracks = 0;          // on the disc
  bool loop = false;           // CD loop (the track is AppWindow::cdTrack)
  int32_t fadeOutMs = 1000;    // cdfadeout
  int32_t volume = kCdFullVolume;  // the line volume
  int32_t restoreVolume = -1;  // setcdrestorevol; -1 = none
  int32_t playingTrack = 0;    // the track on the line, 0 = none
  AudioChunk chunk;            // its decoded samples
};

// Background music (sound/music.h).
struct MusicState {
  // MIDI. The name itself is AppWindow::midiName.
  std::unique_ptr<AudioMusic> midi;
  SoundFile midiFile;
  bool midiLoop = false;
  // The music's length from its own tempo map (-1 unknown) and when it was
  // started: the engine clock decides when it ends wherever the device
  // cannot (headless, virtual time).
  int32_t midiLengthMs = -1;
  uint32_t midiStart = 0;

  // The player. The name is AppWindow::musicName.
  bool playerActive = false;
  bool playerLoop = false;
  bool rememberPlayer = false;  // bgm, bgmsave, loopbgm: a load plays it again
  std::atomic<bool> voiceAsMusic{false};  // a voice plays through the player (the service reads it)
  SoundFile playerFile;
  AudioChunk playerChunk;                  // decoded music on the player line
  std::unique_ptr<AudioMusic> playerMidi;  // or a MIDI file on the music stream
  int32_t playerMidiLengthMs = -1;
  uint32_t playerStart = 0;
  bool playerNative = false;  // loops by itself (no fade-in to repeat)

  int32_t fadeOutMs = 0;  // bgmfadeout
  int32_t fadeInMs = 0;   // bgmfadein
  bool noMusicSlider = false;  // delbgmvol: the volume dialog has no music slider

  // Two-part music.
  std::string introName, loopName;
  SoundFile introFile, loopFile;

  CdState cd;

  // The sound service changes the player's gain while ducking (on the
  // platform's music lines, or on the stream): `playerOnStream` tells that
  // thread where the player's music plays.
  std::atomic<bool> playerOnStream{false};
  bool holdingTick = false;           // music holds a use of the maintenance tick
  bool inTick = false;                // the tick's looping checks run (a fade in them pumps)
};

}  // namespace tavrel
