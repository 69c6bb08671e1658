// Restart, reset and quit.
#include "commands/game_reset.h"
#include "core/engine.h"
#include "debug/show_error.h"

namespace tavrel {

// definereset: the engine starts again from the script files; the statement
// loop returns after this statement.
void Cmd_definereset(Engine& e) { e.flags.defineReset = true; }

// end: quits without asking.
void Cmd_end(Engine& e) {
  e.flags.quit = true;
  throw EngineExit{kExitNormal};
}

// reset: the game starts again at *start.
void Cmd_reset(Engine& e) { ResetGame(e); }

}  // namespace tavrel
