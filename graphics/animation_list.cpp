/*
 * Keeps the scene's list of animating pictures and steps their cells by the clock. Marking a
 * picture puts its entry on the list once; ForEachAnimating later drops entries that stopped
 * animating. StepAnimation and NextAnimationDue share CellChangeDue, so a wait wakes at the same
 * tick from which a step succeeds.
 */
#include "graphics/animation_list.h"

#include <algorithm>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/graphics_state.h"
#include "platform/clock/clock.h"

namespace tavrel {
namespace {

void Watch(Engine& e, int entry) {
  AnimationList& list = e.scene.animating;
  // The flag mirrors membership in entries, so repeated marking adds no duplicate;
  // ForEachAnimating clears it on removal.
  if (list.listed[static_cast<size_t>(entry)] || !AnimatingPicture(e, entry)) return;
  list.listed[static_cast<size_t>(entry)] = true;
  list.entries.push_back(static_cast<int16_t>(entry));
}

}  // namespace

bool IsAnimating(const DibImage& image) {
  if (!image.HasBitmap() || image.cells < 2) return false;
  if (image.animMode == kAnimNone || image.interval == kIntervalNever) return false;
  return !(image.animMode == kAnimOnce && image.cell >= image.cells - 1);
}

uint32_t CellChangeDue(const DibImage& image) {
  // With lastTick 1000 and a delay of 100, the change is due at 1101.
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
        // With 4 cells, going up from cell 3 gives 4, so the direction flips and cell 2 follows.
        next = int64_t{old} - step;
        break;
      default:
        next = 0;
        break;
    }
  }
  // A cell set beyond the range by a script comes back into it.
  image.cell = static_cast<int32_t>(std::clamp<int64_t>(next, 0, image.cells - 1));
  // Counts from the actual step, so a late call advances one cell and skips none to catch up.
  image.lastTick = now;
  return image.cell != old;
}

std::optional<uint32_t> NextAnimationDue(Engine& e) {
  std::optional<uint32_t> earliest;
  // This query also prunes the list as it walks.
  ForEachAnimating(e, [&earliest](int, const DibImage& image) {
    const uint32_t due = CellChangeDue(image);
    if (!earliest || ClockDiff(due, *earliest) < 0) earliest = due;
  });
  return earliest;
}

void WatchSpriteAnimation(Engine& e, int n) { Watch(e, n); }
void WatchStandAnimation(Engine& e, int k) { Watch(e, kFirstStandEntry + k); }

int32_t CellDelay(const DibImage& image) {
  int32_t delay = image.interval;
  if (delay == kIntervalPerCell) {
    if (image.cellDelays.empty()) return 0;
    size_t last = image.cellDelays.size() - 1;
    // A cell beyond the table uses the last delay, a negative one the first.
    delay = image.cellDelays[std::min(static_cast<size_t>(std::max(image.cell, 0)), last)];
  }
  return std::clamp(delay, 0, 0x3FFFFFFF);
}

}  // namespace tavrel
