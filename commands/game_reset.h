#pragma once
// The game reset: everything a game changes back to its start state, the
// ScriptPos at *start.
namespace tavrel {

struct Engine;

void ResetGame(Engine& e);

}  // namespace tavrel
