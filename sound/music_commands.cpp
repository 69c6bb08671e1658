// The music commands: MIDI and CD through play, the media player through
// the bgm and mp3 families, two-part music, the music volume and the fade
// times.
#include <cstdlib>
#include <string>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "sound/cd_audio.h"
#include "sound/channels.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/music_volume.h"

namespace tavrel {
namespace {

std::string ReadName(Engine& e) {
  StrBuf s;
  ReadString(e, s);
  return std::string(s.view());
}

// play / playonce: "*N" is CD track N, anything else a MIDI file.
void Play(Engine& e, bool loop) {
  const std::string name = ReadName(e);
  if (!name.empty() && name[0] == '*') {
    PlayCdTrack(e, std::atoi(name.c_str() + 1), loop);
  } else {
    PlayMidi(e, name, loop);
  }
}

void Player(Engine& e, bool loop, bool remember) {
  const std::string name = ReadName(e);
  e.music.rememberPlayer = remember;
  PlayWithPlayer(e, name, loop);
}

void SetVolume(Engine& e) {
  const int32_t v = ReadExpression(e);
  if (v < 0 || v > 100) ShowErrorF(e, "エラー", "ボリュームは０～１００です。");
  SetMusicVolume(e, 100 - v);
  e.sound.baseMusicAttenuation.store(100 - v);
  // Ducking, if on, moves the music from here.
  WakeSoundService(e);
}

void GetVolume(Engine& e, const char* message) {
  const int32_t n = ReadVarTarget(e, '%', "構文エラー", message);
  SetNumVar(e, n, 100 - e.sound.musicAttenuation.load());
}

}  // namespace

void Cmd_play(Engine& e) { Play(e, true); }
void Cmd_playonce(Engine& e) { Play(e, false); }

void Cmd_playstop(Engine& e) {
  StopCd(e);
  StopMidi(e);
}

void Cmd_bgm(Engine& e) { Player(e, true, true); }
void Cmd_mp3loop(Engine& e) { Player(e, true, true); }
void Cmd_bgmsave(Engine& e) { Player(e, false, true); }
void Cmd_mp3save(Engine& e) { Player(e, false, true); }
void Cmd_bgmonce(Engine& e) { Player(e, false, false); }
void Cmd_mp3(Engine& e) { Player(e, false, false); }
void Cmd_bgmstop(Engine& e) { StopPlayerMusic(e); }
void Cmd_mp3stop(Engine& e) { StopPlayerMusic(e); }

// loopbgm intro, loop: the intro once, then the loop for ever.
void Cmd_loopbgm(Engine& e) {
  const std::string intro = ReadName(e);
  ExpectComma(e);
  const std::string loop = ReadName(e);
  e.music.rememberPlayer = true;
  PlayLoopMusic(e, intro, loop);
}

void Cmd_loopbgmstop(Engine& e) { StopLoopMusic(e); }

// stop: CD, MIDI, the wave and the player; two-part music goes on.
void Cmd_stop(Engine& e) {
  StopCd(e);
  StopMidi(e);
  StopWave(e);
  StopPlayerMusic(e);
}

void Cmd_bgmvol(Engine& e) { SetVolume(e); }
void Cmd_mp3vol(Engine& e) { SetVolume(e); }
void Cmd_defbgmvol(Engine& e) { SetVolume(e); }
void Cmd_defmp3vol(Engine& e) { SetVolume(e); }
void Cmd_getbgmvol(Engine& e) { GetVolume(e, "getbgmvolの引数は数字変数です。"); }
void Cmd_getmp3vol(Engine& e) { GetVolume(e, "getmp3volの引数は数字変数です。"); }

void Cmd_bgmfadeout(Engine& e) { e.music.fadeOutMs = ReadExpression(e); }
void Cmd_mp3fadeout(Engine& e) { e.music.fadeOutMs = ReadExpression(e); }
void Cmd_bgmfadein(Engine& e) { e.music.fadeInMs = ReadExpression(e); }
void Cmd_mp3fadein(Engine& e) { e.music.fadeInMs = ReadExpression(e); }

void Cmd_bgmdownmode(Engine& e) {
  e.sound.bgmDownMode.store(ReadExpression(e) != 0);
  // A voice may be speaking already: the service ducks under it at once.
  WakeSoundService(e);
}

// delbgmvol: the volume dialog shows no music slider.
void Cmd_delbgmvol(Engine& e) { e.music.noMusicSlider = true; }

}  // namespace tavrel
