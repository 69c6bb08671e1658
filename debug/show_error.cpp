#include "debug/show_error.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/engine.h"
#include "interp/interp_state.h"
#include "interp/script_location.h"
#include "platform/text_encoding.h"

namespace tavrel {
namespace {

// The excerpt is cut to this many bytes, keeping its end (the place of the
// error) and starting at a character boundary.
constexpr size_t kExcerptMax = 2000 - 1;

}  // namespace

std::string ComposeErrorText(Engine& e, std::string_view message) {
  const ScriptImage& img = e.script;
  int32_t pos = std::clamp<int32_t>(e.pos, 0, img.length);
  ScriptLocationInfo where = img.bytes.empty() ? ScriptLocationInfo{0, 1} : ScriptLocation(img, pos);
  // The last three LF bytes before the position.
  int32_t l1 = 0, l2 = 0, l3 = 0;
  if (!img.bytes.empty()) {
    const char* s = img.data();
    int found = 0;
    for (int32_t p = pos - 1; p >= 0 && found < 3; --p) {
      if (s[p] != '\n') continue;
      (found == 0 ? l1 : found == 1 ? l2 : l3) = p;
      ++found;
    }
  }
  std::string text(message);
  text += "\n\n";
  char location[64];
  std::string numbered = std::to_string(where.file) + ".txt";
  if (e.folders.game.FileExists(numbered)) {
    std::snprintf(location, sizeof location, "%d.txt line:%d\n", where.file, where.line);
  } else {
    std::snprintf(location, sizeof location, "0%d.txt line:%d\n", where.file, where.line);
  }
  text += location;
  // The excerpt: from L3 to the position, a mark after each LF: '>' after
  // the LF at L1, '|' after the others.
  std::string excerpt;
  if (!img.bytes.empty()) {
    const char* s = img.data();
    for (int32_t p = l3; p < pos; ++p) {
      excerpt += s[p];
      if (s[p] == '\n') excerpt += p == l1 ? '>' : '|';
    }
    if (excerpt.size() > kExcerptMax) {
      size_t start = 0, cut = excerpt.size() - kExcerptMax;
      while (start < cut) start += IsSjisLead(excerpt[start]) ? 2 : 1;
      excerpt.erase(0, start);
    }
  }
  text += excerpt;
  return text;
}

void ShowError(Engine& e, std::string_view caption, std::string_view message) {
  // Another copy may start while the message is on screen.
  e.instanceLock.Release();
  if (e.debug.errorSave && e.debug.saveOnFatalError) e.debug.saveOnFatalError(e);
  throw FatalError{std::string(caption), ComposeErrorText(e, message)};
}

void ShowErrorF(Engine& e, const char* captionUtf8, const char* formatUtf8, ...) {
  std::string format = Utf8ToSjis(formatUtf8);
  va_list args;
  va_start(args, formatUtf8);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format.c_str(), copy);
  va_end(copy);
  std::string message(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(message.data(), message.size() + 1, format.c_str(), args);
  va_end(args);
  ShowError(e, Utf8ToSjis(captionUtf8), message);
}

}  // namespace tavrel
