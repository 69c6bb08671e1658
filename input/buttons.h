#pragma once
// Buttons: screen rectangles the player hovers and clicks, their hovered
// faces, and the button wait that turns clicks, keys, the wheel and time
// limits into a result code.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/input_state.h"

namespace tavrel {

struct Engine;

enum class ButtonWaitMode { kPlain, kText, kSelect };

// Adds a button, refusing the 257th with a fatal error.
void AddButton(Engine& e, const ButtonEntry& b);

// Applies a sprite-change string (C n, P n[,c], M n,x,y, S ch,(file)),
// adding the changed areas to the dirty rectangle; the caller recomposes.
void ApplySpriteChanges(Engine& e, std::string_view changes);

// Waits for a button, key, wheel turn or the time limit; returns the result code.
int32_t ButtonWait(Engine& e, ButtonWaitMode mode);

// btndef's reset of everything but the image.
void ResetButtons(Engine& e);

}  // namespace tavrel
