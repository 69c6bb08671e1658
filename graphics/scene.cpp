/*
 * Grows one dirty rectangle in the scene state by union, so a later refresh knows what to
 * recompose; nothing here draws. Sprite and standing-picture marks first call the animation watch,
 * then turn position and cell size into a rectangle for AddDirty. They read the placement as it
 * stands, so code that moves a picture marks it both before and after.
 */
#include "graphics/scene.h"

#include <algorithm>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/animation_list.h"
#include "graphics/graphics_state.h"

namespace tavrel {

void ResetScene(SceneState& s, int32_t w, int32_t h) {
  s = SceneState{};
  // Dividing before multiplying keeps the outer centres on whole quarters: w = 640 gives 160, 320
  // and 480.
  s.standCentreX = {w / 4, w / 2, 3 * (w / 4)};
  s.standBaseline = h;
}

bool DirtyIsEmpty(const SceneState& s) {
  return s.dirty.left == 0 && s.dirty.top == 0 && s.dirty.right == 0 && s.dirty.bottom == 0;
}

void AddDirty(Engine& e, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ScreenRect& d = e.scene.dirty;
  // All zeros stands for "nothing dirty", so the first area replaces it; a union would stretch
  // every area to the top-left corner.
  if (DirtyIsEmpty(e.scene)) {
    d = ScreenRect{left, top, right, bottom};
  } else {
    d.left = std::min(d.left, left);
    d.top = std::min(d.top, top);
    d.right = std::max(d.right, right);
    d.bottom = std::max(d.bottom, bottom);
  }
  d.left = std::max(d.left, 0);
  d.top = std::max(d.top, 0);
  // The far edges stop at the last pixel: a whole 800 × 600 screen is stored as (0, 0, 799, 599).
  d.right = std::min(d.right, e.app.screenWidth - 1);
  d.bottom = std::min(d.bottom, e.app.screenHeight - 1);
}

void MarkWholeScreenDirty(Engine& e) { AddDirty(e, 0, 0, e.app.screenWidth, e.app.screenHeight); }

namespace {

// The area of a picture at (x, y): (x, y, x + cell width + 1, y + height + 1),
// computed wide so that positions near the limits of 32 bits cannot wrap.
void MarkPictureDirty(Engine& e, int32_t x, int32_t y, const DibImage& image) {
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
  AddDirty(e, clamp(x), clamp(y), clamp(int64_t{x} + image.CellWidth() + 1), clamp(int64_t{y} + image.dib.height + 1));
}

}  // namespace

void MarkSpriteDirty(Engine& e, int n) {
  const SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
  WatchSpriteAnimation(e, n);
  if (s.IsLayer()) return MarkWholeScreenDirty(e);
  MarkPictureDirty(e, s.x, s.y, e.graphics->sprites[static_cast<size_t>(n)]);
}

void MarkStandDirty(Engine& e, int k) {
  const StandState& s = e.scene.stand[static_cast<size_t>(k)];
  WatchStandAnimation(e, k);
  MarkPictureDirty(e, s.x, s.y, e.graphics->stand[static_cast<size_t>(k)]);
}

int CheckSpriteNumber(Engine& e, int32_t n) {
  if (n < 0 || n >= kSpriteCount) ShowErrorF(e, "エラー", "スプライト番号%dは範囲外です（0～999）。", n);
  return n;
}

}  // namespace tavrel
