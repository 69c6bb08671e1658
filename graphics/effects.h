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

// One crossfade frame over the bytes [begin, end) of a row: byte i becomes
// T[w][fresh[i]] + T[255 − w][old[i]] (T = the product table) with w = a
// when (i & 1) == parity and w = aOther otherwise. `row`, `fresh` and
// `old` point at the starts of rows of even length, so that the parity is
// that of the byte in the picture.
enum class CrossfadeKernel { kPortable, kSse2, kAvx2 };
bool CrossfadeKernelAvailable(CrossfadeKernel kernel);
void CrossfadeRowWith(CrossfadeKernel kernel, uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin,
                      size_t end, uint32_t a, uint32_t aOther, uint32_t parity);
// The same with the fastest kernel available.
void CrossfadeRow(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end, uint32_t a,
                  uint32_t aOther, uint32_t parity);
// Only the bytes with (i & 1) == parity, at level a; the others keep their
// value. Half the work of the above where the row already holds the
// other parity's level.
void CrossfadeParityRowWith(CrossfadeKernel kernel, uint8_t* row, const uint8_t* fresh, const uint8_t* old,
                            size_t begin, size_t end, uint32_t a, uint32_t parity);
void CrossfadeParityRow(uint8_t* row, const uint8_t* fresh, const uint8_t* old, size_t begin, size_t end, uint32_t a,
                        uint32_t parity);

}  // namespace tavrel
