#pragma once
// State of the text window and of text output that the script core reads and
// writes: the text cursor, the line and page modes, the textgosub hand-over
// and the font faces. Drawing comes with the text window itself.
#include <cstdint>
#include <memory>
#include <string>

namespace tavrel {

class GlyphRaster;

struct TextState {
  int32_t curCol = 0;  // CurCol: the text cursor's column
  int32_t curRow = 0;  // CurRow: its row; both 0 means the window is empty
  int32_t rows = 16;   // rows of the text window

  bool linePage = false;   // LinePage: a page wait after every text line
  bool linePage2 = false;  // LinePage2: a click or page wait after every line
  int32_t pageMargin = 0;  // PageMargin of linepage2 and clickstr

  bool zenkakko = false;  // 【…】 at a line start read as [[…]]

  bool inTextGosub = false;        // InTextGosub: a textgosub routine runs
  int32_t textGosubWaitKind = 0;   // TextGosubWaitKind: 0 click wait, 1 page wait
  bool textEndedAtLineEnd = false; // TextEndedAtLineEnd

  std::string defaultFontFace;  // DefaultFontFace (Shift-JIS)
  std::string setFontFace;      // SetFontFace
  std::string fontFace;         // FontFace

  // The window itself.
  bool windowWanted = false;  // TextWindowWanted: the compositor draws the window
  bool windowShown = false;   // TextWindowShown: the window is on the screen now
  int32_t textMode = 1;       // TextMode: 0 = never composed
  int32_t eraseMode = 1;      // EraseMode: picture commands hide the window first
  bool eraseModeKeepOnSome = false;  // EraseModeKeepOnSome: not for ld, cl, tal
  // WindowLeft … WindowBottom (inclusive); right and bottom start at the
  // screen size.
  int32_t windowLeft = 0, windowTop = 0, windowRight = 640, windowBottom = 480;
  // Hidden from the system menu: the low-sprite rule of mode_saya applies.
  bool hiddenBySystemMenu = false;

  // The text window's font (reset by the game reset).
  int32_t fontWidth = 26;   // FontWidth
  int32_t fontHeight = 26;  // FontHeight
  int32_t pitchX = 26;      // PitchX
  int32_t pitchY = 28;      // PitchY
  bool bold = true;         // Bold
  bool shadow = true;       // Shadow
  // ShadeDistance: the shadow's offset, once shadedistance gave one.
  bool shadeDistanceSet = false;
  int32_t shadeDx = 0, shadeDy = 0;

  // The sprite-text font of spfont; width -1: the text window's font.
  std::string spriteFontFace;
  int32_t spriteFontWidth = -1;
  int32_t spriteFontHeight = 0;
  int32_t spriteFontPitchX = 0;
  int32_t spriteFontPitchY = 0;
  bool spriteFontBold = false;
  bool spriteFontShadow = false;

  // The glyph rasteriser with its open fonts and cached glyphs (Glyphs()
  // makes it on first use).
  std::shared_ptr<GlyphRaster> glyphRaster;
};

// The text window's geometry and font back to their defaults (game reset).
void ResetTextWindowDefaults(TextState& t);

// The default face name, "ＭＳ ゴシック", in Shift-JIS.
const std::string& DefaultFontFaceName();

// State of the click waits and of skip and auto modes.
struct WaitState {
  bool skipMode = false;          // SkipMode
  bool autoMode = false;          // AutoMode
  bool autoModeAvailable = false; // AutoModeAvailable (automode, mode_ext)
  int32_t autoModeTime = 1000;    // AutoModeTime
  bool autoClick = false;         // AutoClick
  int32_t autoClickTime = 0;      // AutoClickTime
  // Set when a right-click routine broke into a click or page wait; the
  // routine's return prints the wait again.
  bool waitBroken = false;
  int32_t lastWaitKind = -1;  // LastWaitKind: 0 click wait, 1 page wait
  int32_t rmenuMode = 0;      // RMenuMode: 0 right click hides the text window
};

}  // namespace tavrel
