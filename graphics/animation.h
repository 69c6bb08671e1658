#pragma once
// The animation step: the idle work of the waits that animate. Which
// pictures animate and how a cell steps: graphics/animation_list.h.
namespace tavrel {

struct Engine;

// The idle work: every visible sprite with a picture and every standing
// picture whose cell change is due advances one cell and has its area
// marked dirty; when any changed, the dirty rectangle is recomposed and
// shown at once. Only the pictures on the scene's animation list are
// looked at.
void AdvanceAnimations(Engine& e);
// Hands the wait service the animation step as the idle work of the waits
// that animate.
void RegisterAnimationWaitHooks(Engine& e);

}  // namespace tavrel
