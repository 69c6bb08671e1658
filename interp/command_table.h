#pragma once
// The command table: every built-in command with its handler, whether it is
// accepted only in the define block, and its argument signature.
#include <cstdint>
#include <span>
#include <string_view>

namespace tavrel {

struct Engine;

using CommandHandler = void (*)(Engine&);

enum class Phase : uint8_t { kAnywhere, kDefineOnly };

struct CommandEntry {
  std::string_view name;
  CommandHandler handler;
  Phase phase;
  // The argument form, in the notation of interp/command_list.h; "" for a
  // command without arguments.
  std::string_view signature;
};

// All rows of the table.
std::span<const CommandEntry> CommandTable();
// The entry of a lowered name (with its name hash), or null.
const CommandEntry* FindCommand(std::string_view name, uint32_t hash);

}  // namespace tavrel
