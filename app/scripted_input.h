#pragma once
// Scripted player input (--input): one event a line, `TIME ACTION ARGS`.
// Each event becomes the messages a player's action in the window would
// give, so that it takes exactly the path that window events take.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wait/waiter_state.h"

namespace tavrel {

// Parses the content of an input file into events in delivery order (by
// time; events of one time in file order). Relative screenshot paths are
// taken relative to baseDir. False with *error naming the line on a bad
// line.
bool ParseScriptedInput(std::string_view text, const std::string& baseDir,
                        std::vector<ScriptedEvent>* out, std::string* error);

}  // namespace tavrel
