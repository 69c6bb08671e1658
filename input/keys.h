#pragma once
// Held keys as the window procedure recorded them.
namespace tavrel {

struct Engine;

// True while the key is held and the game window is in front.
bool KeyHeld(const Engine& e, int virtualKey);
// True while the skip key (Ctrl, or Ctrl and Alt under ctrlalt) is held and
// the game window is in front.
bool IsSkipKeyHeld(const Engine& e);

}  // namespace tavrel
