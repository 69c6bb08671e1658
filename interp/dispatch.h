#pragma once
// Dispatch: a command name read by the statement loop becomes an action, a
// user command of defsub first, then a built-in command, then a voice
// statement.
#include <cstdint>

#include "interp/name_table.h"
#include "interp/readers.h"

namespace tavrel {

struct Engine;

// Names given to defsub, lowered; the first definition of a name wins.
struct UserCommands {
  NameTable names;
};

void Dispatch(Engine& e, const Token& name, bool definePhase);

}  // namespace tavrel
