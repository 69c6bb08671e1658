#pragma once
// ShowError: the one error routine. It composes the message with the script
// location and an excerpt and unwinds to the top of the engine, which shows
// it, shuts the engine down and ends the run with exit code 1.
#include <string>
#include <string_view>

namespace tavrel {

struct Engine;

// Thrown by ShowError; caught at the top of the engine.
struct FatalError {
  std::string caption;  // Shift-JIS
  std::string text;     // Shift-JIS: message, location line, excerpt
};

// Thrown to end the run at once: `end`, a confirmed quit, a timeout.
struct EngineExit {
  int code;
};

// Caption and message in Shift-JIS. Never returns.
[[noreturn]] void ShowError(Engine& e, std::string_view caption, std::string_view message);

// The same with a caption and a printf format written in UTF-8 in the source
// (converted to Shift-JIS before formatting), filled with Shift-JIS
// arguments.
[[noreturn]] void ShowErrorF(Engine& e, const char* captionUtf8, const char* formatUtf8, ...)
    __attribute__((format(printf, 3, 4)));

// The text ShowError shows for a message at the current ScriptPos.
std::string ComposeErrorText(Engine& e, std::string_view message);

}  // namespace tavrel
