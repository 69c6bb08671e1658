#include "graphics/effects.h"
#include "app/engine.h"
namespace tavrel {
void ResetEffects(EffectState& s) {
  for (EffectSpec& entry : s.table) entry = EffectSpec{kEffectUndefined, 0, ""};
  s.table[0] = EffectSpec{0, 0, ""};
  s.table[1] = EffectSpec{1, 0, ""};
  s.speed = 0;
  s.cut = false;
  s.pause = 30;
  s.windowEffect = EffectSpec{};
}
EffectArgument ReadEffectArgument(Engine&) { return EffectArgument{true, {}}; }
void RunEffectArgument(Engine&, const EffectArgument&) {}
void RunEffect(Engine&, const EffectSpec&, const ScreenRect*) {}
}  // namespace tavrel
