#pragma once
// The data of the control-flow and utility commands: the script's hooks, the
// option switches, the result register and the random generator.
#include <cstdint>
#include <string>

namespace tavrel {

// Hooks by which the engine calls script routines: before text lines
// (pretextgosub), at text waits (textgosub), on a right click (rgosub) and
// after a load (loadgosub). Set in the define block.
struct ScriptHooks {
  bool pretextOn = false;
  std::string pretextLabel;
  bool textGosubOn = false;  // TextGosubOn
  std::string textGosubLabel;
  bool rgosubOn = false;
  std::string rgosubLabel;
  bool loadGosubOn = false;
  std::string loadGosubLabel;
};

// One-word option switches of the define block, read by other subsystems.
struct OptionSwitches {
  bool useWheel = false;         // usewheel: wheel turns end button waits (WheelKeys)
  bool useEscSpace = false;      // useescspc: Esc and Space end button waits (EscSpaceKeys)
  bool ctrlAlt = false;          // ctrlalt: the skip key is Ctrl with Alt
  bool noDv = false;             // nodv: missing dwave voices are not reported
  bool waveDemo = false;         // mode_wave_demo: sounds play while skipping
  bool kanade = false;           // mode_kanade: no pointer move after a choice
  bool saya = false;             // mode_saya: the compositor's low-sprite rule
  bool notEraseMan = false;      // noteraseman
  bool windowBack = false;       // windowback
  bool btnNoWindowErase = false; // btnnowindowerase: button waits keep the text window
};

// The result register that dialogs and plug-ins write and getret reads.
struct ResultRegister {
  int32_t number = 0;      // ResultNumber
  char string[256] = {};   // ResultString, NUL-terminated
};

// The script's random generator: the C library generator of the platform the
// scripts were written for (a linear congruential generator whose draws are
// 0 … 32,767), seeded from the engine clock. With the virtual clock every run
// draws the same numbers.
class ScriptRandom {
 public:
  void Seed(uint32_t seed) { state_ = seed; }
  int32_t Draw() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int32_t>((state_ >> 16) & 0x7FFF);
  }

 private:
  uint32_t state_ = 1;
};

}  // namespace tavrel
