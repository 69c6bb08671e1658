/*
 * Stops the music paths and looping channels together, and takes a snapshot of the music from
 * which it can be started again. RestoreMusic and ResetMusic both go through StopAllSound with the
 * fade times held at zero. The snapshot keeps names, loop flags and the CD track, but no playing
 * position.
 */
#include "sound/all_sound.h"

#include <mutex>

#include "core/engine.h"
#include "sound/cd_audio.h"
#include "sound/channels.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/sound_state.h"

namespace tavrel {

void StopAllSound(Engine& e, bool all) {
  MusicState& m = e.music;
  StopLoopMusic(e);
  m.playerLoop = false;
  m.midiLoop = false;
  m.cd.loop = false;
  StopCd(e);
  StopMidi(e);
  if (all) {
    StopWave(e);
    for (int ch = 0; ch < kSoundChannels; ++ch) {
      bool looping;
      {
        // Held only for the look: StopChannel locks channelMutex itself. One-shot channels are
        // left to play out.
        std::lock_guard lock(e.sound.channelMutex);
        looping = e.sound.channels[static_cast<size_t>(ch)].loop && e.sound.channels[static_cast<size_t>(ch)].active;
      }
      if (looping) StopChannel(e, ch);
    }
  }
  StopPlayerMusic(e);
  SyncMusicTick(e);
}

MusicMemory RememberMusic(const Engine& e) {
  const MusicState& m = e.music;
  MusicMemory r;
  // The track as requested: track 12 on a disc of 10 is remembered as 12, though PlayCdTrack plays
  // 10.
  r.cdTrack = e.app.cdTrack;
  r.cdLoop = m.cd.loop;
  r.midiName = e.app.midiName;
  r.midiLoop = m.midiLoop;
  if (m.rememberPlayer && !m.voiceAsMusic) {
    r.playerName = e.app.musicName;
    r.playerLoop = m.playerLoop;
  }
  r.introName = m.introName;
  r.loopName = m.loopName;
  return r;
}

void RestoreMusic(Engine& e, const MusicMemory& r) {
  MusicState& m = e.music;
  const int32_t musicFade = m.fadeOutMs;
  const int32_t cdFade = m.cd.fadeOutMs;
  // With a positive time StopCd may block in FadeOutCd: 2000 ms means 99 steps of 20 ms, then 1000
  // ms to settle.
  m.fadeOutMs = m.cd.fadeOutMs = 0;
  StopAllSound(e, true);
  m.fadeOutMs = musicFade;
  m.cd.fadeOutMs = cdFade;
  if (r.cdTrack > 0) PlayCdTrack(e, r.cdTrack, r.cdLoop);
  if (!r.midiName.empty()) PlayMidi(e, r.midiName, r.midiLoop);
  if (!r.playerName.empty()) {
    PlayWithPlayer(e, r.playerName, r.playerLoop);
    m.rememberPlayer = true;
  }
  if (!r.introName.empty()) PlayLoopMusic(e, r.introName, r.loopName);
}

void ResetMusic(Engine& e, bool all) {
  MusicState& m = e.music;
  const int32_t musicFade = m.fadeOutMs;
  const int32_t cdFade = m.cd.fadeOutMs;
  m.fadeOutMs = m.cd.fadeOutMs = 0;
  StopAllSound(e, all);
  CloseCd(e);
  m.fadeOutMs = musicFade;
  m.cd.fadeOutMs = cdFade;
  // Until this is set again, RememberMusic leaves playerName empty.
  m.rememberPlayer = false;
}

}  // namespace tavrel
