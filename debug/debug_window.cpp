#include "debug/debug_window.h"

#include <algorithm>
#include <cstdio>

#include "core/engine.h"
#include "debug/debug_state.h"
#include "interp/script_location.h"
#include "platform/text_encoding.h"

namespace tavrel {
namespace {

// Keeps the log within its buffer: whole lines are dropped from the front
// until it fits, so the newest trace lines stay visible. A last line that is
// still too long keeps its end, cut between characters.
void CutToFit(std::string& log) {
  const size_t max = kDebugLogSize - 1;
  while (log.size() > max) {
    size_t lf = log.find('\n');
    if (lf == std::string::npos || lf + 1 >= log.size()) {
      size_t cut = log.size() - max, start = 0;
      while (start < cut) start += IsSjisLead(log[start]) ? 2 : 1;
      log.erase(0, std::min(start, log.size()));
      break;
    }
    log.erase(0, lf + 1);
  }
}

}  // namespace

void DebugStep(Engine& e, const char* commandName) {
  ScriptLocationInfo where = ScriptLocation(e.script, e.pos);
  char head[400];
  std::snprintf(head, sizeof head, Utf8ToSjis("%d.txt line:%d 命令:%s\r\n> ").c_str(), where.file,
                where.line, commandName);
  std::string log = head;
  const char* s = e.script.data();
  int32_t start = e.pos;
  while (start > 0 && s[start - 1] != '\n') --start;
  int32_t end = e.pos;
  while (s[end] != '\n' && s[end] != 0) ++end;
  log.append(s + start, static_cast<size_t>(end - start));
  CutToFit(log);
  e.debug.log = std::move(log);
}

void DebugTrace(Engine& e, const std::string& text) {
  std::string& log = e.debug.log;
  log += "\r\n";
  log += text;
  CutToFit(log);
}

}  // namespace tavrel
