#pragma once
// Transition effects: how a change of the scene reaches the screen.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/graphics_state.h"

namespace tavrel {

struct Engine;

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

// Frame pacing shared by the effects and the shakes: shows `shown` (all of
// it, or the area that changed), lets the window handle what is pending,
// then sleeps until frameStart + frameTime (nothing when that has passed or
// the frame time is not positive).
void EndEffectFrame(Engine& e, uint32_t frameStart, int64_t frameTime, const ScreenRect* changed = nullptr);
// Sleeps ms on the engine clock, handling window messages meanwhile.
void SleepHandlingMessages(Engine& e, int64_t ms);

}  // namespace tavrel
