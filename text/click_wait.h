#pragma once
// Click waits: the animated click cursor, skip and auto modes, autoclick,
// the right click and the wheel during a wait.
#include <cstdint>

namespace tavrel {

struct Engine;

// Waits for a click with the cursor chosen by WaitState::cursorShown (0
// none) at WaitState::cursorX/Y. Returns when the player clicked, when skip
// or auto mode or autoclick ended it, or when it was broken off (a reset
// request, a load, a system-menu routine: WaitState::waitBroken).
void ClickWait(Engine& e);

// Loads the two click cursors from their tags (dummies when missing).
void LoadClickCursors(Engine& e);

}  // namespace tavrel
