// Commands of the read flags, the logs and the global variables.
#include "core/engine.h"
#include "interp/readers.h"

namespace tavrel {

// kidokumode n: read-text-only skipping on (n != 0) or off.
void Cmd_kidokumode(Engine& e) { e.persist.kidokuMode = ReadExpression(e) != 0; }

// filelog: shown images are recorded and the file log kept in its file.
void Cmd_filelog(Engine& e) { e.persist.fileLogOn = true; }

// labellog: the label log is kept in its file.
void Cmd_labellog(Engine& e) { e.persist.labelLogOn = true; }

// globalon: the global variables are written to gloval.sav.
void Cmd_globalon(Engine& e) { e.persist.globalOn = true; }

}  // namespace tavrel
