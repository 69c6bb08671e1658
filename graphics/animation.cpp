#include "graphics/animation.h"

#include <algorithm>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "platform/clock/clock.h"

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

void AdvanceAnimations(Engine& e) {
  const uint32_t now = e.clock().NowMs();
  GraphicsState& g = *e.graphics;
  bool changed = false;
  for (int n = 0; n < kSpriteCount; ++n) {
    const SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
    DibImage& image = g.sprites[static_cast<size_t>(n)];
    if (ShownSpriteAnimates(s, image) && StepAnimation(image, now)) {
      MarkSpriteDirty(e, n);
      changed = true;
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (!e.scene.stand[static_cast<size_t>(k)].tag.empty() && StepAnimation(g.stand[static_cast<size_t>(k)], now)) {
      MarkStandDirty(e, k);
      changed = true;
    }
  }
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
  auto consider = [&earliest](const DibImage& image) {
    uint32_t due = CellChangeDue(image);
    if (!earliest || ClockDiff(due, *earliest) < 0) earliest = due;
  };
  const GraphicsState& g = *e.graphics;
  for (size_t n = 0; n < kSpriteCount; ++n) {
    if (ShownSpriteAnimates(e.scene.sprites[n], g.sprites[n])) consider(g.sprites[n]);
  }
  for (size_t k = 0; k < 3; ++k) {
    if (!e.scene.stand[k].tag.empty() && IsAnimating(g.stand[k])) consider(g.stand[k]);
  }
  return earliest;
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
