/*
 * Puts the text window's geometry, font size, speed, colours and modes back to fixed start values
 * and supplies the default face name in Shift-JIS.
 */
#include "text/text_defaults.h"

#include "platform/text_encoding.h"
#include "text/text_state.h"

namespace tavrel {

void ResetTextWindowDefaults(TextState& t) {
  t.curCol = t.curRow = 0;
  t.textX = 21;
  t.textY = 16;
  t.columns = 23;
  t.rows = 16;
  t.fontWidth = t.fontHeight = 26;
  t.pitchX = 26;
  t.pitchY = 28;
  t.speed = 20;
  t.bold = t.shadow = true;
  t.windowColor = 0x999999;
  t.windowImageName.clear();
  t.windowLeft = t.windowTop = 0;
  t.textMode = 1;
  t.eraseMode = 1;
  t.eraseModeKeepOnSome = false;
  t.textColor = Rgb8{};
  t.indent = 0;
  t.textHidden = false;
  // The reset blacks out the screen: the window is not on it.
  t.windowWanted = t.windowShown = false;
}

const std::string& DefaultFontFaceName() {
  // Converted on the first call only; later calls return a reference to the same string.
  static const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  return face;
}

}  // namespace tavrel
