#pragma once
// Where a position of the script image stands in the script files: the
// file number and the line, for error messages and the debug window.
#include <cstdint>

#include "interp/interp_state.h"

namespace tavrel {

struct ScriptLocationInfo {
  int32_t file;
  int32_t line;  // 1-based
};

// File number and line of a position.
ScriptLocationInfo ScriptLocation(const ScriptImage& image, int32_t pos);

}  // namespace tavrel
