#include "graphics/animation.h"

#include <algorithm>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "platform/clock/clock.h"
#include "wait/waiter_state.h"

namespace tavrel {
namespace {

bool ShownSpriteAnimates(const SpriteState& s, const DibImage& image) {
  return s.visible && !s.tag.empty() && !s.IsLayer() && IsAnimating(image);
}

}  // namespace

bool IsAnimating(const DibImage& image) {
  if (!image.HasBitmap() || image.cells < 2) return false;
  if (image.animMode == kAnimNone || image.interval == kIntervalNever) return false;
  return !(image.animMode == kAnimOnce && image.cell >= image.cells - 1);
}

uint32_t CellChangeDue(const DibImage& image) {
  return image.lastTick + static_cast<uint32_t>(CellDelay(image)) + 1;
}

bool StepAnimation(DibImage& image, uint32_t now) {
  if (!IsAnimating(image) || ClockDiff(now, CellChangeDue(image)) < 0) return false;
  const int32_t old = image.cell;
  const int32_t step = image.cellStep < 0 ? -1 : 1;
  int64_t next = int64_t{old} + step;  // wide: a script may set any cell
  if (next < 0 || next >= image.cells) {
    switch (image.animMode) {
      case kAnimOnce:
        next = image.cells - 1;
        break;
      case kAnimBackAndForth:
        image.cellStep = -step;
        next = int64_t{old} - step;
        break;
      default:
        next = 0;
        break;
    }
  }
  // A cell set beyond the range by a script comes back into it.
  image.cell = static_cast<int32_t>(std::clamp<int64_t>(next, 0, image.cells - 1));
  image.lastTick = now;
  return image.cell != old;
}

namespace {

// Entries of the animation list: sprites first, then the standing pictures.
constexpr int kFirstStandEntry = kSpriteCount;

// Whether the picture of a list entry animates now, and its picture.
DibImage* AnimatingPicture(Engine& e, int entry) {
  GraphicsState& g = *e.graphics;
  if (entry >= kFirstStandEntry) {
    const size_t k = static_cast<size_t>(entry - kFirstStandEntry);
    return !e.scene.stand[k].tag.empty() && IsAnimating(g.stand[k]) ? &g.stand[k] : nullptr;
  }
  const size_t n = static_cast<size_t>(entry);
  return ShownSpriteAnimates(e.scene.sprites[n], g.sprites[n]) ? &g.sprites[n] : nullptr;
}

void Watch(Engine& e, int entry) {
  AnimationList& list = e.scene.animating;
  if (list.listed[static_cast<size_t>(entry)] || !AnimatingPicture(e, entry)) return;
  list.listed[static_cast<size_t>(entry)] = true;
  list.entries.push_back(static_cast<int16_t>(entry));
}

// Visits the pictures on the list that animate, taking the others off.
template <typename Visit>
void ForEachAnimating(Engine& e, Visit visit) {
  AnimationList& list = e.scene.animating;
  for (size_t i = 0; i < list.entries.size();) {
    const int entry = list.entries[i];
    if (DibImage* image = AnimatingPicture(e, entry)) {
      visit(entry, *image);
      ++i;
      continue;
    }
    list.listed[static_cast<size_t>(entry)] = false;
    list.entries[i] = list.entries.back();
    list.entries.pop_back();
  }
}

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

std::optional<uint32_t> NextAnimationDue(Engine& e) {
  std::optional<uint32_t> earliest;
  ForEachAnimating(e, [&earliest](int, const DibImage& image) {
    const uint32_t due = CellChangeDue(image);
    if (!earliest || ClockDiff(due, *earliest) < 0) earliest = due;
  });
  return earliest;
}

void WatchSpriteAnimation(Engine& e, int n) { Watch(e, n); }
void WatchStandAnimation(Engine& e, int k) { Watch(e, kFirstStandEntry + k); }

void RegisterAnimationWaitHooks(Engine& e) {
  e.pump.idleHooks.push_back(WaitHook{"animation", &AdvanceAnimations, &AnimationDue});
}

int32_t CellDelay(const DibImage& image) {
  int32_t delay = image.interval;
  if (delay == kIntervalPerCell) {
    if (image.cellDelays.empty()) return 0;
    size_t last = image.cellDelays.size() - 1;
    delay = image.cellDelays[std::min(static_cast<size_t>(std::max(image.cell, 0)), last)];
  }
  return std::clamp(delay, 0, 0x3FFFFFFF);
}

}  // namespace tavrel
