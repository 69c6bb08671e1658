#pragma once
// Animation of sprites and standing pictures: the cells of a picture advance
// by the engine clock while the engine waits, as its tag's timing says (one
// interval for every cell, or a delay per cell; loop, play once, back and
// forth, or none). This is the idle work that every wait runs.
#include <cstdint>
#include <optional>

#include "core/dib_image.h"

namespace tavrel {

struct Engine;
struct DibImage;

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

// The idle work: every visible sprite with a picture and every standing
// picture whose cell change is due advances one cell and has its area
// marked dirty; when any changed, the dirty rectangle is recomposed and
// shown at once. Only the pictures on the scene's animation list are
// looked at.
void AdvanceAnimations(Engine& e);
// The earliest clock value at which AdvanceAnimations will change a cell,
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

// Hands the wait service the animation step as the idle work of the waits
// that animate.
void RegisterAnimationWaitHooks(Engine& e);

// How long the picture's current cell is shown. Delays are limited to what
// the wrapping millisecond clock can compare: a negative one counts as 0, a
// huge one as about twelve days.
int32_t CellDelay(const DibImage& image);

}  // namespace tavrel
