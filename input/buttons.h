#pragma once
// Buttons: screen rectangles the player hovers and clicks, their hovered
// faces, and the button wait that turns clicks, keys, the wheel and time
// limits into a result code.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct Engine;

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

enum class ButtonWaitMode { kPlain, kText, kSelect };

// Adds a button, refusing the 257th with a fatal error.
void AddButton(Engine& e, const ButtonEntry& b);

// Applies a sprite-change string (C n, P n[,c], M n,x,y, S ch,(file)),
// adding the changed areas to the dirty rectangle; the caller recomposes.
void ApplySpriteChanges(Engine& e, std::string_view changes);

// Waits for a button, key, wheel turn or the time limit; returns the result code.
int32_t ButtonWait(Engine& e, ButtonWaitMode mode);

// btndef's reset of everything but the image.
void ResetButtons(Engine& e);

}  // namespace tavrel
