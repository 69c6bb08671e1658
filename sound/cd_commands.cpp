// The CD commands: the fade-out time and the CD line volume.
#include "core/engine.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "sound/cd_audio.h"

namespace tavrel {

// Not checked: with zero or a negative time StopCd stops the line at once.
void Cmd_cdfadeout(Engine& e) { e.music.cd.fadeOutMs = ReadExpression(e); }

void Cmd_getcdvol(Engine& e) {
  const int32_t n = ReadVarTarget(e, '%', "構文エラー", "getcdvolの引数は数字変数です。");
  SetNumVar(e, n, GetCdVolume(e));
}

void Cmd_setcdvol(Engine& e) { SetCdVolume(e, ReadExpression(e)); }
// Kept as read and clamped only when applied, so 70000 sets 65535; -1 counts as nothing set aside.
void Cmd_setcdrestorevol(Engine& e) { e.music.cd.restoreVolume = ReadExpression(e); }
void Cmd_resetcdrestorevol(Engine& e) { e.music.cd.restoreVolume = -1; }

void Cmd_restorecdvol(Engine& e) {
  // The value stays set aside, so RestoreCdVolumeAtExit applies it again.
  if (e.music.cd.restoreVolume != -1) SetCdVolume(e, e.music.cd.restoreVolume);
}

}  // namespace tavrel
