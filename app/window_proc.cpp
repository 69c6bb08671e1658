#include "app/window_proc.h"

#include <algorithm>
#include <iterator>

#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/present.h"
#include "input/input_state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/events.h"
#include "platform/text_encoding.h"
#include "sound/effects.h"
#include "text/message_box.h"
#include "wait/message_pump.h"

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

// Held keys follow the key messages as the window procedure takes them. A
// press and its release that arrive together (scripted input delivers a
// `key` at one instant) are then still seen held in between by a wait that
// pumps one message at a time, as a real key press lasts a while.
void RecordKey(Engine& e, int virtualKey, bool down) {
  InputState& in = e.input;
  int key = virtualKey & 0xFF;
  in.keyDown[key] = down;
  int generic = GenericKeyOf(key);
  if (generic == key) return;
  // The side-independent key is held while either side is.
  bool either = false;
  for (int k : {vk::kLControl, vk::kRControl, vk::kLShift, vk::kRShift, vk::kLMenu, vk::kRMenu}) {
    if (GenericKeyOf(k) == generic) either = either || in.keyDown[k];
  }
  in.keyDown[generic] = either;
}

void RecordFocus(Engine& e, bool focused) {
  e.input.focused = focused;
  if (!focused) std::fill(std::begin(e.input.keyDown), std::end(e.input.keyDown), false);
}

void HandleCharacter(Engine& e, int c) {
  e.input.lastChar = c;
  e.wait.skipMode = false;
  if (c == 'n') PostMessage(e, Message{MsgKind::kCommand, 0, 0, kCmdSkipToChoice});
  if (c == ' ' || c == 13) e.input.leftClick = true;
}

}  // namespace

void WindowProc(Engine& e, const Message& m) {
  e.input.lastMessage = m.kind;
  // The left button counts as a held key (virtual key 1) while it is down.
  if (m.kind == MsgKind::kLButtonDown || m.kind == MsgKind::kLButtonUp) {
    e.input.keyDown[vk::kLButton] = m.kind == MsgKind::kLButtonDown;
  }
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
      StopWaveOnClick(e);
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
    case MsgKind::kKeyDown:
    case MsgKind::kKeyUp:
      RecordKey(e, m.code, m.kind == MsgKind::kKeyDown);
      break;
    case MsgKind::kFocus:
      RecordFocus(e, m.code != 0);
      break;
    case MsgKind::kMouseMove:
      break;
  }
}

}  // namespace tavrel
