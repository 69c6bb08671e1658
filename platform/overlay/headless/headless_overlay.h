#pragma once
#include <memory>

#include "platform/overlay/overlay.h"

namespace tavrel {

// No window to draw in: nothing is drawn, no event is taken, no strip is
// taken above the game screen.
std::unique_ptr<Overlay> MakeHeadlessOverlay();

}  // namespace tavrel
