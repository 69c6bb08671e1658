#pragma once
// Hooks by which the engine calls script routines: before text lines
// (pretextgosub), at text waits (textgosub), on a right click (rgosub) and
// after a load (loadgosub). Set in the define block.
#include <string>

namespace tavrel {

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

}  // namespace tavrel
