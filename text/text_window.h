#pragma once
// The text window: its background, the layers that remember the text
// printed, drawing one glyph, and showing, hiding and clearing the window.
#include <cstdint>
#include <string_view>

#include "text/text_state.h"

namespace tavrel {

struct Engine;
struct ScreenRect;

// Hides the window before a picture changes, when it is shown and the erase
// mode asks for it: the window's area is recomposed without it and the
// window effect runs over it. standingPicture: the change is one of ld, cl,
// tal, which EraseModeKeepOnSome exempts.
void HideTextWindowForPictureChange(Engine& e, bool standingPicture = false);
// Hides the window when it is shown and EraseMode is not 0.
void HideTextWindow(Engine& e);
// Shows the window: TextWindowWanted, the window rectangle (widened by 2 px
// for the shadow) recomposed and brought in with the window effect.
void ShowTextWindow(Engine& e);
// Empties the window: cursor to 0, 0, the text layers cleared, FontFace =
// SetFontFace; a shown window is recomposed and shown at once.
void ClearTextWindow(Engine& e);

// The compositor's slot: draws the window's background and, unless the text
// is hidden or the lookback viewer is open, its text, over the rectangle
// (inclusive) of the scene surface. Nothing while TextMode is 0.
void ComposeTextWindow(Engine& e, const ScreenRect& rect);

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

// Screen position of a text cell (column, row) in the window's current
// writing direction.
void TextCellPosition(const Engine& e, int32_t column, int32_t row, int32_t* x, int32_t* y);

}  // namespace tavrel
