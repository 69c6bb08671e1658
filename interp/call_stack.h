#pragma once
// The CallStack: 1,000 signed 32-bit entries shared by return frames (one
// positive entry, the return position) and loop frames (variable, limit,
// step, and the negated position of the loop body on top).
#include <cstdint>

#include "interp/interp_state.h"

namespace tavrel {

struct Engine;

// Pushes a return frame. A full stack is the fatal stack error of gosub.
void PushReturn(Engine& e, int32_t position);
// True when the top entry belongs to a loop frame.
inline bool TopIsLoopFrame(const CallStack& s) { return s.depth > 0 && s.entries[s.depth - 1] <= 0; }

}  // namespace tavrel
