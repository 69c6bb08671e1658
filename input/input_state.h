#pragma once
// The player's input as the window procedure records it (click flags, the
// pointer, the wheel, the last character and which keys are held), the
// traps and the button table.
#include <cstdint>
#include <string>
#include <vector>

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

// Click and timer traps: labels that the statement loop jumps to when the
// player clicks or a time has come.
enum TrapStateValue : int32_t { kTrapArmed = 0, kTrapStopped = 1, kTrapStoppedAndFired = 2 };

struct TrapState {
  std::string clickLabel;   // TrapLabel; empty = no click trap
  bool rightClick = false;  // TrapRightClick
  bool whileSkipping = false;  // TrapWhileSkipping
  int32_t clickState = kTrapArmed;

  std::string timerLabel;   // TimerTrapLabel
  uint32_t timerDue = 0;    // TimerTrapDue
  int32_t timerState = kTrapArmed;

  int32_t kind = 0;         // TrapKind: 0 click trap, 1 timer trap
  uint32_t timerBase = 0;   // TimerBase
};

// Buttons: screen rectangles the player hovers and clicks.
constexpr size_t kMaxButtons = 256;

struct ButtonEntry {
  int32_t number = 0;
  int32_t left = 0, top = 0, width = 0, height = 0;
  int32_t right = 0, bottom = 0;  // inclusive
  // Image button: the hovered face's place in the button image. sourceX < 0:
  // option text button (text -1 - sourceX). sourceY -1 … -999: sprite button
  // of sprite -1 - sourceY; <= -1000: extended button of sprite -1000 - sourceY.
  int32_t sourceX = 0, sourceY = 0;
  std::string changes;  // extended buttons: the sprite changes when hovered

  bool IsSprite() const { return sourceX >= 0 && sourceY < 0 && sourceY > -1000; }
  bool IsExtended() const { return sourceX >= 0 && sourceY <= -1000; }
  bool IsImage() const { return sourceX >= 0 && sourceY >= 0; }
  bool IsOption() const { return sourceX < 0; }
  int32_t OptionNumber() const { return -1 - sourceX; }
  int SpriteNumber() const { return IsExtended() ? -1000 - sourceY : -1 - sourceY; }
};

struct ButtonState {
  std::vector<ButtonEntry> table;
  std::string imageTag;
  std::string defaultChanges;
  int32_t timeout = -1;  // ms; -1 = none
  bool timeoutWaitsForVoice = false;
  int32_t area = 0;
  int32_t maskNumber = -1;
  bool transparentHit = false;
  int32_t returnOnPress = 0;
  bool spaceClicks = false;
  int32_t lastTime = 0;
  bool isDown = false;
};

}  // namespace tavrel
