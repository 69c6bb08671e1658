/*
 * Puts the window's font, pitch, row count, bold and shadow at their defaults and converts the
 * default face name once.
 */
#include "text/text_state.h"

#include "platform/text_encoding.h"

namespace tavrel {

void ResetTextWindowDefaults(TextState& t) {
  t.rows = 16;
  t.fontWidth = t.fontHeight = 26;
  t.pitchX = 26;
  t.pitchY = 28;
  t.bold = t.shadow = true;
}

const std::string& DefaultFontFaceName() {
  static const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  return face;
}

}  // namespace tavrel
