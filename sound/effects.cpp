#include "sound/effects.h"

#include <optional>
#include <span>
#include <unistd.h>

#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"
#include "platform/files/file_io.h"
#include "sound/channels.h"
#include "sound/lines.h"
#include "sound/music.h"
#include "sound/music_volume.h"
#include "sound/sound_files.h"
#include "sound/sound_press.h"
#include "sound/sound_state.h"
#include "sound/wave_reader.h"

namespace tavrel {
namespace {

// Who asks for a file: the wave device, a channel load, or a channel play
// (which under noloaderror hands an unknown format to the loader anyway).
enum class Player { kWaveDevice, kChannelLoad, kChannelPlay };

// A file ready to load, and the temporary copies to delete once it is.
struct PreparedSound {
  SoundFile source;
  std::string expanded;  // TempDir/Tavrtmp.wav written by a sound-press plug-in
  std::string load;      // what the player opens

  void Release() {
    ReleaseSoundFile(source);
    if (!expanded.empty()) unlink(expanded.c_str());
    expanded.clear();
  }
};

bool ValidChannel(int channel) { return channel >= 0 && channel < kSoundChannels; }

// With the menu's Volume off, or while skipping without mode_wave_demo, no
// wave or effect is started.
bool Silenced(const Engine& e) {
  return !e.soundEffects.soundOn || (e.wait.skipMode && !e.switches.waveDemo);
}

[[noreturn]] void ReportMissing(Engine& e, std::string_view name) {
  const std::string shown(name);
  ShowErrorF(e, "ロードエラー", "ファイル%sを開けません。", shown.c_str());
}

// Finds the named file and turns it into something the player opens: a
// wave file as it is (and for channels an OGG file, which the mixer decodes
// itself: no outside OGG decoder library is looked for, so its missing-
// library message never shows), or the wave a sound-press plug-in expands
// from it. Nullopt when nothing is to be played.
std::optional<PreparedSound> PrepareSound(Engine& e, std::string_view name, Player player) {
  const bool noLoadError = e.imageLoad.noLoadError;
  const bool silentMissing = noLoadError || (player != Player::kWaveDevice && e.switches.noDv);
  std::optional<SoundFile> found = FindSoundFile(e, name, silentMissing);
  if (!found) return std::nullopt;
  PreparedSound p;
  p.source = *found;
  const std::string ext = SoundExtension(name);
  if (ext == "wav" || (ext == "ogg" && player != Player::kWaveDevice)) {
    p.load = p.source.path;
    return p;
  }
  if (std::optional<std::string> library = SoundPressFor(e, ext)) {
    const std::string target = e.folders.tempDir + "/Tavrtmp.wav";
    if (!ExpandWithSoundPress(e, *library, p.source.path, target)) {
      p.Release();
      return std::nullopt;
    }
    p.expanded = target;
    p.load = target;
    return p;
  }
  if (noLoadError && player == Player::kChannelPlay) {
    p.load = p.source.path;
    return p;
  }
  p.Release();
  if (silentMissing) return std::nullopt;
  ReportMissing(e, name);
}

// Loads the named file into the channel; false when nothing was loaded.
bool LoadIntoChannel(Engine& e, int channel, std::string_view name, Player player) {
  std::optional<PreparedSound> p = PrepareSound(e, name, player);
  if (!p) return false;
  const bool loaded = LoadChannel(e, channel, p->load);
  p->Release();
  return loaded;
}

// Holds a use of the maintenance tick while a looping wave needs it.
void SyncWaveTick(Engine& e) {
  WaveDevice& w = e.soundEffects.wave;
  const bool want = w.open && w.playState == 1;
  if (want == w.holdingTick) return;
  w.holdingTick = want;
  e.pump.tickUsers += want ? 1 : -1;
}

bool WaveStopped(Engine& e) {
  const WaveDevice& w = e.soundEffects.wave;
  if (!w.open || w.halted) return true;
  return ClockDiff(e.clock().NowMs(), w.startMs + w.sound.LengthMs()) >= 0;
}

// Sounds the wave device's file from its start on the wave line (the
// device's timing stays on the engine clock). The wave device is apart from
// the channel engine: it opens the audio device without initialising the
// engine, so that system sounds keep choosing the wave device until the
// engine itself is used.
void SoundWave(Engine& e) {
  AudioDriver* device = e.platform.audio.get();
  std::string error;
  if (device && device->Open(&error)) Lines(e).Play(kWaveLine, e.soundEffects.wave.sound, false);
}

void CloseWave(Engine& e) {
  WaveDevice& w = e.soundEffects.wave;
  if (w.open) Lines(e).Stop(kWaveLine);
  w.open = false;
  w.halted = false;
  w.sound = AudioChunk{};
  w.path.clear();
  w.playState = 0;
  SyncWaveTick(e);
}

// Reads a whole wave file into device samples; false when it is no sound
// the platform can convert.
bool DecodeWaveFile(Engine& e, const std::string& path, AudioChunk* out) {
  if (!e.platform.audio) return false;
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return false;
  WaveFile wave;
  if (!ReadWaveFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &wave)) return false;
  return e.platform.audio->DecodeWave(std::span<const uint8_t>(wave.format.data(), wave.formatBytes), wave.data,
                                      out);
}

}  // namespace

void PlayEffect(Engine& e, int channel, std::string_view name, bool loop) {
  if (!ValidChannel(channel)) return;
  StopChannel(e, channel);
  if (name.empty() || Silenced(e)) return;
  if (!LoadIntoChannel(e, channel, name, Player::kChannelPlay)) return;
  PlayChannel(e, channel, loop);
}

void LoadEffect(Engine& e, int channel, std::string_view name) {
  if (!ValidChannel(channel)) return;
  StopChannel(e, channel);
  if (name.empty() || Silenced(e)) return;
  LoadIntoChannel(e, channel, name, Player::kChannelLoad);
}

void StopWave(Engine& e) {
  CloseWave(e);
  e.app.waveName.clear();
}

void PlayWave(Engine& e, std::string_view name, bool loop) {
  StopWave(e);
  if (name.empty() || Silenced(e)) return;
  std::optional<PreparedSound> p = PrepareSound(e, name, Player::kWaveDevice);
  if (!p) return;
  WaveDevice& w = e.soundEffects.wave;
  w.path = p->load;
  e.soundEffects.waveLoop = loop;
  e.app.waveName.assign(name);
  // The whole file is read when the device opens it, so that temporary
  // copies can go at once. A file the device cannot open plays nothing and
  // is not reported.
  AudioChunk sound;
  const bool opened = DecodeWaveFile(e, p->load, &sound);
  p->Release();
  if (!opened) return;
  w.sound = std::move(sound);
  w.open = true;
  w.halted = false;
  w.startMs = e.clock().NowMs();
  w.playState = loop ? 1 : 0;
  SoundWave(e);
  SyncWaveTick(e);
}

bool IsWavePlaying(Engine& e) {
  if (e.soundEffects.wave.playState == 1) return false;
  return !WaveStopped(e);
}

void RunWaveLoop(Engine& e) {
  WaveDevice& w = e.soundEffects.wave;
  if (w.playState != 1 || !WaveStopped(e) || !w.open) return;
  w.halted = false;
  w.startMs = e.clock().NowMs();
  SoundWave(e);
}

void StopWaveOnClick(Engine& e) {
  // Only the play stops; the device stays open, so a looping wave starts
  // again on the next tick.
  WaveDevice& w = e.soundEffects.wave;
  if (!e.soundEffects.clickStopsWave || !w.open) return;
  w.halted = true;
  Lines(e).Stop(kWaveLine);
}

void PlaySystemSound(Engine& e, std::string_view name, bool loop) {
  if (name.empty()) return;
  if (e.sound.initialised) {
    PlayEffect(e, kSystemSoundChannel, name, loop);
  } else {
    PlayWave(e, name, loop);
  }
}

bool IsVoicePlaying(Engine& e) {
  if (e.music.voiceAsMusic && IsPlayerPlaying(e)) return true;
  return IsWavePlaying(e) || IsChannelPlaying(e, kVoiceChannel);
}

bool PlayVoiceStatement(Engine& e, std::string_view name) {
  if (name.starts_with("dv")) {
    PlayEffect(e, kVoiceChannel, "voice\\" + std::string(name.substr(2)) + ".wav", false);
    return true;
  }
  if (name.starts_with("mv")) {
    // The player plays the voice at the voice volume; from now on the music
    // volume commands leave it alone (voice-as-music stays set).
    e.music.voiceAsMusic = true;
    SetMusicVolume(e, e.sound.voiceAttenuation.load());
    PlayWithPlayer(e, "voice\\" + std::string(name.substr(2)) + ".mp3", false);
    return true;
  }
  if (name.starts_with('v')) {
    PlayWave(e, "voice\\" + std::string(name.substr(1)) + ".wav", false);
    e.soundEffects.clickStopsWave = true;
    return true;
  }
  return false;
}

}  // namespace tavrel
