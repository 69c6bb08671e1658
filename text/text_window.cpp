/*
 * Hides, shows, clears and resets the text window. The first three set the window flags before
 * RefreshScene, then RunEffect brings the recomposed area to the screen. Hiding passes through up
 * to two erase-mode checks before ForceHideTextWindow, which does the work and can also be called
 * directly. The reset changes state and layers without recomposing.
 */
#include "text/text_window.h"

#include "core/engine.h"
#include "core/numbers.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "text/text_defaults.h"
#include "text/text_layer.h"
#include "text/text_state.h"

namespace tavrel {
namespace {

// The window rectangle with its right and bottom edges moved out by `grow`.
ScreenRect WindowRect(const TextState& t, int32_t grow) {
  // Added in 64 bits, so an edge near INT32_MAX is clamped instead of overflowing.
  return ScreenRect{t.windowLeft, t.windowTop, Clamp32(int64_t{t.windowRight} + grow),
                    Clamp32(int64_t{t.windowBottom} + grow)};
}

// Recomposes the rectangle and brings it to the screen with the effect.
void RecomposeWithEffect(Engine& e, const ScreenRect& rect, const EffectSpec& effect) {
  RefreshScene(e, rect);
  RunEffect(e, effect, &rect);
}

const EffectSpec& InstantEffect() {
  static const EffectSpec instant{1, 0, {}};
  return instant;
}

}  // namespace

void HideTextWindow(Engine& e) {
  if (e.text.eraseMode == 0) return;
  ForceHideTextWindow(e);
}

void ForceHideTextWindow(Engine& e) {
  TextState& t = e.text;
  if (!t.windowShown) return;
  t.windowWanted = t.windowShown = false;
  AddDirty(e, t.windowLeft, t.windowTop, t.windowRight, t.windowBottom);
  // Taken after AddDirty, so areas already marked, such as the chips of Cmd_textoff, go out in the
  // same effect.
  ScreenRect area = e.scene.dirty;
  RefreshScene(e, area);
  RunEffect(e, e.effects.windowEffect, &area);
}

void HideTextWindowForPictureChange(Engine& e, bool standingPicture) {
  if (standingPicture && e.text.eraseModeKeepOnSome) return;
  HideTextWindow(e);
}

void ShowTextWindow(Engine& e) {
  e.text.windowWanted = true;
  RecomposeWithEffect(e, WindowRect(e.text, 2), e.effects.windowEffect);
}

void ClearTextWindow(Engine& e) {
  TextState& t = e.text;
  t.curCol = t.curRow = 0;
  ClearTextLayers(e);
  // A face chosen by setfont takes effect here, once the page is empty.
  t.fontFace = t.setFontFace;
  if (t.windowShown) {
    t.windowWanted = true;
    RecomposeWithEffect(e, WindowRect(t, 2), InstantEffect());
    t.windowWanted = t.windowShown = true;
  }
}

void ResetTextWindowForGame(Engine& e) {
  TextState& t = e.text;
  ResetTextWindowDefaults(t);
  // ResetTextWindowDefaults leaves the rectangle alone, so its far edges are set here.
  t.windowRight = e.app.screenWidth;
  t.windowBottom = e.app.screenHeight;
  e.graphics->window.Release();
  if (TextLayersReady(e)) ClearTextLayers(e);
}

}  // namespace tavrel
