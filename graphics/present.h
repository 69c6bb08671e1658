#pragma once
// Presenting: what the window shows comes from the screen surface, or from
// the frame an effect has drawn into `graphics->shown`.
namespace tavrel {

struct Engine;

// Shows the screen surface in the window.
void PresentScreen(Engine& e);
// Shows the picture in `graphics->shown` (which a caller has changed, as
// effects do frame by frame) in the window.
void PresentShown(Engine& e);

}  // namespace tavrel
