#include "commands/game_reset.h"

#include <algorithm>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "interp/labels.h"
#include "interp/varstore.h"
#include "sound/all_sound.h"
#include "sound/sound_service.h"
#include "text/click_wait.h"
#include "text/lookback.h"
#include "text/text_window.h"

namespace tavrel {
namespace {

// The game reset's surfaces: scene, background, glyph and work surfaces and
// the screen black; sprites and standing pictures empty.
void ClearSurfaces(Engine& e) {
  GraphicsState& g = *e.graphics;
  for (DibImage* surface : {&g.screen, &g.scene, &g.background, &g.work, &g.glyphScratch}) {
    std::fill(surface->dib.bits.begin(), surface->dib.bits.end(), 0);
  }
  for (DibImage& sprite : g.sprites) sprite.Reset();
  for (DibImage& stand : g.stand) stand.Reset();
  SceneState& s = e.scene;
  for (SpriteState& sprite : s.sprites) sprite = SpriteState{};
  for (StandState& stand : s.stand) stand = StandState{};
  s.humanOrder.clear();
  s.backgroundName = "black";
  s.dirty = ScreenRect{};
  for (Bar& bar : e.drawing.bars) bar.x = -1;
  for (NumberDisplay& number : e.drawing.numbers) number.x = -1;
}

}  // namespace

void ResetGame(Engine& e) {
  e.text.curCol = e.text.curRow = 0;
  e.text.inTextGosub = false;
  // Everything stops at once, even with fade-out times set.
  ResetMusic(e, true);
  e.app.cdTrack = -1;
  e.app.midiName.clear();
  e.app.waveName.clear();
  e.app.musicName.clear();
  e.wait.skipMode = e.wait.autoMode = e.wait.autoClick = false;
  e.wait.waitBroken = false;
  e.flags.menuResetRequest = e.flags.sysMenuResetRequest = false;
  e.input.leftClick = e.input.rightClick = false;
  e.traps.clickLabel.clear();
  e.traps.timerLabel.clear();
  e.text.fontFace = e.text.setFontFace;
  ResetTextWindowForGame(e);
  e.text.textButtons.clear();
  ResetLookbackForGame(e);
  ResetClickCursors(e);
  ClearSurfaces(e);
  PresentScreen(e);
  ClearLocalVariables(e.vars);
  GotoLabel(e, "start");
  e.stack.depth = 0;
  // The sound service runs from the first start of the game to shutdown.
  StartSoundService(e);
}

}  // namespace tavrel
