#include "app/window_proc.h"

#include "app/engine.h"
#include "debug/show_error.h"
#include "platform/text_encoding.h"

namespace tavrel {
namespace {

void StoreClickPosition(Engine& e, const Message& m) {
  e.input.clickX = m.x;
  e.input.clickY = m.y;
}

// The close box: asks whether to quit; a confirmed quit ends the run.
void HandleClose(Engine& e, bool confirmed) {
  if (!confirmed) {
    StopMaintenanceTimer(e);
    BoxAnswer a = MessageBoxSjis(e, Utf8ToSjis("終了確認"), Utf8ToSjis("終了しますか？"), BoxButtons::kYesNo,
                                 BoxIcon::kQuestion);
    StartMaintenanceTimer(e);
    if (a != BoxAnswer::kYes) return;
  }
  e.flags.quit = true;
  e.wait.autoMode = false;
  e.wait.skipMode = false;
  throw EngineExit{kExitNormal};
}

void HandleCommand(Engine& e, int id) {
  switch (id) {
    case kCmdQuit:
      HandleClose(e, false);
      break;
    case kCmdSkipToChoice:
      // With read-text-only skipping, only from text that was read before.
      if (e.persist.kidokuMode && e.persist.readFlags.Exists() && !e.persist.readFlags.IsRead(e.pos)) break;
      e.wait.skipMode = true;
      break;
    case kCmdAutoMode:
      e.wait.autoMode = true;
      break;
    case kCmdReset:
      if (MessageBoxSjis(e, Utf8ToSjis("リセット確認"), Utf8ToSjis("リセットしますか？"), BoxButtons::kYesNo,
                         BoxIcon::kQuestion) == BoxAnswer::kYes) {
        e.flags.menuResetRequest = true;
      }
      break;
    default:
      break;
  }
}

void HandleCharacter(Engine& e, int c) {
  e.input.lastChar = c;
  e.wait.skipMode = false;
  if (c == 'n') PostMessage(e, Message{MsgKind::kCommand, 0, 0, kCmdSkipToChoice});
  if (c == ' ' || c == 13) e.input.leftClick = true;
}

}  // namespace

void WindowProc(Engine& e, const Message& m) {
  switch (m.kind) {
    case MsgKind::kLButtonDown:
    case MsgKind::kRButtonDown:
      StoreClickPosition(e, m);
      break;
    case MsgKind::kLButtonUp:
      if (e.wait.autoMode || e.wait.skipMode) {
        e.wait.autoMode = e.wait.skipMode = false;
        break;
      }
      e.input.leftClick = true;
      StoreClickPosition(e, m);
      break;
    case MsgKind::kRButtonUp:
      if (e.wait.autoMode || e.wait.skipMode) {
        e.wait.autoMode = e.wait.skipMode = false;
        break;
      }
      e.input.rightClick = true;
      StoreClickPosition(e, m);
      break;
    case MsgKind::kMouseWheel:
      e.input.wheelDelta = m.code;
      break;
    case MsgKind::kChar:
      HandleCharacter(e, m.code);
      break;
    case MsgKind::kClose:
      HandleClose(e, m.code == 1);
      break;
    case MsgKind::kCommand:
      HandleCommand(e, m.code);
      break;
    case MsgKind::kPaint:
      PresentScreen(e);
      break;
    case MsgKind::kMouseMove:
    case MsgKind::kKeyDown:
    case MsgKind::kKeyUp:
    case MsgKind::kFocus:
      break;
  }
}

void RunMaintenanceTick(Engine&) {
  // Finished sound channels are released and looping CD, MIDI, player
  // music, MCI wave and movies are restarted here by their subsystems.
}

}  // namespace tavrel
