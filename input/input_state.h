#pragma once
// The player's input as the window procedure records it: click flags, the
// pointer, the wheel, the last character and which keys are held.
#include <cstdint>

#include "platform/events.h"

namespace tavrel {

struct InputState {
  bool leftClick = false;   // LeftClickFlag
  bool rightClick = false;  // RightClickFlag
  int32_t clickX = 0, clickY = 0;  // ClickX, ClickY: where the last click happened
  int32_t mouseX = 0, mouseY = 0;  // the pointer, in game-screen pixels
  int32_t wheelDelta = 0;          // the last wheel turn
  int32_t lastChar = 0;            // the last character typed
  MsgKind lastMessage = MsgKind::kPaint;  // the last message the window procedure took
  bool focused = true;             // the game window is the foreground window
  bool keyDown[256] = {};          // held keys by virtual key, as the window procedure took them

  // Keys that button waits report as results, switched on by getcursor,
  // getenter, gettab, getfunction, getpage, getpageup, getinsert, getzxc
  // (usewheel and useescspc are option switches).
  struct KeyReports {
    bool cursor = false, enter = false, tab = false, function = false;
    bool page = false, pageUp = false, insert = false, zxc = false;
    // escoutcursor: Esc over a hovered button moves the pointer to escX, escY.
    bool escMovesPointer = false;
    int32_t escX = 0, escY = 0;
  } reports;
};

}  // namespace tavrel
