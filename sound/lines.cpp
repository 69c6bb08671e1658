#include "sound/lines.h"

#include <mutex>

#include "core/engine.h"
#include "platform/audio/music_lines.h"
#include "sound/sound_state.h"

namespace tavrel {

MusicLines& Lines(Engine& e) {
  MusicState& m = e.music;
  std::lock_guard lock(m.gainMutex);
  if (!m.lines) m.lines = e.platform.headless ? MakeHeadlessMusicLines(e.clock()) : MakeSdlMusicLines(e.clock());
  return *m.lines;
}

}  // namespace tavrel
