#pragma once
// The text subsystem's data: the text window and text output (the cursor,
// the line and page modes, the textgosub hand-over, the font faces), the
// choices, the click waits with skip and auto modes, and the lookback pages.
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

class GlyphRaster;

// The option tables of the choice commands, their colours and voices.
constexpr int32_t kChoiceMax = 50;  // options of select, selgosub, selnum
constexpr int32_t kCselMax = 20;    // options of csel

// How the menu form of the choice wait (the system menu, the slot menu and
// the yes/no box) draws its options: the font, the pitch (font size plus
// spacing) and the colour that darkens the screen behind.
struct MenuLook {
  int32_t fontWidth = 26, fontHeight = 26;
  int32_t spacingX = 0, spacingY = 2;
  bool bold = false, shadow = false;
  int32_t filterColor = 0x999999;
  int32_t PitchX() const { return fontWidth + spacingX; }
  int32_t PitchY() const { return fontHeight + spacingY; }
};

struct ChoiceState {
  std::array<std::string, kChoiceMax> texts;   // ChoiceTexts
  std::array<std::string, kChoiceMax> labels;  // ChoiceLabels (shared with csel)
  std::array<std::string, kCselMax> cselTexts; // CselTexts
  int32_t cselCount = 0;                       // CselCount
  int32_t color = 0xaaaaaa;                    // ChoiceColor
  int32_t highlightColor = 0xffffff;           // ChoiceHighlightColor
  int32_t menuColor = 0xaaaaaa;                // MenuColor
  int32_t menuHighlightColor = 0xffffff;       // MenuHighlightColor
  int32_t menuDisabledColor = 0x555599;        // MenuDisabledColor
  std::array<std::string, 3> voices;           // shown, hover change, chosen
  std::array<std::string, 7> menuVoices;       // MenuVoices
  MenuLook menuLook;
  bool menuForm = false;  // MenuForm: the choice wait draws the system menu
};

// A colour as three channels 0 … 255.
struct Rgb8 {
  int32_t r = 255, g = 255, b = 255;
  bool operator==(const Rgb8&) const = default;
};

// One inline text button: `<n` … `>`.
struct TextButton {
  int32_t number = 0;
  int32_t left = 0, top = 0, right = 0;
};

struct TextState {
  int32_t curCol = 0;  // CurCol: the text cursor's column
  int32_t curRow = 0;  // CurRow: its row; both 0 means the window is empty

  // The TextWindow record, in setwindow's order (reset by the game reset).
  int32_t textX = 21;      // TextX: left x of the first character cell
  int32_t textY = 16;      // TextY: top y of the first line
  int32_t columns = 23;    // Columns: characters per line
  int32_t rows = 16;       // Rows: lines per page
  int32_t speed = 20;      // Speed: ms per character; 0 none; -1 the menu speed
  int32_t windowColor = 0x999999;  // WindowColor 0xRRGGBB; -1: the background is WindowImage
  std::string windowImageName;     // WindowImageName (the picture is GraphicsState::window)

  Rgb8 textColor;                     // TextColor: the colour of the next glyphs
  std::array<int32_t, 256> colorPalette{};  // ColorPalette of `&n`, 0xRRGGBB
  bool textHidden = false;      // TextHidden: background composed, text not (texthide)
  bool vertical = false;        // Vertical: vertical writing in force
  bool verticalRequest = false; // VerticalRequest (tateyoko)
  int32_t indent = 0;           // Indent: full-width cells after an automatic wrap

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
  // The lookback viewer is open: the window is composed without its text.
  bool lookbackViewing = false;

  // Off-screen layers of the text already printed, each screen-sized:
  // TextLayer (the colour weighted by coverage, in GraphicsState::textLayer)
  // and TextCoverage, one byte per screen pixel, rows top first.
  std::vector<uint8_t> coverage;

  // Text output.
  std::string clickStr;          // ClickStr: characters followed by an automatic wait
  std::array<int32_t, 3> menuSpeeds{40, 10, 0};  // MenuSpeeds: slow, normal, fast
  int32_t menuSpeedIndex = 1;    // MenuSpeedIndex
  bool speedDialogMode = false;  // SpeedDialogMode
  int32_t speedMin = 0, speedMax = 0;  // settextspeed: the speed slider's range
  bool pageAtOnce = false;       // PageAtOnce ("一ページごと"): click waits passed over
  bool rubyOn = false;           // RubyOn
  int32_t rubyWidth = -1, rubyHeight = -1;  // RubyWidth, RubyHeight; -1 half the font size
  std::string rubyFace;          // RubyFace; empty = FontFace
  std::vector<TextButton> textButtons;  // TextButtons, at most 256
  Rgb8 linkColor{255, 255, 64};  // LinkColor
  int32_t charCount = 0;         // CharCount: half the bytes of the last text line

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
  // Work pictures of the ruby glyphs (drawn uncached at their own weight).
  std::vector<uint8_t> rubyWork, rubyCoverage;

  ChoiceState choice;  // the choice commands' tables (text/choice.h)
};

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
  int32_t rightClickEnable = 1;  // rmode: 0 = right clicks in waits do nothing
  // A game was loaded from a wait's system menu: the wait ends without its
  // voice; `click` and its kin clear it afterwards.
  bool loadInterrupt = false;

  // The two click cursors: 0 after `@`, 1 after `\` (pictures in
  // GraphicsState::cursors).
  struct Cursor {
    std::string tag;        // image tag, at most 255 bytes
    int32_t x = 0, y = 0;   // offset, or the screen position when not relative
    bool relative = true;   // the offset is added to the pen position
  };
  std::array<Cursor, 2> cursors;
  int32_t cursorShown = 0;           // CursorShown: 0 none, 1 cursor 0, 2 cursor 1
  int32_t cursorX = 0, cursorY = 0;  // CursorPos
  std::string clickVoice, pageVoice; // ClickVoice, PageVoice
};

// The lookback pages and their viewer's settings.
struct LookbackState {
  static constexpr size_t kPageCapacity = 4999;  // bytes of the current page
  std::string page;            // PageBuffer
  bool pageCommitted = false;  // PageCommitted
  std::deque<std::string> history;  // History, oldest first
  int32_t maxPages = 16;       // MaxPages (maxkaisoupage)
  bool recording = true;       // Recording (lookbackon / lookbackoff)

  Rgb8 color{255, 255, 0};     // LookbackColor
  std::string buttonTags[4];   // lookbackbutton: up hovered, up normal, down hovered, down normal
  int32_t upSprite = -1, downSprite = -1;  // lookbacksp; -1 = the button pictures
  std::string voice;           // the page-turn sound (lookbackvoice)
};

}  // namespace tavrel
