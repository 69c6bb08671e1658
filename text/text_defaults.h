#pragma once
// The text window's start values.
#include <string>

#include "text/text_state.h"

namespace tavrel {

// The text window's geometry and font back to their defaults (game reset).
void ResetTextWindowDefaults(TextState& t);

// The default face name, "ＭＳ ゴシック", in Shift-JIS.
const std::string& DefaultFontFaceName();

}  // namespace tavrel
