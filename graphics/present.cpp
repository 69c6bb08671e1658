/*
 * Brings `shown`, the picture handed to the window, up to date with the screen surface and passes
 * on the rectangle that changed. Both screen entry points first match its size to the screen's; a
 * newly made `shown` is filled and sent whole, otherwise only differing pixels or the caller's
 * area are copied. Every path that presents ends in PresentShownArea. Rectangles include their
 * right and bottom edges until that last step turns them into position and size.
 */
#include "graphics/present.h"

#include <algorithm>
#include <cstring>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/graphics_state.h"
#include "platform/video/video.h"

namespace tavrel {
namespace {

// With inclusive edges, 0, 0, 0, 0 would be one pixel; -1 makes width and height 0.
constexpr ScreenRect kNothing{0, 0, -1, -1};

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  // Without these returns kNothing would drag the result to the corner: joined with {5, 7, 9, 7}
  // it would give {0, 0, 9, 7}.
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return ScreenRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
}

ScreenRect CutTo(const ScreenRect& r, const DibSection& picture) {
  return ScreenRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, picture.width - 1),
                    std::min(r.bottom, picture.height - 1)};
}

// `shown` at the screen's size; false when it had to be made (and so holds
// nothing the window shows).
bool ShownFitsScreen(GraphicsState& g) {
  if (g.shown.dib.width == g.screen.dib.width && g.shown.dib.height == g.screen.dib.height) return true;
  g.shown.CreateSurface(g.screen.dib.width, g.screen.dib.height);
  return false;
}

// Copies what differs between the screen surface and `shown` into `shown`,
// row by row, and returns the rectangle it spans.
ScreenRect CopyDifferences(DibSection& shown, const DibSection& screen) {
  ScreenRect changed = kNothing;
  const size_t rowBytes = static_cast<size_t>(screen.width) * 3;
  for (int32_t y = 0; y < screen.height; ++y) {
    const uint8_t* from = screen.Row(y);
    uint8_t* to = shown.Row(y);
    if (std::memcmp(from, to, rowBytes) == 0) continue;
    // The loops need no bound, as memcmp found a differing byte. Differing bytes 7 to 10 give
    // pixels 2 to 3, copied whole.
    size_t first = 0, last = rowBytes - 1;
    while (from[first] == to[first]) ++first;
    while (from[last] == to[last]) --last;
    const int32_t left = static_cast<int32_t>(first / 3), right = static_cast<int32_t>(last / 3);
    std::memcpy(to + static_cast<size_t>(left) * 3, from + static_cast<size_t>(left) * 3,
                static_cast<size_t>(right - left + 1) * 3);
    changed = Union(changed, ScreenRect{left, y, right, y});
  }
  return changed;
}

}  // namespace

void PresentScreen(Engine& e) {
  GraphicsState& g = *e.graphics;
  if (!g.screen.HasBitmap()) return;
  if (!ShownFitsScreen(g)) {
    g.shown.dib.bits = g.screen.dib.bits;
    return PresentShown(e);
  }
  PresentShownArea(e, CopyDifferences(g.shown.dib, g.screen.dib));
}

void PresentScreenArea(Engine& e, const ScreenRect& area) {
  GraphicsState& g = *e.graphics;
  if (!g.screen.HasBitmap()) return;
  if (!ShownFitsScreen(g)) {
    g.shown.dib.bits = g.screen.dib.bits;
    return PresentShown(e);
  }
  const ScreenRect a = CutTo(area, g.screen.dib);
  if (!a.Empty()) g.shown.BltFrom(a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1, g.screen, a.left, a.top);
  PresentShownArea(e, a);
}

void PresentShown(Engine& e) {
  const DibSection& shown = e.graphics->shown.dib;
  PresentShownArea(e, ScreenRect{0, 0, shown.width - 1, shown.height - 1});
}

void PresentShownArea(Engine& e, const ScreenRect& area) {
  const DibSection& shown = e.graphics->shown.dib;
  if (!shown.exists) return;
  const ScreenRect a = CutTo(area, shown);
  PresentRect changed;
  // When nothing changed, PresentArea is still called, with `changed` as default-constructed.
  if (!a.Empty()) changed = PresentRect{a.left, a.top, a.right - a.left + 1, a.bottom - a.top + 1};
  e.video().PresentArea(shown.bits.data(), shown.width, shown.height, static_cast<int>(shown.Stride()), changed);
}

}  // namespace tavrel
