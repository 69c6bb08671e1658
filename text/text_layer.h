#pragma once
// Drawing text: the text window's background and the layers that remember
// the text printed (TextLayer and TextCoverage), glyphs with their shadows,
// and where a text cell stands on the screen. The compositor draws the
// window through ComposeTextWindow.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/box.h"
#include "text/text_state.h"

namespace tavrel {

struct Engine;
struct ScreenRect;
struct DibImage;
struct DibSection;

// True when TextLayer and TextCoverage exist at the screen's size.
bool TextLayersReady(const Engine& e);
// Empties both text layers, making them at the screen's size first.
void ClearTextLayers(Engine& e);

// The compositor's slot: draws the window's background and, unless the text
// is hidden or the lookback viewer is open, its text, over the rectangle
// (inclusive) of the scene surface. Nothing while TextMode is 0.
void ComposeTextWindow(Engine& e, const ScreenRect& rect);
// The same onto another screen-sized picture (drawtext: the screen surface).
void ComposeTextWindowOnto(Engine& e, const ScreenRect& rect, DibImage& target);

// How one glyph is drawn.
struct GlyphStyle {
  std::string_view face;  // Shift-JIS face name
  int32_t width = 26, height = 26;  // the cell
  bool bold = true;
  bool shadow = true;
  bool vertical = false;
  Rgb8 color;
  bool ruby = false;  // ruby glyphs: weight 700, the quarter-darkening shadow
};
// The window's current font and TextColor.
GlyphStyle WindowGlyphStyle(const Engine& e);

// Draws one character (two bytes; single-byte characters come in pairs) with
// the cell's top-left at screen (x, y) onto the screen surface. record: the
// glyph also goes into TextLayer and TextCoverage (the lookback viewer draws
// without recording). showNow: the cell is copied to the window at once.
void RasterizeGlyph(Engine& e, const char pair[2], int32_t x, int32_t y, const GlyphStyle& style, bool record,
                    bool showNow);

// The shadow a glyph casts: none; darkening the pixel right of each glyph
// pixel by its coverage; darkening the pixels at the shade distance (a pass
// before the glyph); ruby's, the pixel right of each pixel above coverage
// 64 darkened to a quarter.
enum class GlyphShadow { kNone, kOnePixel, kDistance, kQuarter };
GlyphShadow ShadowFormOf(const Engine& e, const GlyphStyle& style);

// The coverage of a character in the style (width × height bytes, rows top
// first, valid until the next glyph is drawn); null when it cannot be drawn.
const uint8_t* GlyphCoverage(Engine& e, const char pair[2], const GlyphStyle& style);

// Where BlendGlyph may write: inclusive bounds inside the target.
struct GlyphTarget {
  int64_t left = 0, top = 0, right = -1, bottom = -1;
};
// The text layers a glyph is recorded in: TextLayer and TextCoverage, both
// `width` pixels wide.
struct TextLayers {
  DibSection* layer = nullptr;
  uint8_t* coverage = nullptr;
  size_t width = 0;
};
// Blends a glyph's coverage with its cell's top-left at (x, y) onto a
// 24-bit picture: each channel becomes min(255, darken(s, a) + colour · a),
// with the shadow form's darkening (dx, dy: the shade distance). With
// layers, every cell pixel's coverage and weighted colour are stored there.
void BlendGlyph(DibSection& target, const GlyphTarget& where, const uint8_t* coverage, int32_t width, int32_t height,
                int64_t x, int64_t y, Rgb8 color, GlyphShadow shadow, int32_t dx, int32_t dy, TextLayers* layers);

// Multiplies every pixel of the box (inclusive, inside the picture) by the
// colour 0xRRGGBB, channel by channel: the window's colour filter and the
// menu's darkening.
void FilterByColor(DibSection& target, const Box& box, uint32_t rgb);

// Screen position of a text cell (column, row) in the window's current
// writing direction, in wide arithmetic: text output and the lookback viewer
// check far-away cells against the window instead of overflowing.
void TextCellPixel(const TextState& t, int64_t column, int64_t row, int64_t* x, int64_t* y);
// The same in 32 bits, wrapping (where choices and inline buttons stand:
// positions wrap, so that scripts that rely on wrapping see the same cells).
void TextCellPosition(const Engine& e, int32_t column, int32_t row, int32_t* x, int32_t* y);

}  // namespace tavrel
