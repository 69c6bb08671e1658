/*
 * Expands the one command list twice, into Cmd_ handler declarations and into the rows of a
 * constant table, so a listed name without its handler function fails at link time.
 */
#include "interp/command_table.h"

#include "core/engine.h"
#include "core/name_table.h"
#include "interp/command_list.h"

namespace tavrel {

#define TAVREL_DECLARE_HANDLER(name, phase, signature) void Cmd_##name(Engine& e);
TAVREL_COMMANDS(TAVREL_DECLARE_HANDLER)
#undef TAVREL_DECLARE_HANDLER

namespace {

#define TAVREL_TABLE_ROW(name, phase, signature) CommandEntry{#name, &Cmd_##name, Phase::phase, signature},
constexpr CommandEntry kCommands[] = {TAVREL_COMMANDS(TAVREL_TABLE_ROW)};
#undef TAVREL_TABLE_ROW

// Filled on the first look-up and only read afterwards; the stored value is the row number in
// kCommands.
const NameTable& CommandIndex() {
  static const NameTable index = [] {
    NameTable t;
    for (size_t i = 0; i < std::size(kCommands); ++i) t.Insert(kCommands[i].name, static_cast<int32_t>(i));
    return t;
  }();
  return index;
}

}  // namespace

std::span<const CommandEntry> CommandTable() { return kCommands; }

const CommandEntry* FindCommand(std::string_view name, uint32_t hash) {
  int32_t i = CommandIndex().Find(name, hash);
  return i < 0 ? nullptr : &kCommands[i];
}

}  // namespace tavrel
