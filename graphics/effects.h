#pragma once
// Transition effects: how a change of the scene reaches the screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/scene.h"
#include "resources/library_cache.h"

namespace tavrel {

struct Engine;

struct EffectSpec {
  int32_t type = 1;
  int32_t duration = 0;  // ms
  std::string mask;      // types 15 and 18: the mask tag; 99: "plug-in[/parameters]"
};

constexpr int kEffectTableSize = 256;
constexpr int32_t kEffectUndefined = -1;

struct EffectState {
  std::array<EffectSpec, kEffectTableSize> table;  // type -1 = undefined
  int32_t speed = 0;    // seteffectspeed: 0 normal, 1 halved, 2 instant
  bool cut = false;     // effectcut: instant while skipping
  int32_t pause = 30;   // effectblank: ms after every non-instant effect
  EffectSpec windowEffect;  // windoweffect: when the text window is shown or hidden
  LibraryCache plugIns;     // effect plug-ins (type 99)
  uint32_t quakeSeed = 0x2545F491;  // the shake's pseudo-random sequence
};

// The start state: every number undefined but 0 (no effect) and 1 (instant).
void ResetEffects(EffectState& s);

// An effect argument as scene commands read it: a number of the effect
// table (0 = no effect now), or a type, a duration and an optional mask.
struct EffectArgument {
  bool none = false;  // the number 0
  EffectSpec spec;
};
EffectArgument ReadEffectArgument(Engine& e);
// Recomposes the dirty rectangle and runs the effect over it (nothing for
// the number 0).
void RunEffectArgument(Engine& e, const EffectArgument& argument);

// Runs one effect over the rectangle (null = the whole screen).
void RunEffect(Engine& e, const EffectSpec& effect, const ScreenRect* rect);

// Frame pacing shared by the effects and the shakes: shows `shown`, lets the
// window handle what is pending, then sleeps until frameStart + frameTime
// (nothing when that has passed or the frame time is not positive).
void EndEffectFrame(Engine& e, uint32_t frameStart, int64_t frameTime);
// Sleeps ms on the engine clock, handling window messages meanwhile.
void SleepHandlingMessages(Engine& e, int64_t ms);

}  // namespace tavrel
