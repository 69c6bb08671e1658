// The commands of sound effects, voices and their volumes.
#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "sound/channels.h"
#include "sound/effects.h"
#include "sound/sound_press.h"
#include "sound/sound_state.h"

namespace tavrel {
namespace {

bool ValidChannel(int32_t channel) { return channel >= 0 && channel < kSoundChannels; }

// channel, "file"
void ReadChannelAndName(Engine& e, int32_t* channel, StrBuf* name) {
  *channel = ReadExpression(e);
  ExpectComma(e);
  ReadString(e, *name);
}

// A script volume 0-100; anything else is an error.
int32_t ReadVolume(Engine& e) {
  const int32_t v = ReadExpression(e);
  if (v < 0 || v > 100) ShowErrorF(e, "エラー", "ボリュームは０～１００です。");
  return v;
}

void SetVoiceVolume(Engine& e) {
  const int32_t attenuation = 100 - ReadVolume(e);
  e.sound.voiceAttenuation.store(attenuation);
  SetChannelVolume(e, kVoiceChannel, attenuation);
}

void SetEffectVolume(Engine& e) {
  const int32_t attenuation = 100 - ReadVolume(e);
  e.sound.effectAttenuation.store(attenuation);
  for (int ch = 1; ch < kLoopIntroChannel; ++ch) SetChannelVolume(e, ch, attenuation);
}

void Wave(Engine& e, bool loop) {
  StrBuf name;
  ReadString(e, name);
  PlayWave(e, name.view(), loop);
}

void Dwave(Engine& e, bool loop) {
  int32_t channel;
  StrBuf name;
  ReadChannelAndName(e, &channel, &name);
  PlayEffect(e, channel, name.view(), loop);
}

void DwavePlay(Engine& e, bool loop) {
  const int32_t channel = ReadExpression(e);
  if (ValidChannel(channel)) PlayChannel(e, channel, loop);
}

}  // namespace

// wave "file" / waveloop "file": the wave device, once or looping; "" stops it.
void Cmd_wave(Engine& e) { Wave(e, false); }
void Cmd_waveloop(Engine& e) { Wave(e, true); }
void Cmd_wavestop(Engine& e) { StopWave(e); }

// dwave ch, "file" / dwaveloop ch, "file": load and play on a channel; ""
// stops the channel.
void Cmd_dwave(Engine& e) { Dwave(e, false); }
void Cmd_dwaveloop(Engine& e) { Dwave(e, true); }

// dwaveload ch, "file": load only; dwaveplay / dwaveplayloop ch start it.
void Cmd_dwaveload(Engine& e) {
  int32_t channel;
  StrBuf name;
  ReadChannelAndName(e, &channel, &name);
  LoadEffect(e, channel, name.view());
}
void Cmd_dwaveplay(Engine& e) { DwavePlay(e, false); }
void Cmd_dwaveplayloop(Engine& e) { DwavePlay(e, true); }

void Cmd_dwavestop(Engine& e) {
  const int32_t channel = ReadExpression(e);
  if (ValidChannel(channel)) StopChannel(e, channel);
}

// chvol ch, volume: the loaded sound's volume until the next play, which
// sets the voice or effect volume again; -1 stops the channel. The volume
// is not checked: one the device cannot take is ignored.
void Cmd_chvol(Engine& e) {
  const int32_t channel = ReadExpression(e);
  ExpectComma(e);
  const int32_t volume = ReadExpression(e);
  if (!ValidChannel(channel)) return;
  if (volume == -1) {
    StopChannel(e, channel);
  } else {
    SetChannelVolume(e, channel, 100 - volume);
  }
}

void Cmd_voicevol(Engine& e) { SetVoiceVolume(e); }
void Cmd_defvoicevol(Engine& e) { SetVoiceVolume(e); }
void Cmd_sevol(Engine& e) { SetEffectVolume(e); }
void Cmd_defsevol(Engine& e) { SetEffectVolume(e); }

void Cmd_getvoicevol(Engine& e) {
  const int32_t v = ReadVarTarget(e, '%', "構文エラー", "getvoicevolの第一引数は数字変数です。");
  SetNumVar(e, v, 100 - e.sound.voiceAttenuation.load());
}

void Cmd_getsevol(Engine& e) {
  const int32_t v = ReadVarTarget(e, '%', "構文エラー", "getsevolの第一引数は数字変数です。");
  SetNumVar(e, v, 100 - e.sound.effectAttenuation.load());
}

// dsound: opens the sound device now rather than at the first sound. A
// device that cannot open is no error: sounds then stay silent.
void Cmd_dsound(Engine& e) { InitSoundDevice(e); }

// soundpressplgin "library|extension"
void Cmd_soundpressplgin(Engine& e) {
  StrBuf registration;
  ReadString(e, registration);
  RegisterSoundPress(e, registration.view());
}

// lookbackvoice "file": the sound of a page turn in the lookback viewer.
void Cmd_lookbackvoice(Engine& e) {
  StrBuf name;
  ReadString(e, name);
  e.lookback.voice.assign(name.view());
}

// voltest: accepted and does nothing.
void Cmd_voltest(Engine&) {}

}  // namespace tavrel
