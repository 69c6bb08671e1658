#include "text/text_state.h"

#include "platform/text_encoding.h"

namespace tavrel {

const std::string& DefaultFontFaceName() {
  static const std::string face = Utf8ToSjis("ＭＳ ゴシック");
  return face;
}

}  // namespace tavrel
