#pragma once
// The main window and the window system's events. Two implementations: SDL
// (a real window) and headless (no window; nothing arrives from outside).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

namespace tavrel {

// A picture for the mouse pointer: `width` x `height` pixels in top-down
// rows, four bytes each (red, green, blue, alpha; alpha 0 = transparent),
// and the pixel (hotX, hotY) that points.
struct PointerPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t hotX = 0;
  int32_t hotY = 0;
  std::vector<uint8_t> rgba;
};

// A part of the game screen, in game pixels with rows counted from the top.
struct PresentRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
};

// The largest width and height of a pointer picture.
constexpr int32_t kMaxPointerSide = 256;

class VideoDriver {
 public:
  virtual ~VideoDriver() = default;

  // Creates the main window, not yet visible, whose client area is
  // width x height game pixels, at screen position (20, 50). False when the
  // window system refuses; *error then says why.
  virtual bool CreateMainWindow(int width, int height, std::string* error) = 0;
  // Gives the client area a new size in game pixels, keeping the position.
  virtual void SetClientSize(int width, int height) = 0;
  // Shows the window (raised, painted from the last screen) or hides it.
  virtual void SetVisible(bool visible) = 0;
  // The caption of the window's title bar.
  virtual void SetTitle(std::string_view utf8) = 0;
  // Minimises the window to the task bar.
  virtual void Minimize() = 0;
  // Shows the game screen: 24-bit pixels, bytes blue, green, red, rows
  // bottom-up, each row `stride` bytes. Presents follow the display: one
  // that comes sooner than a refresh period after the previous one waits
  // for the rest of the period (in real time only), so that an effect
  // drawing frame after frame draws about one per refresh.
  virtual void Present(const uint8_t* pixels, int width, int height, int stride) = 0;
  // The same when only `changed` differs from the picture the window got at
  // the previous present: a driver then converts and uploads that part
  // alone (all of it when it holds no picture yet). An empty part paints
  // the window again without uploading anything.
  virtual void PresentArea(const uint8_t* pixels, int width, int height, int stride, const PresentRect& changed) {
    (void)changed;
    Present(pixels, width, height, stride);
  }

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

  // From now on the pointer shows `picture` (copied; its size at most
  // kMaxPointerSide) while it lies strictly inside the game screen
  // (0 < x < width, 0 < y < height in game pixels), and the standard arrow
  // elsewhere; null: the standard arrow everywhere. A picture the window
  // system cannot show leaves the standard arrow.
  virtual void SetPointerPicture(const PointerPicture* picture) { (void)picture; }
  // Moves the pointer to the game pixel (x, y) of the window.
  virtual void MovePointer(int32_t x, int32_t y) { (void)x, (void)y; }
};

}  // namespace tavrel
