#pragma once
// The player's controls drawn over the game screen: the menu bar, the
// settings dialogs, the input dialog and the debug window. The video driver
// offers each window-system event to the overlay before the engine sees
// it, and has the overlay draw after each game frame, before the frame is
// shown. Two implementations: the window's (Dear ImGui over SDL) and
// headless (nothing is drawn, no event is taken).
#include <cstdint>

namespace tavrel {

class Overlay {
 public:
  virtual ~Overlay() = default;

  // Offered one event of the window system as the video driver took it (an
  // SDL_Event for the SDL driver). True when the overlay used it: the
  // engine then never sees the event.
  virtual bool OfferEvent(const void* windowSystemEvent) = 0;
  // Draws the overlay over the game frame just drawn, before it is shown.
  virtual void Draw() = 0;
  // The height, in window points, of the strip the overlay takes above the
  // game screen (the attached menu bar); 0 when it takes none.
  virtual int32_t StripHeight() const = 0;
};

}  // namespace tavrel
