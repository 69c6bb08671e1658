/*
 * Stores a return position on the shared stack, checking for room before the write so entries
 * cannot overrun.
 */
#include "interp/call_stack.h"

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"

namespace tavrel {

void PushReturn(Engine& e, int32_t position) {
  CallStack& s = e.stack;
  if (s.depth >= kCallStackSize) ShowErrorF(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
  s.entries[s.depth++] = position;
}

}  // namespace tavrel
