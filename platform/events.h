#pragma once
// Window messages: what the window system (or the scripted input of a test)
// tells the engine. One platform event becomes one message; the engine queues
// them and its window procedure handles them one at a time, exactly as the
// engine's waits expect a window message queue to behave.
#include <cstdint>
#include <string_view>

namespace tavrel {

enum class MsgKind : uint8_t {
  kMouseMove,
  kLButtonDown,
  kLButtonUp,
  kRButtonDown,
  kRButtonUp,
  kMouseWheel,  // code = signed wheel delta, 120 per notch, positive = away from the player
  kKeyDown,     // code = virtual key
  kKeyUp,
  kChar,        // code = the character typed (Return types 13)
  kClose,       // the window's close box; code 1 = already confirmed
  kCommand,     // code = menu command id, posted by the engine itself
  kFocus,       // code 1 = the window became the foreground window, 0 = lost it
  kPaint,       // the window needs repainting
};

struct Message {
  MsgKind kind;
  int32_t x = 0;  // pointer position in game-screen pixels, where it applies
  int32_t y = 0;
  int32_t code = 0;
};

// Virtual key codes, with the values of the keyboard interface the scripts
// were written against.
namespace vk {
constexpr int kLButton = 0x01, kBack = 0x08, kTab = 0x09, kReturn = 0x0D, kShift = 0x10, kControl = 0x11,
              kMenu = 0x12, kPause = 0x13, kEscape = 0x1B, kSpace = 0x20, kPrior = 0x21,
              kNext = 0x22, kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
              kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E, kF1 = 0x70, kF10 = 0x79, kF12 = 0x7B,
              kLShift = 0xA0, kRShift = 0xA1, kLControl = 0xA2, kRControl = 0xA3, kLMenu = 0xA4,
              kRMenu = 0xA5;
}  // namespace vk

// The virtual key of a key name as SDL names keys ("Return", "Left Ctrl",
// "F5", "a"); case does not matter. 0 when the name is unknown.
int VirtualKeyFromName(std::string_view name);

// The character a plain press of the key types (letters lower case, digits,
// Space, Return as 13), or 0 when it types none.
int CharacterOfKey(int virtualKey);

// The side-independent key of a sided modifier (Left Ctrl -> Ctrl); the key
// itself for every other key.
int GenericKeyOf(int virtualKey);

}  // namespace tavrel
