#pragma once
// The compositor: RefreshScene rebuilds a rectangle of the scene surface from
// the background, the sprites, the standing pictures, the filters, bars and
// numbers and the text window; DrawImage and DrawImageRotated put one picture
// onto another with its transparency, cell and alpha.
#include <cstdint>

#include "graphics/scene.h"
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

// Draws the source's current cell with its top-left at (x, y) into the
// destination, only inside `clip` (inclusive; null = the whole destination),
// which is first limited to the screen (screenWidth × screenHeight). A cell
// beyond the last is taken as the last (and stays so in the source).
void DrawImage(DibImage& source, DibImage& destination, const ScreenRect* clip, int32_t x, int32_t y,
               int32_t screenWidth, int32_t screenHeight);

// Draws the source's current cell scaled (percent) and rotated (degrees)
// about its centre, the centre landing at (cx, cy).
void DrawImageRotated(DibImage& source, DibImage& destination, int32_t cx, int32_t cy, int32_t xScalePercent,
                      int32_t yScalePercent, int32_t angleDegrees);

}  // namespace tavrel
