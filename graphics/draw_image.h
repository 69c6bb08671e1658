#pragma once
// The renderers: DrawImage and DrawImageRotated put one picture onto another
// with its transparency, cell and alpha.
#include <cstddef>
#include <cstdint>

#include "core/dib_image.h"
#include "graphics/graphics_state.h"

namespace tavrel {

// Sources the renderers draw: 24-bit, or 8-bit with its 256-entry palette.
inline bool IsDrawable24(const DibSection& d) { return d.exists && d.BitCount() == 24; }
inline bool IsDrawable8(const DibSection& d) { return d.exists && d.BitCount() == 8 && d.palette.size() >= 1024; }

// The blue, green, red bytes of palette entry i.
inline const uint8_t* PaletteEntry(const DibSection& d, uint8_t i) { return d.palette.data() + size_t{i} * 4; }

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
