// The author's commands of the error and debugging aids.
#include "app/engine.h"
#include "debug/show_error.h"
#include "interp/readers.h"
#include "platform/text_encoding.h"

namespace tavrel {

// errorsave: a fatal error first saves the game into slot 999.
void Cmd_errorsave(Engine& e) { e.debug.errorSave = true; }

// chkdbg %N: 1 when the debug marker file exists in the game folder.
void Cmd_chkdbg(Engine& e) {
  if (SkipBlanks(e) != '%') ShowErrorF(e, "構文エラー", "chkdbgの第一引数は数字変数です。");
  ++e.pos;
  int32_t n = ReadNumberTerm(e);
  SetNumVar(e, n, e.folders.game.FileExists("70283057") ? 1 : 0);
}

// testfunc: shows the CD drive setting (empty: the default drive).
void Cmd_testfunc(Engine& e) {
  StopMaintenanceTimer(e);
  MessageBoxSjis(e, "testfunc:", "", BoxButtons::kOk, BoxIcon::kNone);
  StartMaintenanceTimer(e);
}

}  // namespace tavrel
