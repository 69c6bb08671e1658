#include "sound/music.h"

#include <algorithm>

#include "core/bytes.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "input/keys.h"
#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"
#include "platform/files/file_io.h"
#include "platform/text_encoding.h"
#include "sound/channels.h"
#include "sound/lines.h"
#include "sound/music_volume.h"
#include "sound/sound_files.h"
#include "sound/sound_press.h"
#include "sound/sound_state.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

bool NoLoadError(const Engine& e) { return e.imageLoad.noLoadError; }

// The device is opened by the first sound that needs it; the headless one
// always opens.
AudioDriver* OpenDriver(Engine& e) {
  if (!InitSoundDevice(e)) return nullptr;
  return e.platform.audio.get();
}

// Whether the engine clock, not the device, tells when a piece on the music
// stream has ended: wherever the device does not hear it end (no device, or
// virtual time, whose pace a real device cannot follow). The engine knows a
// MIDI file's length from its tempo map, better than the device does.
bool ClockTellsTheEnd(Engine& e) {
  const AudioDriver* d = e.platform.audio.get();
  return !d || !d->HearsMusicEnd();
}

bool StreamPlaying(Engine& e, uint32_t start, int32_t lengthMs) {
  if (ClockTellsTheEnd(e)) return lengthMs < 0 || ClockDiff(e.clock().NowMs(), start + static_cast<uint32_t>(lengthMs)) < 0;
  AudioDriver* d = e.platform.audio.get();
  return d && d->IsMusicPlaying();
}

// Fades share one pace. D is the fade time, an eighth of it while skipping.
// The step time is D divided by the steps from the louder end to silence;
// a step whose own work (the volume, one message) overran its time doubles
// both the step time and the distance moved per step, so a slow machine
// still ends the fade on time. Each step handles messages until its time is
// up. False when the engine began quitting (the fade stops there).
template <typename Apply>
bool Fade(Engine& e, int32_t from, int32_t to, int32_t fadeMs, Apply apply) {
  const int32_t d = (e.wait.skipMode || IsSkipKeyHeld(e)) ? fadeMs / 8 : fadeMs;
  const int32_t louder = to == 100 ? from : to;
  uint32_t step = (louder >= 100 || d <= 0) ? 10u : static_cast<uint32_t>(d / (100 - std::max(louder, 0)));
  int32_t k = 1;
  int32_t a = from;
  Clock& clock = e.clock();
  Waiter waiter(e, WaitTraits{"music fade"});
  // Sleeps until `until`, handling messages; false when the engine began
  // quitting.
  auto waitUntil = [&](uint32_t until) {
    do {
      waiter.EndsAt(until);
      waiter.Turn();
      if (e.flags.quit) return false;
    } while (ClockDiff(clock.NowMs(), until) < 0);
    return true;
  };
  while (a != to) {
    const uint32_t noted = clock.NowMs();
    apply(a);
    PumpMessage(e);
    if (e.flags.quit) return false;
    const auto passed = static_cast<uint32_t>(ClockDiff(clock.NowMs(), noted));
    if (passed < step) {
      if (!waitUntil(noted + step)) return false;
    } else {
      k *= 2;
      step *= 2;
      if (!waitUntil(clock.NowMs() + 1)) return false;
    }
    a = a < to ? std::min(a + k, to) : std::max(a - k, to);
  }
  return true;
}

bool IsMidiFile(const std::string& bytes) { return bytes.size() >= 4 && bytes.compare(0, 4, "MThd") == 0; }

// Loads a MIDI file onto the music stream; its length from its tempo map.
std::unique_ptr<AudioMusic> LoadMidi(Engine& e, const std::string& path, const std::string& bytes, int32_t* lengthMs) {
  AudioDriver* d = OpenDriver(e);
  if (!d) return nullptr;
  std::unique_ptr<AudioMusic> music = d->LoadMusic(path);
  if (!music) return nullptr;
  *lengthMs = MidiLengthMs(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (*lengthMs < 0) *lengthMs = music->DurationMs();
  return music;
}

// Starts (or restarts) the loaded player music from its start: silent when
// a fade-in follows, else at the music volume.
void StartPlayer(Engine& e) {
  MusicState& m = e.music;
  SoundState& s = e.sound;
  const int32_t target = m.voiceAsMusic ? s.voiceAttenuation.load() : s.musicAttenuation.load();
  const bool fadeIn = m.fadeInMs > 0;
  if (fadeIn) {
    SetMusicVolume(e, 100);
    if (!m.voiceAsMusic) s.musicAttenuation.store(target);
  } else {
    SetMusicVolume(e, target);
  }
  bool started;
  if (m.playerMidi) {
    started = e.platform.audio->PlayMusic(*m.playerMidi, 1);
  } else {
    started = Lines(e).Play(kPlayerLine, m.playerChunk, m.playerNative);
  }
  m.playerStart = e.clock().NowMs();
  if (!started) {
    // The device refused it: silent, and not tried again.
    m.playerLoop = false;
    SyncMusicTick(e);
    return;
  }
  if (fadeIn) {
    Fade(e, 100, target, m.fadeInMs, [&](int32_t a) { SetMusicVolume(e, a); });
    SetMusicVolume(e, target);
  }
}

// Stops the player's sound and forgets it.
void ReleasePlayer(Engine& e) {
  MusicState& m = e.music;
  m.playerActive = false;
  m.playerLoop = false;
  if (m.playerMidi) {
    m.playerOnStream.store(false);
    e.platform.audio->StopMusic();
    m.playerMidi.reset();
  }
  Lines(e).Stop(kPlayerLine);
  m.playerChunk = AudioChunk{};
  ReleaseSoundFile(m.playerFile);
  e.app.musicName.clear();
  SyncMusicTick(e);
}

}  // namespace

int32_t MidiLengthMs(std::span<const uint8_t> f) {
  if (f.size() < 14 || f[0] != 'M' || f[1] != 'T' || f[2] != 'h' || f[3] != 'd') return -1;
  const size_t headerSize = LoadBe32(f.data() + 4);
  if (headerSize < 6 || headerSize > f.size() - 8) return -1;
  const uint32_t division = LoadBe16(f.data() + 12);
  if (division == 0) return -1;
  // Tempo changes (tick, microseconds per quarter note) of every track and
  // the latest tick any track reaches.
  struct Tempo {
    uint64_t tick;
    uint32_t usPerQuarter;
  };
  std::vector<Tempo> tempos;
  uint64_t lastTick = 0;
  size_t at = 8 + headerSize;
  while (at + 8 <= f.size()) {
    const bool track = f[at] == 'M' && f[at + 1] == 'T' && f[at + 2] == 'r' && f[at + 3] == 'k';
    const uint32_t size = LoadBe32(f.data() + at + 4);
    at += 8;
    if (size > f.size() - at) return -1;
    const size_t end = at + size;
    if (!track) {
      at = end;
      continue;
    }
    uint64_t tick = 0;
    uint8_t status = 0;
    auto readVarLen = [&](uint32_t* v) {
      *v = 0;
      for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const uint8_t b = f[at++];
        *v = (*v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
      }
      return false;
    };
    while (at < end) {
      uint32_t delta;
      if (!readVarLen(&delta)) return -1;
      tick += delta;
      if (at >= end) return -1;
      uint8_t b = f[at];
      if (b & 0x80) {
        status = b;
        ++at;
      } else if (status == 0 || status >= 0xF0) {
        return -1;  // running status needs a channel message before it
      }
      if (status == 0xFF) {
        if (at >= end) return -1;
        const uint8_t type = f[at++];
        uint32_t len;
        if (!readVarLen(&len) || len > end - at) return -1;
        if (type == 0x51 && len == 3) {
          tempos.push_back({tick, (uint32_t{f[at]} << 16) | (uint32_t{f[at + 1]} << 8) | f[at + 2]});
        }
        at += len;
        status = 0;
        if (type == 0x2F) break;
      } else if (status == 0xF0 || status == 0xF7) {
        uint32_t len;
        if (!readVarLen(&len) || len > end - at) return -1;
        at += len;
        status = 0;
      } else {
        const int bytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
        if (end - at < static_cast<size_t>(bytes)) return -1;
        at += static_cast<size_t>(bytes);
      }
    }
    lastTick = std::max(lastTick, tick);
    at = end;
  }
  double ms = 0;
  if (division & 0x8000) {
    // Frames per second and ticks per frame.
    const int fps = 256 - static_cast<int>(division >> 8);
    const int perFrame = static_cast<int>(division & 0xFF);
    if (fps <= 0 || perFrame == 0) return -1;
    ms = static_cast<double>(lastTick) * 1000.0 / (fps * perFrame);
  } else {
    std::stable_sort(tempos.begin(), tempos.end(), [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });
    uint64_t tick = 0;
    uint32_t tempo = 500000;  // 120 beats a minute until told otherwise
    for (const Tempo& t : tempos) {
      if (t.tick >= lastTick) break;
      ms += static_cast<double>(t.tick - tick) * tempo / 1000.0 / division;
      tick = t.tick;
      tempo = t.usPerQuarter;
    }
    ms += static_cast<double>(lastTick - tick) * tempo / 1000.0 / division;
  }
  if (ms > 0x7FFFFFFF) return -1;
  return static_cast<int32_t>(ms + 0.5);
}

// ---- MIDI ----

void StopMidi(Engine& e) {
  MusicState& m = e.music;
  if (m.midi) {
    e.platform.audio->StopMusic();
    m.midi.reset();
  }
  ReleaseSoundFile(m.midiFile);
  m.midiLoop = false;
  SyncMusicTick(e);
}

bool IsMidiPlaying(Engine& e) {
  const MusicState& m = e.music;
  return m.midi && StreamPlaying(e, m.midiStart, m.midiLengthMs);
}

void PlayMidi(Engine& e, const std::string& name, bool loop) {
  MusicState& m = e.music;
  StopMidi(e);
  if (name.empty()) return;
  e.app.midiName = name;
  std::optional<SoundFile> file = FindSoundFile(e, name, NoLoadError(e));
  if (!file) return;
  m.midiFile = *file;
  // The extension is what follows the first dot; anything but "mid" needs a
  // sound-press plug-in to turn it into a MIDI file first.
  const size_t dot = name.find('.');
  const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  std::string path = m.midiFile.path;
  if (ext != "mid") {
    const std::optional<std::string> library = SoundPressFor(e, LowerSjis(ext));
    const std::string expanded = e.folders.tempDir + "/Tavrtmp.mid";
    const bool ok = library && ExpandWithSoundPress(e, *library, path, expanded);
    // The expanded file is the music's copy now, deleted when it stops.
    ReleaseSoundFile(m.midiFile);
    if (!ok) {
      if (NoLoadError(e)) return;
      ShowErrorF(e, "ロードエラー", "ファイル%sを開けません。", name.c_str());
    }
    m.midiFile = SoundFile{expanded, true};
    path = expanded;
  }
  std::string bytes;
  if (!ReadWholeFile(path, &bytes)) return;
  int32_t length = -1;
  std::unique_ptr<AudioMusic> music = LoadMidi(e, path, bytes, &length);
  // A file the device cannot open leaves the music silent.
  if (!music) return;
  // The player's MIDI shares the stream: this MIDI replaces it, at the
  // device's level.
  if (m.playerMidi) ReleasePlayer(e);
  e.platform.audio->SetMusicGain(1.0);
  if (!e.platform.audio->PlayMusic(*music, 1)) return;
  m.midi = std::move(music);
  m.midiLengthMs = length;
  m.midiStart = e.clock().NowMs();
  m.midiLoop = loop;
  SyncMusicTick(e);
}

// ---- The player ----

bool IsPlayerPlaying(Engine& e) {
  MusicState& m = e.music;
  if (!m.playerActive) return false;
  if (m.playerMidi) return StreamPlaying(e, m.playerStart, m.playerMidiLengthMs);
  return Lines(e).IsPlaying(kPlayerLine);
}

void StopPlayerMusic(Engine& e) {
  MusicState& m = e.music;
  SoundState& s = e.sound;
  if (e.app.musicName.empty() || !m.playerActive) return;
  if (m.fadeOutMs > 0 && !m.voiceAsMusic) {
    // Ducking pauses meanwhile; afterwards the music volume is back at its
    // level, so that the next music starts there.
    const int32_t start = s.musicAttenuation.load();
    s.fadeInProgress.store(true);
    try {
      Fade(e, start, 100, m.fadeOutMs, [&](int32_t a) { SetMusicVolume(e, a); });
    } catch (...) {
      s.fadeInProgress.store(false);
      throw;
    }
    s.fadeInProgress.store(false);
    s.musicAttenuation.store(start);
  }
  ReleasePlayer(e);
}

void PlayWithPlayer(Engine& e, const std::string& name, bool loop) {
  MusicState& m = e.music;
  StopPlayerMusic(e);
  m.playerLoop = false;
  if (name.empty()) return;
  e.app.musicName = name;
  std::optional<SoundFile> file = FindSoundFile(e, name, NoLoadError(e));
  if (!file) return;
  m.playerFile = *file;
  std::string bytes;
  AudioDriver* d = OpenDriver(e);
  bool loaded = d && ReadWholeFile(m.playerFile.path, &bytes);
  if (loaded && IsMidiFile(bytes)) {
    // MIDI shares the one music stream with the MIDI path.
    StopMidi(e);
    m.playerMidi = LoadMidi(e, m.playerFile.path, bytes, &m.playerMidiLengthMs);
    loaded = m.playerMidi != nullptr;
    m.playerOnStream.store(loaded);
  } else if (loaded) {
    const std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    loaded = d->DecodeFile(span, &m.playerChunk);
  }
  if (!loaded) {
    // A file the player cannot render stays silent.
    m.playerChunk = AudioChunk{};
    ReleaseSoundFile(m.playerFile);
    return;
  }
  bytes = std::string();
  m.playerActive = true;
  // Looping music without a fade-in repeats by itself, without a gap;
  // with a fade-in every repetition fades in again, so the tick restarts it.
  m.playerNative = loop && m.fadeInMs <= 0 && !m.playerMidi;
  m.playerLoop = loop;
  SyncMusicTick(e);
  StartPlayer(e);
}

// ---- Two-part music ----

void StopLoopMusic(Engine& e) {
  MusicState& m = e.music;
  SoundState& s = e.sound;
  int channel;
  {
    std::lock_guard soundLock(s.soundLock);
    if (m.introName.empty()) return;
    channel = s.loopMusicState.load() == kLoopMusicLoop ? kLoopMusicChannel : kLoopIntroChannel;
    // From here the service leaves the two parts alone: the hand-over
    // cannot change the channel that fades. (The lock is not held through
    // the fade itself, whose pumps run the service's pass in virtual time.)
    s.loopMusicState.store(kLoopMusicIdle);
  }
  if (m.fadeOutMs > 0) {
    int32_t start;
    {
      std::lock_guard lock(s.channelMutex);
      start = s.channels[static_cast<size_t>(channel)].volume;
    }
    Fade(e, start, 100, m.fadeOutMs, [&](int32_t a) { SetChannelVolume(e, channel, a); });
  }
  std::lock_guard soundLock(s.soundLock);
  StopChannel(e, kLoopMusicChannel);
  StopChannel(e, kLoopIntroChannel);
  ReleaseSoundFile(m.introFile);
  ReleaseSoundFile(m.loopFile);
  m.introName.clear();
  m.loopName.clear();
}

void PlayLoopMusic(Engine& e, const std::string& intro, const std::string& loop) {
  MusicState& m = e.music;
  SoundState& s = e.sound;
  StopLoopMusic(e);
  if (intro.empty()) return;
  std::lock_guard soundLock(s.soundLock);
  m.introName = intro;
  m.loopName = loop;
  std::optional<SoundFile> introFile = FindSoundFile(e, intro, NoLoadError(e));
  if (introFile) m.introFile = *introFile;
  std::optional<SoundFile> loopFile = FindSoundFile(e, loop, NoLoadError(e));
  if (loopFile) m.loopFile = *loopFile;
  // A part that cannot be loaded stays silent; the hand-over still happens.
  if (introFile) LoadChannel(e, kLoopIntroChannel, m.introFile.path);
  if (loopFile) LoadChannel(e, kLoopMusicChannel, m.loopFile.path);
  const int32_t attenuation = s.musicAttenuation.load();
  SetChannelVolume(e, kLoopIntroChannel, attenuation);
  SetChannelVolume(e, kLoopMusicChannel, attenuation);
  PlayChannel(e, kLoopIntroChannel, false);
  s.loopMusicState.store(kLoopMusicIntro);
}

// ---- Everything ----

void RunMusicTick(Engine& e) {
  MusicState& m = e.music;
  // A fade-in of a repetition pumps messages, which run the tick again.
  if (m.inTick) return;
  m.inTick = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{m.inTick};
  if (m.midiLoop && m.midi && !IsMidiPlaying(e)) {
    if (e.platform.audio->PlayMusic(*m.midi, 1)) m.midiStart = e.clock().NowMs();
  }
  // Music that ends while it fades out is not started again.
  if (m.playerLoop && m.playerActive && !m.playerNative && !e.sound.fadeInProgress.load() && !IsPlayerPlaying(e)) {
    StartPlayer(e);
  }
}

void SyncMusicTick(Engine& e) {
  MusicState& m = e.music;
  const bool needed = (m.midiLoop && m.midi) || (m.playerLoop && m.playerActive && !m.playerNative);
  if (needed == m.holdingTick) return;
  m.holdingTick = needed;
  e.pump.tickUsers += needed ? 1 : -1;
}

}  // namespace tavrel
