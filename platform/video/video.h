#pragma once
// The main window and the window system's events. Two implementations: SDL
// (a real window) and headless (no window; nothing arrives from outside).
#include <cstdint>
#include <string_view>

#include "platform/events.h"

namespace tavrel {

class VideoDriver {
 public:
  virtual ~VideoDriver() = default;

  // Creates the main window, not yet visible, whose client area is
  // width x height game pixels, at screen position (20, 50). False when the
  // window system refuses; *error then says why.
  virtual bool CreateMainWindow(int width, int height, std::string* error) = 0;
  // Gives the client area a new size in game pixels, keeping the position.
  virtual void SetClientSize(int width, int height) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetTitle(std::string_view utf8) = 0;
  virtual void Minimize() = 0;
  // Shows the game screen: 24-bit pixels, bytes blue, green, red, rows
  // bottom-up, each row `stride` bytes.
  virtual void Present(const uint8_t* pixels, int width, int height, int stride) = 0;

  // Takes the next event of the window system as a message; false when none
  // is pending. Events that mean nothing to the engine are dropped here.
  virtual bool PollEvent(Message* out) = 0;
  // Blocks until the window system has an event or timeoutMs have passed on
  // the engine clock (with the virtual clock: advances it by timeoutMs).
  virtual void WaitForEvent(uint32_t timeoutMs) = 0;

  // True while the window is the foreground window (keys count only then).
  virtual bool HasFocus() = 0;
  // Bits per pixel of the desktop, 0 when unknown.
  virtual int DisplayBitsPerPixel() = 0;
  // The platform window object handed to plug-ins as the window handle.
  virtual void* NativeWindowHandle() = 0;
};

}  // namespace tavrel
