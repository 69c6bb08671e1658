#pragma once
// The ScriptImage: the whole script of a game as one NUL-terminated Shift-JIS
// buffer with LF line ends, read once at start-up from the numbered script
// files or a container.
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavrel {

struct Engine;
class PathResolver;

// Builds the image from the game folder, applies the first-line options
// (screen mode, global border) and resizes the window for a new mode.
void LoadScriptImage(Engine& e);

// True when the folder holds a script source: a numbered script file
// (0.txt … 99.txt, 00.txt … 09.txt) or a container.
bool FolderHoldsScript(PathResolver& game);
// The names FolderHoldsScript looks for, as a player reads them.
std::string_view ScriptSourceNames();

// Forgets what the engine remembers about positions in the image (the
// command cache, the expression plans). Whoever replaces the image calls it.
void ScriptImageChanged(Engine& e);

}  // namespace tavrel
