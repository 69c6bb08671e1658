#include "text/text_window.h"

#include "app/engine.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"

namespace tavrel {

void HideTextWindow(Engine& e) {
  TextState& t = e.text;
  if (!t.windowShown || t.eraseMode == 0) return;
  t.windowWanted = t.windowShown = false;
  AddDirty(e, t.windowLeft, t.windowTop, t.windowRight, t.windowBottom);
  ScreenRect area = e.scene.dirty;
  RefreshScene(e, area);
  RunEffect(e, e.effects.windowEffect, &area);
}

void HideTextWindowForPictureChange(Engine& e, bool standingPicture) {
  if (standingPicture && e.text.eraseModeKeepOnSome) return;
  HideTextWindow(e);
}

}  // namespace tavrel

// (Being written.)
namespace tavrel {
void ShowTextWindow(Engine&) {}
void ClearTextWindow(Engine&) {}
void ComposeTextWindow(Engine&, const ScreenRect&) {}
GlyphStyle WindowGlyphStyle(const Engine&) { return {}; }
void RasterizeGlyph(Engine&, const char*, int32_t, int32_t, const GlyphStyle&, bool, bool) {}
void TextCellPosition(const Engine&, int32_t, int32_t, int32_t*, int32_t*) {}
}  // namespace tavrel
