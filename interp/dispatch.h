#pragma once
// Dispatch: a command name read by the statement loop becomes an action, a
// user command of defsub first, then a built-in command, then a voice
// statement.
#include <array>
#include <cstdint>

#include "interp/readers.h"

namespace tavrel {

struct Engine;

// Reads the command name at the ScriptPos and dispatches it.
void DispatchStatement(Engine& e, bool definePhase);
// Dispatches a name already read; the ScriptPos stands at its arguments.
// namePos: where the name began, for the command cache (-1: not cached).
void Dispatch(Engine& e, const Token& name, bool definePhase, int32_t namePos = -1);

}  // namespace tavrel
