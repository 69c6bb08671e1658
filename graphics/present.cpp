#include "graphics/present.h"

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/graphics_state.h"

namespace tavrel {

void PresentScreen(Engine& e) {
  GraphicsState& g = *e.graphics;
  if (!g.screen.HasBitmap()) return;
  if (g.shown.dib.width != g.screen.dib.width || g.shown.dib.height != g.screen.dib.height) {
    g.shown.CreateSurface(g.screen.dib.width, g.screen.dib.height);
  }
  g.shown.dib.bits = g.screen.dib.bits;
  PresentShown(e);
}

void PresentShown(Engine& e) {
  const DibSection& shown = e.graphics->shown.dib;
  if (!shown.exists) return;
  e.video().Present(shown.bits.data(), shown.width, shown.height, static_cast<int>(shown.Stride()));
}

}  // namespace tavrel
