#pragma once
// Which pictures animate: the cell stepping of one picture by the engine
// clock, as its tag's timing says (one interval for every cell, or a delay
// per cell; loop, play once, back and forth, or none), and the scene's list
// of the sprites and standing pictures that animate, so that the idle work
// looks at them alone.
#include <cstdint>
#include <optional>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/graphics_state.h"

namespace tavrel {

// True while the picture has cells still to change: two or more cells, a
// mode other than none, an interval other than never, and not a one-shot
// animation that has reached its last cell.
bool IsAnimating(const DibImage& image);
// The clock value from which the picture's next cell change is due, when
// IsAnimating: the current cell has then been shown longer than its delay.
uint32_t CellChangeDue(const DibImage& image);
// Advances the picture by one cell when the change is due at `now`: the
// next cell in its step direction; past the end a loop starts again at 0, a
// one-shot animation stays on the last cell, back and forth turns round.
// The change time becomes `now`. True when the cell changed.
bool StepAnimation(DibImage& image, uint32_t now);

// The earliest clock value at which the animation step will change a cell,
// or none when nothing animates, so that a wait sleeps until then and no
// longer.
std::optional<uint32_t> NextAnimationDue(Engine& e);

// Puts sprite n (standing picture k) on the animation list when it now
// animates. Marking a picture dirty does this (graphics/scene.h), since
// whatever makes a shown picture animate (a load, showing it, a cell or
// animation setting) changes what it shows; code that changes a sprite
// without marking it calls this itself.
void WatchSpriteAnimation(Engine& e, int n);
void WatchStandAnimation(Engine& e, int k);

// How long the picture's current cell is shown. Delays are limited to what
// the wrapping millisecond clock can compare: a negative one counts as 0, a
// huge one as about twelve days.
int32_t CellDelay(const DibImage& image);

// Entries of the animation list: sprites first, then the standing pictures.
inline constexpr int kFirstStandEntry = kSpriteCount;

// Whether a shown sprite's picture animates (layer sprites draw themselves).
inline bool ShownSpriteAnimates(const SpriteState& s, const DibImage& image) {
  return s.visible && !s.tag.empty() && !s.IsLayer() && IsAnimating(image);
}

// Whether the picture of a list entry animates now, and its picture.
inline DibImage* AnimatingPicture(Engine& e, int entry) {
  GraphicsState& g = *e.graphics;
  if (entry >= kFirstStandEntry) {
    const size_t k = static_cast<size_t>(entry - kFirstStandEntry);
    return !e.scene.stand[k].tag.empty() && IsAnimating(g.stand[k]) ? &g.stand[k] : nullptr;
  }
  const size_t n = static_cast<size_t>(entry);
  return ShownSpriteAnimates(e.scene.sprites[n], g.sprites[n]) ? &g.sprites[n] : nullptr;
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

}  // namespace tavrel
