#include "interp/dispatch.h"

#include "commands/game_reset.h"
#include "core/engine.h"
#include "core/name_table.h"
#include "debug/debug_window.h"
#include "debug/show_error.h"
#include "interp/call_stack.h"
#include "interp/command_table.h"
#include "interp/interp_state.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "sound/effects.h"

namespace tavrel {

void DispatchStatement(Engine& e, bool definePhase) {
  const int32_t start = e.pos;
  const CommandCache::Entry& cached = e.commandCache.entries[static_cast<uint32_t>(start) % CommandCache::kSize];
  if (cached.pos == start && !e.flags.sysMenuResetRequest && !e.debug.windowOpen &&
      (definePhase || cached.command->phase == Phase::kAnywhere)) {
    e.pos = cached.arguments;
    cached.command->handler(e);
    return;
  }
  Token name;
  ReadToken(e, name);
  Dispatch(e, name, definePhase, start);
}

void Dispatch(Engine& e, const Token& token, bool definePhase, int32_t namePos) {
  if (e.flags.sysMenuResetRequest) {
    ResetGame(e);
    return;
  }
  if (e.debug.windowOpen) DebugStep(e, token.text);
  std::string_view name = token.view();
  uint32_t hash = token.hash;
  if (name.starts_with('_')) {
    // A leading '_' calls the built-in command even when a user command of
    // the same name exists.
    name.remove_prefix(1);
    hash = NameHash(name);
  } else if (e.userCommands.names.size() > 0 && e.userCommands.names.Find(name, hash) >= 0) {
    if (e.stack.depth > kCallStackSize - 1) {
      ShowErrorF(e, "スタックエラー", "defsub文のせいでスタックが溢れました。");
    }
    PushReturn(e, e.pos);
    GotoLabel(e, name);
    return;
  }
  const CommandEntry* command = FindCommand(name, hash);
  if (command && (definePhase || command->phase == Phase::kAnywhere)) {
    if (namePos >= 0) {
      e.commandCache.entries[static_cast<uint32_t>(namePos) % CommandCache::kSize] =
          CommandCache::Entry{namePos, e.pos, command};
    }
    command->handler(e);
    return;
  }
  // Names that are no command but begin with v, dv or mv are voice
  // statements (v001 plays voice\001.wav); they read no arguments.
  if (PlayVoiceStatement(e, name)) return;
  std::string text(name);
  ShowErrorF(e, "構文エラー", "不正な命令\"%s\"です。", text.c_str());
}

}  // namespace tavrel
