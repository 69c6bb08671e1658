#pragma once
// The ScriptImage: the whole script of a game as one NUL-terminated Shift-JIS
// buffer with LF line ends, read once at start-up from the numbered script
// files or a container.
#include <cstdint>
#include <vector>

namespace tavrel {

struct Engine;

// Builds the image from the game folder, applies the first-line options
// (screen mode, global border) and resizes the window for a new mode.
void LoadScriptImage(Engine& e);

// Forgets what the engine remembers about positions in the image (the
// command cache, the expression plans). Whoever replaces the image calls it.
void ScriptImageChanged(Engine& e);

}  // namespace tavrel
