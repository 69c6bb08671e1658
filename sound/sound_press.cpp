/*
 * Keeps plug-in registrations as plain text and splits them at each lookup. SoundPressFor turns an
 * extension into a library name, which ExpandWithSoundPress then resolves through the library
 * cache.
 */
#include "sound/sound_press.h"

#include <cstdint>

#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/text_encoding.h"
#include "sound/sound_state.h"

namespace tavrel {
namespace {

// The entry point: the plug-in writes a complete playable file to target.
// Its result tells nothing.
using ExpandFunc = int32_t (*)(const char* source, const char* target);

}  // namespace

void RegisterSoundPress(Engine& e, std::string_view registration) {
  std::vector<std::string>& list = e.soundEffects.press.registrations;
  if (static_cast<int>(list.size()) >= kMaxSoundPressPlugIns) {
    ShowErrorF(e, "エラー", "Sound press plug-in設定が多すぎます。");
  }
  list.push_back(LowerSjis(registration));
}

std::optional<std::string> SoundPressFor(const Engine& e, std::string_view extension) {
  // The earliest registration wins when two name the same extension. The last bar splits the
  // entry, so "a|b.dll|xyz" gives library "a|b.dll"; an entry without a bar is passed over.
  for (const std::string& r : e.soundEffects.press.registrations) {
    const size_t bar = r.rfind('|');
    if (bar == std::string::npos) continue;
    if (std::string_view(r).substr(bar + 1) == extension) return r.substr(0, bar);
  }
  return std::nullopt;
}

bool ExpandWithSoundPress(Engine& e, std::string_view library, const std::string& source,
                          const std::string& target) {
  auto expand = reinterpret_cast<ExpandFunc>(
      e.soundEffects.press.libraries.GetProc(e.folders.game, library, "expand"));
  if (!expand) return false;
  expand(source.c_str(), target.c_str());
  // True says only that expand was called, not that target now holds a sound.
  return true;
}

}  // namespace tavrel
