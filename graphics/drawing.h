#pragma once
// Direct drawing: the full-screen colour filters, gauge bars and number
// displays the compositor draws, and the state of the drawing commands.
#include <array>
#include <cstdint>
#include <vector>

#include "core/dib_image.h"
#include "graphics/graphics_state.h"

namespace tavrel {

struct Engine;

// The area these take is the rectangle the compositor composes: left, top,
// right and bottom inclusive (RefreshScene's clip rectangle); it is cut to
// the scene surface here.

// Negative, monochrome, negative again over the area of the scene surface;
// the whole screen in one pass over its memory.
void ApplyColorFilters(Engine& e, const ScreenRect& area);
// The bars and number displays that meet the area, drawn on the scene
// surface inside it.
void DrawBarsAndNumbers(Engine& e, const ScreenRect& area);

// The screen area of a bar (its filled part or its width, whichever is
// wider) and of a number display's three characters, for the dirty
// rectangle: left, top, right, bottom.
ScreenRect BarArea(const Bar& bar);
ScreenRect NumberArea(const NumberDisplay& number);

// Copies the whole source picture (any depth) into the 24-bit destination
// with its top-left at (x, y), clipped.
void CopyPicture(DibImage& destination, int32_t x, int32_t y, const DibSection& source);

// The source picture scaled to w × h into `out` (24-bit) by area averaging:
// every output pixel is the mean of the source pixels it covers, each
// weighted by how much of it lies under the output pixel, rounded to the
// nearest value. At the source's own size an exact copy. False (and `out`
// empty) when there is no source or the size cannot be made.
bool ScaleAreaAveraged(const DibSection& source, int32_t w, int32_t h, DibImage& out);

}  // namespace tavrel
