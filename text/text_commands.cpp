// Text output: line breaks, the cursor, printing a string, automatic waits,
// line and page modes, text speeds, ruby and the text-button colour.
#include <algorithm>

#include "commands/game_reset.h"
#include "core/engine.h"
#include "interp/readers.h"
#include "text/print_text.h"
#include "text/text_state.h"

namespace tavrel {

// br: a new line.
void Cmd_br(Engine& e) { LineBreak(e); }

// locate column, row: moves the text cursor, unchecked.
void Cmd_locate(Engine& e) {
  int32_t column = ReadExpression(e);
  ExpectComma(e);
  int32_t row = ReadExpression(e);
  e.text.curCol = column;
  e.text.curRow = row;
}

// puttext string: prints the string as script text.
void Cmd_puttext(Engine& e) {
  StrBuf text;
  ReadString(e, text);
  PrintTextLine(e, text.view());
  if (e.flags.sysMenuResetRequest) ResetGame(e);
}

// clickstr characters, margin: automatic waits after those characters; in
// the last `margin` rows of a page they turn the page.
void Cmd_clickstr(Engine& e) {
  StrBuf characters;
  ReadString(e, characters);
  ExpectComma(e);
  e.text.pageMargin = ReadExpression(e);
  e.text.clickStr.assign(characters.view());
}

// linepage: a page wait after every text line.
void Cmd_linepage(Engine& e) { e.text.linePage = true; }

// linepage2 margin: a click wait after every text line, a page wait in the
// last `margin` rows.
void Cmd_linepage2(Engine& e) {
  e.text.pageMargin = ReadExpression(e);
  e.text.linePage2 = true;
}

// textspeed ms: the time per character (0 none, -1 the menu's speed).
void Cmd_textspeed(Engine& e) { e.text.speed = ReadExpression(e); }

// defaultspeed slow, normal, fast: the menu's three speeds.
void Cmd_defaultspeed(Engine& e) {
  for (size_t k = 0; k < 3; ++k) {
    if (k > 0) ExpectComma(e);
    e.text.menuSpeeds[k] = ReadExpression(e);
  }
}

// settextspeed min, max: the range of the text-speed dialog's slider.
void Cmd_settextspeed(Engine& e) {
  int32_t low = ReadExpression(e);
  ExpectComma(e);
  int32_t high = ReadExpression(e);
  e.text.speedMin = low;
  e.text.speedMax = high;
}

// textspeeddefault: back to the menu's speed, or to the dialog's speed once
// the speed dialog is in the menu.
void Cmd_textspeeddefault(Engine& e) {
  e.text.speed = e.text.speedDialogMode ? e.text.menuSpeeds[0] : -1;
}

// rubyon [width, height [, face]]: ruby above the text; without arguments
// half the font's size in the window's face.
void Cmd_rubyon(Engine& e) {
  TextState& t = e.text;
  t.rubyOn = true;
  t.rubyWidth = t.rubyHeight = -1;
  t.rubyFace.clear();
  char c = SkipBlanks(e);
  if (c == '\0' || c == '\n' || c == ':' || c == ';') return;
  t.rubyWidth = ReadExpression(e);
  ExpectComma(e);
  t.rubyHeight = ReadExpression(e);
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    StrBuf face;
    ReadString(e, face);
    t.rubyFace.assign(face.view());
  }
}

void Cmd_rubyoff(Engine& e) { e.text.rubyOn = false; }

// linkcolor r, g, b: the colour of text buttons.
void Cmd_linkcolor(Engine& e) {
  int32_t channel[3];
  for (int k = 0; k < 3; ++k) {
    if (k > 0) ExpectComma(e);
    channel[k] = std::clamp(ReadExpression(e), 0, 255);
  }
  e.text.linkColor = Rgb8{channel[0], channel[1], channel[2]};
}

}  // namespace tavrel
