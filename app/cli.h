#pragma once
// The command line: tavrel [OPTIONS] [GAME_DIR].
#include "core/engine.h"

namespace tavrel {

// Fills *options from the command line. Returns -1 when the engine is to
// run, or the exit code to end with (after --help, --version or an error,
// which is written to standard error).
int ParseCommandLine(int argc, char** argv, EngineOptions* options);

}  // namespace tavrel
