#pragma once
// Running a whole engine: start-up, the define phase, the game loop and
// shutdown. This is the top of the engine; nothing below app/ includes it.
#include "core/engine.h"

namespace tavrel {

// Runs a whole engine: start-up, the define phase, the game, shutdown.
// Returns the exit code.
int RunEngine(Engine& e);

}  // namespace tavrel
