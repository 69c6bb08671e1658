#pragma once
// Finding a sound or music file by the name a script gives: on disk in the
// game folder, else extracted from the archives and the unpackers as a
// temporary copy that is deleted once the sound no longer needs it.
#include <optional>
#include <string>
#include <string_view>

#include "sound/sound_state.h"

namespace tavrel {

struct Engine;

// Finds the named file (a Shift-JIS script name). When nothing holds it:
// with `silent` nullopt, otherwise the run ends with "ファイル%sを開けません。"
// (caption "ロードエラー").
std::optional<SoundFile> FindSoundFile(Engine& e, std::string_view name, bool silent);

// Deletes a temporary copy; a file on disk is left alone. The record is
// emptied either way, so that releasing twice does nothing.
void ReleaseSoundFile(SoundFile& file);

// The text after the last '.' of a name, lower-cased; empty without a dot.
std::string SoundExtension(std::string_view name);

}  // namespace tavrel
