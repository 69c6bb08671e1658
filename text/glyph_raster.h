#pragma once
// The glyph rasteriser: text output into 8-bit pictures, and the coverage of
// one character cell, drawn white on black at three times its size and
// reduced with the 3 × 3 filter. The text window, text sprites and number
// displays all draw their glyphs through it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/font_library.h"

namespace tavrel {

struct Engine;

// A picture of one byte per pixel, rows top first.
struct GlyphCanvas {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

// A rectangle, right and bottom exclusive; empty when right <= left.
struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Coverage of a width × height cell from a work picture three times as large:
// output pixel (i, j) is (corners + 2 × edges + 4 × centre) / 16 over the
// work pixels (3i … 3i+2, 3j … 3j+2), 0 … 255.
void FilterCoverage(const uint8_t* work, int32_t workStride, int32_t width, int32_t height, uint8_t* out,
                    int32_t outStride);

// A character cell: the font size of the text window or of a text sprite.
struct GlyphCell {
  std::string_view face;  // Shift-JIS face name
  int32_t width = 0;      // cell width: one full-width character
  int32_t height = 0;     // cell height
  bool bold = false;
  bool vertical = false;  // top-to-bottom lines
};

// The font that draws a cell at three times its size: height 3 × H and
// width 3 × W / 2 (vertical: height 3 × W, width 3 × H / 2), weight 700 when
// bold.
FontRequest TripleSizeFont(const GlyphCell& cell);
// The font that draws a cell at its own size: height H, width W / 2.
FontRequest NormalSizeFont(const GlyphCell& cell);

class GlyphRaster {
 public:
  GlyphRaster();
  ~GlyphRaster();
  GlyphRaster(const GlyphRaster&) = delete;
  GlyphRaster& operator=(const GlyphRaster&) = delete;

  FontLibrary& fonts() { return fonts_; }

  // Text output: draws the Shift-JIS text (double-byte characters whole,
  // up to a zero byte) white onto the canvas with the pen at (x, y) — the
  // top-left of the cell, or for a vertical font the top-right — each pixel
  // keeping the larger of its value and the glyph's. Clipped to the canvas.
  // Returns the rectangle it changed.
  PixelRect DrawText(const FontRequest& font, std::string_view text, const GlyphCanvas& canvas, int32_t x, int32_t y,
                     bool antialiased = false);

  // The coverage of a character pair (one double-byte character, or up to
  // two single-byte ones) over the cell: drawn white on black at three
  // times the size into a 3W × 3H work picture at its top-left (vertical:
  // its top-right), a second time one work pixel to the right when bold,
  // then filtered. width × height bytes, rows top first, valid until the
  // next call. Null when the cell is empty or too large to draw (more than
  // 16 million work pixels); a cell without a font is all 0.
  const uint8_t* CellCoverage(const GlyphCell& cell, const char pair[2]);

 private:
  struct CachedCell {
    std::string face;
    int32_t width = 0, height = 0;
    bool bold = false, vertical = false;
    std::vector<int32_t> slot;  // pair code -> offset of its coverage in pool_, −1 when not drawn yet
  };
  CachedCell& CacheFor(const GlyphCell& cell);

  FontLibrary fonts_;
  std::vector<uint8_t> work_;  // the triple-size work picture
  std::vector<CachedCell> cells_;
  std::vector<uint8_t> pool_;  // cached coverages
};

// The engine's rasteriser, made on first use.
GlyphRaster& Glyphs(Engine& e);

}  // namespace tavrel
