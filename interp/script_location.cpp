/*
 * Scans from the image start, counting line feeds since the last file end passed.
 */
#include "interp/script_location.h"

#include "interp/interp_state.h"

namespace tavrel {

ScriptLocationInfo ScriptLocation(const ScriptImage& img, int32_t pos) {
  int32_t f = 0, n = 0, b = 0;
  if (pos > img.length) pos = img.length;
  const char* s = img.data();
  for (int32_t p = 0; p < pos; ++p) {
    // One step per byte is enough for text files, as even an empty one adds its line feed.
    if (p > img.fileEnds[f] && f < kScriptFileCount - 1) {
      ++f;
      b = n;
    }
    if (s[p] == '\n') ++n;
  }
  return ScriptLocationInfo{f, n - b + 1};
}

}  // namespace tavrel
