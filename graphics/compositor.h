#pragma once
// The compositor: RefreshScene rebuilds a rectangle of the scene surface from
// the background, the sprites, the standing pictures, the filters, bars and
// numbers and the text window (pictures are drawn with graphics/draw_image.h).
#include <cstdint>

#include "core/dib_image.h"
#include "graphics/graphics_state.h"

namespace tavrel {

struct Engine;
struct DibImage;

// Recomposes the whole scene surface.
void RefreshScene(Engine& e);
// Recomposes the rectangle (inclusive) of the scene surface, reaching one
// pixel beyond its right and bottom edges, cut to the screen. Large areas
// are composed in bands on several threads, with the same result.
void RefreshScene(Engine& e, const ScreenRect& rect);

}  // namespace tavrel
