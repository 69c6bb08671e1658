#include "graphics/animation.h"

#include <algorithm>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/animation_list.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "wait/waiter_state.h"

namespace tavrel {

namespace {

bool AnimationDue(Engine& e, uint32_t* due) {
  std::optional<uint32_t> next = NextAnimationDue(e);
  if (next) *due = *next;
  return next.has_value();
}

}  // namespace

void AdvanceAnimations(Engine& e) {
  const uint32_t now = e.clock().NowMs();
  bool changed = false;
  ForEachAnimating(e, [&](int entry, DibImage& image) {
    if (!StepAnimation(image, now)) return;
    if (entry >= kFirstStandEntry) {
      MarkStandDirty(e, entry - kFirstStandEntry);
    } else {
      MarkSpriteDirty(e, entry);
    }
    changed = true;
  });
  // The timers of visible layer sprites belong here too (a layer that
  // reports a change marks the whole screen); they run once layer plug-ins
  // exist, and NextAnimationDue will then count their intervals as well.
  if (!changed) return;
  ScreenRect area = e.scene.dirty;
  RefreshScene(e, area);
  RunEffect(e, EffectSpec{1, 0, ""}, &area);
}

void RegisterAnimationWaitHooks(Engine& e) {
  e.pump.idleHooks.push_back(WaitHook{"animation", &AdvanceAnimations, &AnimationDue});
}

}  // namespace tavrel
