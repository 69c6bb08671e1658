#pragma once
// The ScriptImage: the whole script of a game as one NUL-terminated Shift-JIS
// buffer with LF line ends, read once at start-up from the numbered script
// files or a container, and the mapping of positions back to file and line.
#include <cstdint>
#include <vector>

namespace tavrel {

struct Engine;

constexpr int kScriptFileCount = 100;

struct ScriptImage {
  std::vector<char> bytes;  // the image followed by its NUL
  int32_t length = 0;       // bytes before the NUL
  // Offset of the LF that follows file i; in container mode 0 for files
  // 0 … 98 and 0xFFFFFF for file 99.
  int32_t fileEnds[kScriptFileCount] = {};
  bool fromTextFiles = false;

  char* data() { return bytes.data(); }
  const char* data() const { return bytes.data(); }
};

struct ScriptLocationInfo {
  int32_t file;
  int32_t line;  // 1-based
};

// Builds the image from the game folder, applies the first-line options
// (screen mode, global border) and resizes the window for a new mode.
void LoadScriptImage(Engine& e);

// Forgets what the engine remembers about positions in the image (the
// command cache, the expression plans). Whoever replaces the image calls it.
void ScriptImageChanged(Engine& e);

// File number and line of a position.
ScriptLocationInfo ScriptLocation(const ScriptImage& image, int32_t pos);

}  // namespace tavrel
