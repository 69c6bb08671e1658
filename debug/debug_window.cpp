#include <cstdio>

#include "app/engine.h"
#include "debug/debug_state.h"
#include "platform/text_encoding.h"

namespace tavrel {
namespace {

// Keeps the log within its buffer: whole lines are dropped from the front
// until it fits, so the newest trace lines stay visible.
void CutToFit(std::string& log) {
  const size_t max = kDebugLogSize - 1;
  while (log.size() > max) {
    size_t lf = log.find('\n');
    if (lf == std::string::npos || lf + 1 >= log.size()) {
      log.erase(0, log.size() - max);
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
