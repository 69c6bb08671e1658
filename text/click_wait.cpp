// Click waits. (Being written.)
#include "text/click_wait.h"

#include "app/engine.h"

namespace tavrel {

void ClickWait(Engine&) {}
void LoadClickCursors(Engine&) {}

}  // namespace tavrel
