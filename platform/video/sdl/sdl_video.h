#pragma once
#include <memory>

#include "platform/clock/clock.h"
#include "platform/video/video.h"

namespace tavrel {

// A real window through SDL2: the game screen is uploaded to a streaming
// texture and drawn by SDL's software renderer, or by a GPU renderer with
// vsync where the window system gives the software renderer no framebuffer
// (Wayland) or SDL_RENDER_DRIVER names one; presents paced to the display's
// refresh. The window may be enlarged, and the game is then scaled with its
// aspect kept and black bars beside it, and pointer positions are mapped
// back to game pixels. In a Wayland session SDL's Wayland driver is
// preferred, and X11 is taken when no window can be made there. Null (with
// *error set) when SDL's video cannot start.
std::unique_ptr<VideoDriver> MakeSdlVideo(Clock& clock, std::string* error);

}  // namespace tavrel
