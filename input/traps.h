#pragma once
// Click and timer traps: labels that the statement loop jumps to when the
// player clicks or a time has come.
#include <cstdint>
#include <string>

namespace tavrel {

struct Engine;

// The trap check that the statement loop makes before each statement.
void PollTraps(Engine& e);

}  // namespace tavrel
