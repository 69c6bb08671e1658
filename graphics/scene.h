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

// A rectangle of the screen, left, top, right and bottom inclusive.
struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

constexpr int kMaxWindowChips = 1000;

struct SpriteState {
  std::string tag;  // the tag it was loaded from; empty = no sprite; `*…` = a layer sprite
  bool visible = false;
  int32_t x = 0, y = 0;
  bool IsLayer() const { return !tag.empty() && tag[0] == '*'; }
};

enum StandPosition : int { kStandLeft = 0, kStandCentre = 1, kStandRight = 2 };

struct StandState {
  std::string tag;  // empty = no standing picture
  int32_t x = 0, y = 0;
};

struct SceneState {
  std::array<SpriteState, kSpriteCount> sprites;
  std::array<StandState, 3> stand;
  std::array<int32_t, 3> standCentreX = {160, 320, 480};  // humanpos
  int32_t standBaseline = 480;                          // underline
  int32_t humanz = 499;
  std::string humanOrder;       // humanorder: up to three of l, c, r; empty = left, centre, right
  bool allSpritesHidden = false;
  std::vector<int32_t> windowChips;

  // The dirty rectangle; all four zero means empty.
  ScreenRect dirty;

  std::string backgroundName;  // the last bg argument as written
  // bgalia: placement of the background; bgX -1 = none.
  int32_t bgX = -1, bgY = 0, bgW = 0, bgH = 0;
};

// Start values for a screen of w × h (standing-picture layout included).
void ResetScene(SceneState& s, int32_t w, int32_t h);

// Adds the rectangle to the dirty rectangle, clamped to the screen.
void AddDirty(Engine& e, int32_t left, int32_t top, int32_t right, int32_t bottom);
void MarkWholeScreenDirty(Engine& e);
bool DirtyIsEmpty(const SceneState& s);
// The area of sprite n (a layer sprite's is the whole screen) or standing
// picture k, added to the dirty rectangle.
void MarkSpriteDirty(Engine& e, int n);
void MarkStandDirty(Engine& e, int k);

// Sprite numbers outside 0 … 999 are refused with a fatal error.
int CheckSpriteNumber(Engine& e, int32_t n);

}  // namespace tavrel
