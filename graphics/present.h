#pragma once
// Presenting: what the window shows comes from the screen surface, or from
// the frame an effect has drawn into `graphics->shown`. Only what changed
// is copied into `shown` and sent to the window, which converts and uploads
// that part alone.
#include "graphics/graphics_state.h"

namespace tavrel {

struct Engine;

// Shows the screen surface in the window: the rows and columns where it
// differs from what the window shows are copied and sent.
void PresentScreen(Engine& e);
// Shows the area (inclusive, cut to the screen) of the screen surface, for
// a caller that changed the screen there and nowhere else since it was
// last shown (the cursor, a recomposed area).
void PresentScreenArea(Engine& e, const ScreenRect& area);
// Shows the picture in `graphics->shown` (which a caller has changed, as
// effects do frame by frame) in the window.
void PresentShown(Engine& e);
// The same when `shown` changed within the area (inclusive) alone.
void PresentShownArea(Engine& e, const ScreenRect& area);

}  // namespace tavrel
