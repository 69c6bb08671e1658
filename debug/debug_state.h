#pragma once
// The author's debugging aids: the error-save switch and the debug window's
// trace log and step mode.
#include <string>

namespace tavrel {

constexpr size_t kDebugLogSize = 1000;  // bytes of the trace log, NUL included

struct DebugState {
  bool errorSave = false;   // ErrorSave
  bool windowOpen = false;  // the debug window is open: tracing is on
  bool stepMode = false;    // its "step" check box is checked
  std::string log;          // the text of its edit box (Shift-JIS)
};

}  // namespace tavrel
