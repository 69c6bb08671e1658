/*
 * Reaches through the engine to its platform's music lines.
 */
#include "sound/lines.h"

#include "core/engine.h"
#include "platform/audio/music_lines.h"

namespace tavrel {

// `musicLines` must be set before any call, being dereferenced here.
MusicLines& Lines(Engine& e) { return *e.platform.musicLines; }

}  // namespace tavrel
