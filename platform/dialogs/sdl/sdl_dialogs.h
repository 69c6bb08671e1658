#pragma once
#include <SDL.h>
#include <memory>

#include "platform/dialogs/dialogs.h"
#include "platform/video/video.h"

namespace tavrel {

// The call that shows a box and waits: SDL_ShowMessageBox, or a test's
// stand-in for it.
using ShowMessageBoxCall = int (*)(const SDL_MessageBoxData* data, int* buttonId);

// Message boxes through SDL. A box owned by the window is parented to the
// window of `video` (an SDL video driver); where the window system cannot
// show a box over that window, the box is shown on its own instead. Only
// when no box can be shown at all does the error stream say so, with the
// box's caption and text, and the box takes its default answer. A box
// closed without a button is answered as Escape answers it.
std::unique_ptr<Dialogs> MakeSdlDialogs(VideoDriver& video, ShowMessageBoxCall show = SDL_ShowMessageBox);

}  // namespace tavrel
