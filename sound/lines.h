#pragma once
// The music lines of this engine's platform.
#include "platform/audio/music_lines.h"

namespace tavrel {

struct Engine;

MusicLines& Lines(Engine& e);

}  // namespace tavrel
