#pragma once
// The music lines of this engine's platform.
#include "core/engine.h"
#include "platform/audio/music_lines.h"

namespace tavrel {

inline MusicLines& Lines(Engine& e) { return *e.platform.musicLines; }

}  // namespace tavrel
