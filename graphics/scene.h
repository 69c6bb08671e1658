#pragma once
// The scene: the background, three standing pictures and 1,000 sprites, and
// the dirty rectangle of what changed since the last refresh. The pictures
// themselves are Engine::graphics (background, stand, sprites); this is
// their placement and the scene-wide settings.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/graphics_state.h"

namespace tavrel {

struct Engine;

// Start values for a screen of w × h (standing-picture layout included).
void ResetScene(SceneState& s, int32_t w, int32_t h);

// Adds the rectangle to the dirty rectangle, clamped to the screen.
void AddDirty(Engine& e, int32_t left, int32_t top, int32_t right, int32_t bottom);
void MarkWholeScreenDirty(Engine& e);
bool DirtyIsEmpty(const SceneState& s);
// The area of sprite n (a layer sprite's is the whole screen) or standing
// picture k, added to the dirty rectangle; a picture that now animates
// joins the animation list.
void MarkSpriteDirty(Engine& e, int n);
void MarkStandDirty(Engine& e, int k);

// Sprite numbers outside 0 … 999 are refused with a fatal error.
int CheckSpriteNumber(Engine& e, int32_t n);

}  // namespace tavrel
