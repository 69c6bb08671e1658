#pragma once
// One-word option switches of the define block, read by other subsystems.
namespace tavrel {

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

}  // namespace tavrel
