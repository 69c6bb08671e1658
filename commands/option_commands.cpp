// One-word option switches, and automode_time.
#include "core/engine.h"
#include "interp/readers.h"

namespace tavrel {

void Cmd_usewheel(Engine& e) { e.switches.useWheel = true; }
void Cmd_useescspc(Engine& e) { e.switches.useEscSpace = true; }
void Cmd_ctrlalt(Engine& e) { e.switches.ctrlAlt = true; }
void Cmd_nodv(Engine& e) { e.switches.noDv = true; }
void Cmd_mode_wave_demo(Engine& e) { e.switches.waveDemo = true; }
void Cmd_mode_kanade(Engine& e) { e.switches.kanade = true; }
void Cmd_mode_saya(Engine& e) { e.switches.saya = true; }
void Cmd_noteraseman(Engine& e) { e.switches.notEraseMan = true; }
void Cmd_windowback(Engine& e) { e.switches.windowBack = true; }
void Cmd_btnnowindowerase(Engine& e) { e.switches.btnNoWindowErase = true; }

// mode_ext: auto mode is offered, as automode does.
void Cmd_mode_ext(Engine& e) { e.wait.autoModeAvailable = true; }

// automode_time n: ms per auto-mode wait, or (negative) ms per character.
void Cmd_automode_time(Engine& e) { e.wait.autoModeTime = ReadExpression(e); }

}  // namespace tavrel
