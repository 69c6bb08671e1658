#pragma once
// The author's debugging aids: the error-save switch and the debug window's
// trace log and step mode.
#include <string>

namespace tavrel {

struct Engine;

constexpr size_t kDebugLogSize = 1000;  // bytes of the trace log, NUL included

struct DebugState {
  bool errorSave = false;   // ErrorSave
  // With errorsave on, ShowError saves the game into slot 999 through this
  // before it unwinds, so that the author can load the state that failed;
  // the save subsystem sets it (no saved games are kept while it is null).
  void (*saveOnFatalError)(Engine& e) = nullptr;
  bool windowOpen = false;  // the debug window is open: tracing is on
  bool stepMode = false;    // its "step" check box is checked
  std::string log;          // the text of its edit box (Shift-JIS)
};

}  // namespace tavrel
