#pragma once
// The debug window's trace log: the command about to run and the variable
// accesses, kept within the log's buffer.
#include <string>

namespace tavrel {

struct Engine;

// Replaces the log with the location and command line before a command.
void DebugStep(Engine& e, const char* commandName);
// Appends a line to the log (variable accesses).
void DebugTrace(Engine& e, const std::string& text);

}  // namespace tavrel
