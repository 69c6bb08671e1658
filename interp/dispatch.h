#pragma once
// Dispatch: a command name read by the statement loop becomes an action, a
// user command of defsub first, then a built-in command, then a voice
// statement.
#include <array>
#include <cstdint>

#include "interp/name_table.h"
#include "interp/readers.h"

namespace tavrel {

struct Engine;

// Names given to defsub, lowered; the first definition of a name wins.
struct UserCommands {
  NameTable names;
};

struct CommandEntry;

// Where each recently run command name stood, which built-in command it named
// and where its arguments start: a statement that runs again (in a loop)
// skips reading and looking up its name. Direct-mapped by position. Emptied
// when the script or the user commands change.
struct CommandCache {
  static constexpr size_t kSize = 4096;
  struct Entry {
    int32_t pos = -1;  // the position of the name; -1 = empty
    int32_t arguments = 0;
    const CommandEntry* command = nullptr;
  };
  std::array<Entry, kSize> entries;
  void Clear() { entries.fill(Entry{}); }
};

// Reads the command name at the ScriptPos and dispatches it.
void DispatchStatement(Engine& e, bool definePhase);
// Dispatches a name already read; the ScriptPos stands at its arguments.
// namePos: where the name began, for the command cache (-1: not cached).
void Dispatch(Engine& e, const Token& name, bool definePhase, int32_t namePos = -1);

}  // namespace tavrel
