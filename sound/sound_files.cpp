/*
 * Resolves a script's sound name to a readable path and records who owns it. The temporary flag
 * set here later decides whether ReleaseSoundFile deletes the file, so the record must stay with
 * the sound.
 */
#include "sound/sound_files.h"

#include <unistd.h>

#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/files/file_io.h"
#include "resources/resource_lookup.h"
#include "sound/sound_state.h"

namespace tavrel {

std::optional<SoundFile> FindSoundFile(Engine& e, std::string_view name, bool silent) {
  // A directory of that name fails the regular-file test and falls through to the resources.
  if (std::optional<std::string> path = e.folders.game.Find(name); path && IsRegularFile(*path)) {
    return SoundFile{*path, false};
  }
  if (std::optional<std::string> copy = FetchResource(e, name)) return SoundFile{*copy, true};
  if (silent) return std::nullopt;
  const std::string shown(name);
  ShowErrorF(e, "ロードエラー", "ファイル%sを開けません。", shown.c_str());
}

void ReleaseSoundFile(SoundFile& file) {
  if (file.temporary && !file.path.empty()) unlink(file.path.c_str());
  file = SoundFile{};
}

std::string SoundExtension(std::string_view name) {
  // A name without a dot has no extension: it then matches no decoder.
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  // "Song.A.OGG" gives "ogg"; a name ending in a dot gives an empty text.
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

}  // namespace tavrel
