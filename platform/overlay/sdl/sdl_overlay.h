#pragma once
#include <memory>

#include "platform/overlay/overlay.h"

namespace tavrel {

// The overlay of the SDL window. Until the menu bar arrives it draws
// nothing, takes no event and takes no strip above the game screen; the
// menu bar and the dialogs will be drawn here with Dear ImGui.
std::unique_ptr<Overlay> MakeSdlOverlay();

}  // namespace tavrel
