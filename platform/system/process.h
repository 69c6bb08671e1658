#pragma once
// Starting other programs. Programs are always started from an argument
// vector with posix_spawn, never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Splits a command line into arguments: blanks separate them, double quotes
// group, and a backslash escapes a double quote, as command lines are
// conventionally parsed on the platform the scripts come from.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Starts the program (argv[0] is looked up on PATH when it has no slash) in
// the folder `workingFolder` (empty: the engine's own). Returns its process
// id, or -1 when it could not be started. Programs that were started earlier
// and have exited are reaped here, so none is left behind as a zombie.
int StartProgram(const std::vector<std::string>& argv, const std::string& workingFolder = "");
// True while the started process has not exited; reaps it once it has.
bool IsProgramRunning(int pid);
// Opens a document, folder or URL with the desktop's default handler.
void OpenWithDesktop(const std::string& target);

}  // namespace tavrel
