/*
 * Looks held keys up in the recorded table; without focus every key reads as up.
 */
#include "input/keys.h"

#include "core/engine.h"

namespace tavrel {

bool KeyHeld(const Engine& e, int virtualKey) { return e.input.focused && e.input.keyDown[virtualKey & 0xFF]; }

bool IsSkipKeyHeld(const Engine& e) {
  return KeyHeld(e, vk::kControl) && (!e.switches.ctrlAlt || KeyHeld(e, vk::kMenu));
}

}  // namespace tavrel
