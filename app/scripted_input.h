#pragma once
// Scripted player input (--input): one event a line, `TIME ACTION ARGS`.
// Each event becomes the messages a player's action in the window would
// give, so that it takes exactly the path that window events take.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

namespace tavrel {

struct ScriptedEvent {
  uint32_t time = 0;  // ms of engine time since the game phase started
  enum class Kind { kMessage, kScreenshot } kind = Kind::kMessage;
  Message message{MsgKind::kMouseMove};
  std::string file;  // kScreenshot: where to write the screen
};

// Parses the content of an input file into events in delivery order (by
// time; events of one time in file order). Relative screenshot paths are
// taken relative to baseDir. False with *error naming the line on a bad
// line.
bool ParseScriptedInput(std::string_view text, const std::string& baseDir,
                        std::vector<ScriptedEvent>* out, std::string* error);

}  // namespace tavrel
