// The commands that change the scene: sprites, the background, standing
// pictures and the scene-wide settings. Each change adds its area to the
// dirty rectangle; the picture reaches the screen when an effect runs.
#include <algorithm>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "interp/readers.h"
#include "text/text_window.h"

namespace tavrel {
namespace {

int32_t ReadSpriteNumber(Engine& e) { return CheckSpriteNumber(e, ReadExpression(e)); }

SpriteState& Sprite(Engine& e, int32_t n) { return e.scene.sprites[static_cast<size_t>(n)]; }
DibImage& SpriteImage(Engine& e, int32_t n) { return e.graphics->sprites[static_cast<size_t>(n)]; }

// An optional last argument: present when a comma follows.
bool MoreArguments(Engine& e) {
  if (SkipBlanks(e) != ',') return false;
  ExpectComma(e);
  return true;
}

int32_t ClampAlpha(int64_t alpha) { return static_cast<int32_t>(std::clamp<int64_t>(alpha, 0, 255)); }

// Positions move on wrapping 32-bit arithmetic rather than overflowing, so
// that scripts that rely on wrapping see their sprites where they expect.
int32_t WrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The effect argument after a comma, recomposed and run.
void ReadAndRunEffect(Engine& e) {
  ExpectComma(e);
  EffectArgument effect = ReadEffectArgument(e);
  RunEffectArgument(e, effect);
}

// lsp and lsph: sprite n from a tag at x, y (not read for a layer tag), with
// an optional alpha.
void LoadSprite(Engine& e, bool visible) {
  HideTextWindowForPictureChange(e);
  const int32_t n = ReadSpriteNumber(e);
  SpriteState& s = Sprite(e, n);
  DibImage& image = SpriteImage(e, n);
  if (s.visible && !s.tag.empty()) MarkSpriteDirty(e, n);
  ExpectComma(e);
  StrBuf tag;
  ReadString(e, tag);
  if (tag.text[0] != '*') {
    ExpectComma(e);
    s.x = ReadExpression(e);
    ExpectComma(e);
    s.y = ReadExpression(e);
  }
  s.tag.assign(tag.view());
  LoadImageTag(e, image, tag.view());
  if (MoreArguments(e)) {
    // -1 keeps its meaning (opaque, no blending); anything else is a level.
    const int32_t alpha = ReadExpression(e);
    image.alpha = alpha == -1 ? -1 : ClampAlpha(alpha);
  }
  s.visible = visible;
  if (visible) MarkSpriteDirty(e, n);
}

// The sprite of msp and amsp must hold a picture.
int32_t ReadDefinedSprite(Engine& e) {
  const int32_t n = ReadSpriteNumber(e);
  if (Sprite(e, n).tag.empty()) ShowErrorF(e, "エラー", "定義されていないスプライト%dを使おうとしました。", n);
  return n;
}

// Moves sprite n to (x, y), marking the old and the new area when shown.
void PlaceSprite(Engine& e, int32_t n, int32_t x, int32_t y) {
  SpriteState& s = Sprite(e, n);
  if (s.visible) MarkSpriteDirty(e, n);
  s.x = x;
  s.y = y;
  if (s.visible) MarkSpriteDirty(e, n);
}

// The position letter of ld, cl and tal, written directly: l, c, r (either
// case) give 0, 1, 2; `a` (all, for cl) gives 3; anything else -1.
constexpr int kAllStands = 3;
int ReadStandLetter(Engine& e) {
  char c = SkipBlanks(e);
  if (c == 0 || c == '\n') return -1;
  ++e.pos;
  switch (c) {
    case 'l': case 'L': return kStandLeft;
    case 'c': case 'C': return kStandCentre;
    case 'r': case 'R': return kStandRight;
    case 'a': case 'A': return kAllStands;
    default: return -1;
  }
}

// Marks the area of standing picture k when it holds one: an empty one has
// no area.
void MarkStand(Engine& e, int k) {
  if (!e.scene.stand[static_cast<size_t>(k)].tag.empty()) MarkStandDirty(e, k);
}

void ClearStand(Engine& e, int k) {
  e.scene.stand[static_cast<size_t>(k)].tag.clear();
  e.graphics->stand[static_cast<size_t>(k)].Release();
}

// Copies the first cell of `picture` (any depth) onto the 24-bit `target`
// with its top-left at (x, y), clipped to the target.
void CopyCellOnto(const DibImage& picture, DibImage& target, int32_t x, int32_t y) {
  const DibSection& src = picture.dib;
  const int32_t w = picture.CellWidth(), h = src.height;
  if (src.BitCount() == 24) return target.BltFrom(x, y, w, h, picture, 0, 0);
  DibSection& dst = target.dib;
  const int32_t x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int32_t x1 = static_cast<int32_t>(std::min<int64_t>(w, int64_t{dst.width} - x));
  const int32_t y1 = static_cast<int32_t>(std::min<int64_t>(h, int64_t{dst.height} - y));
  for (int32_t sy = y0; sy < y1; ++sy) {
    uint8_t* p = dst.Row(y + sy) + static_cast<size_t>(x + x0) * 3;
    for (int32_t sx = x0; sx < x1; ++sx, p += 3) {
      uint32_t rgb = src.PixelRgb(sx, sy);
      p[0] = rgb & 0xFF;
      p[1] = rgb >> 8 & 0xFF;
      p[2] = rgb >> 16 & 0xFF;
    }
  }
}

// The background from a tag: loaded opaque, and when it is not exactly the
// screen's size (or not 24-bit) centred on a black screen-sized picture, so
// that the background is always screen-sized.
void LoadBackgroundTag(Engine& e, std::string_view tag) {
  GraphicsState& g = *e.graphics;
  const int32_t w = e.app.screenWidth, h = e.app.screenHeight;
  e.scene.backgroundName.assign(tag);
  LoadImageTag(e, g.background, tag);
  g.background.transMode = kTransCopy;
  if (g.background.HasBitmap() && g.background.CellWidth() == w && g.background.dib.height == h &&
      g.background.cells == 1 && g.background.dib.BitCount() == 24) {
    return;
  }
  g.work.FillRect(0, 0, w, h, 0);
  if (g.background.HasBitmap()) {
    CopyCellOnto(g.background, g.work, w / 2 - g.background.CellWidth() / 2, h / 2 - g.background.dib.height / 2);
  }
  g.background.Reset();
  g.background.CreateSurface(w, h);
  g.background.BltFrom(0, 0, w, h, g.work, 0, 0);
}

}  // namespace

// lsp n, tag, x, y [, alpha]: sprite n shown.
void Cmd_lsp(Engine& e) { LoadSprite(e, true); }

// lsph n, tag, x, y [, alpha]: sprite n loaded hidden.
void Cmd_lsph(Engine& e) { LoadSprite(e, false); }

// csp n: sprite n cleared; -1 clears every sprite and moves them away.
void Cmd_csp(Engine& e) {
  HideTextWindowForPictureChange(e);
  const int32_t n = ReadExpression(e);
  if (n == -1) {
    for (int32_t i = 0; i < kSpriteCount; ++i) {
      SpriteState& s = Sprite(e, i);
      if (s.tag.empty()) continue;
      if (s.visible) MarkSpriteDirty(e, i);
      s.tag.clear();
      s.x = s.y = -1000;
      SpriteImage(e, i).Release();
    }
    return;
  }
  CheckSpriteNumber(e, n);
  SpriteState& s = Sprite(e, n);
  if (s.tag.empty()) return;
  if (s.visible) MarkSpriteDirty(e, n);
  s.tag.clear();
  SpriteImage(e, n).Release();
}

// vsp n, v: shows (v ≠ 0) or hides sprite n.
void Cmd_vsp(Engine& e) {
  HideTextWindowForPictureChange(e);
  const int32_t n = ReadSpriteNumber(e);
  ExpectComma(e);
  const bool visible = ReadExpression(e) != 0;
  SpriteState& s = Sprite(e, n);
  if (s.tag.empty() || s.visible == visible) return;
  s.visible = visible;
  MarkSpriteDirty(e, n);
}

// msp n, dx, dy [, dalpha]: moves sprite n by (dx, dy) and changes its alpha.
void Cmd_msp(Engine& e) {
  HideTextWindowForPictureChange(e);
  const int32_t n = ReadDefinedSprite(e);
  ExpectComma(e);
  const int32_t dx = ReadExpression(e);
  ExpectComma(e);
  const int32_t dy = ReadExpression(e);
  const SpriteState& s = Sprite(e, n);
  PlaceSprite(e, n, WrappingAdd(s.x, dx), WrappingAdd(s.y, dy));
  if (MoreArguments(e)) {
    DibImage& image = SpriteImage(e, n);
    const int32_t dalpha = ReadExpression(e);
    image.alpha = ClampAlpha(int64_t{image.alpha == -1 ? 255 : image.alpha} + dalpha);
  }
}

// amsp n, x, y [, alpha]: moves sprite n to (x, y) and sets its alpha.
void Cmd_amsp(Engine& e) {
  HideTextWindowForPictureChange(e);
  const int32_t n = ReadDefinedSprite(e);
  ExpectComma(e);
  const int32_t x = ReadExpression(e);
  ExpectComma(e);
  const int32_t y = ReadExpression(e);
  PlaceSprite(e, n, x, y);
  if (MoreArguments(e)) SpriteImage(e, n).alpha = ClampAlpha(ReadExpression(e));
}

// cell n, c: sprite n shows cell c from now on (a cell beyond the last
// shows the last).
void Cmd_cell(Engine& e) {
  const int32_t n = ReadSpriteNumber(e);
  ExpectComma(e);
  const int32_t c = ReadExpression(e);
  DibImage& image = SpriteImage(e, n);
  // No picture lies left of the first cell.
  image.cell = std::max(c, 0);
  image.lastTick = e.clock().NowMs();
  if (Sprite(e, n).visible && !Sprite(e, n).tag.empty()) MarkSpriteDirty(e, n);
}

// allsphide: no sprite is drawn.
void Cmd_allsphide(Engine& e) {
  e.scene.allSpritesHidden = true;
  MarkWholeScreenDirty(e);
}

// allspresume: sprites are drawn again.
void Cmd_allspresume(Engine& e) {
  e.scene.allSpritesHidden = false;
  MarkWholeScreenDirty(e);
}

// spreload n: sprite n loaded afresh from its tag, so that a changed file is
// picked up. -1 names the text-window picture, which has no name to reload
// from until the text window is drawn.
void Cmd_spreload(Engine& e) {
  const int32_t n = ReadExpression(e);
  if (n == -1) return;
  CheckSpriteNumber(e, n);
  const SpriteState& s = Sprite(e, n);
  if (s.tag.empty()) return;
  DibImage& image = SpriteImage(e, n);
  if (s.visible) MarkSpriteDirty(e, n);
  image.tag.clear();
  LoadImageTag(e, image, s.tag);
  if (s.visible) MarkSpriteDirty(e, n);
}

// bg colour-or-tag, effect: a new background. #rrggbb, black and white fill
// it; any other word, and a quoted string, name a picture. The standing
// pictures go; the whole screen is to be redrawn.
void Cmd_bg(Engine& e) {
  HideTextWindowForPictureChange(e);
  GraphicsState& g = *e.graphics;
  SceneState& scene = e.scene;
  if (SkipBlanks(e) != '"') {
    int32_t w = e.app.screenWidth, h = e.app.screenHeight;
    bool created = false;
    if (scene.bgX != -1) created = g.background.CreateSurface(scene.bgW, scene.bgH);
    // A placement whose size cannot be made falls back to the screen's.
    if (!created) g.background.CreateSurface(w, h);
    w = g.background.dib.width;
    h = g.background.dib.height;
    const char* at = e.script.data() + e.pos;
    if (*at == '#') {
      const int32_t rgb = ReadColor(e, at + 1);
      scene.backgroundName.assign(at, 7);
      e.pos += 7;
      const uint32_t bgr = (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
      g.background.FillRect(0, 0, w, h, bgr);
    } else {
      const int32_t start = e.pos;
      Token word;
      ReadToken(e, word);
      if (word.view() == "black" || word.view() == "white") {
        scene.backgroundName.assign(word.view());
        g.background.FillRect(0, 0, w, h, word.view() == "white" ? 0xFFFFFF : 0);
      } else {
        e.pos = start;
        StrBuf tag;
        ReadString(e, tag);
        LoadBackgroundTag(e, tag.view());
      }
    }
  } else {
    StrBuf tag;
    ReadString(e, tag);
    LoadBackgroundTag(e, tag.view());
  }
  for (int k = 0; k < 3; ++k) ClearStand(e, k);
  MarkWholeScreenDirty(e);
  ReadAndRunEffect(e);
}

// bgalia bx, by, bw, bh: the background is placed at (bx, by), bw × bh.
void Cmd_bgalia(Engine& e) {
  SceneState& s = e.scene;
  s.bgX = ReadExpression(e);
  ExpectComma(e);
  s.bgY = ReadExpression(e);
  ExpectComma(e);
  s.bgW = ReadExpression(e);
  ExpectComma(e);
  s.bgH = ReadExpression(e);
}

// ld pos, tag, effect: a standing picture, its middle on the position's
// centre x and its bottom on the baseline.
void Cmd_ld(Engine& e) {
  HideTextWindowForPictureChange(e, true);
  const int k = ReadStandLetter(e);
  ExpectComma(e);
  StrBuf tag;
  ReadString(e, tag);
  if (k >= 0 && k < kAllStands) {
    StandState& s = e.scene.stand[static_cast<size_t>(k)];
    DibImage& image = e.graphics->stand[static_cast<size_t>(k)];
    MarkStand(e, k);
    s.tag.assign(tag.view());
    LoadImageTag(e, image, tag.view());
    s.x = WrappingAdd(e.scene.standCentreX[static_cast<size_t>(k)], -(image.CellWidth() / 2));
    s.y = WrappingAdd(e.scene.standBaseline, -image.dib.height);
    MarkStandDirty(e, k);
  }
  ReadAndRunEffect(e);
}

// cl pos, effect: removes the standing picture at l, c or r, or all three
// with a.
void Cmd_cl(Engine& e) {
  HideTextWindowForPictureChange(e, true);
  const int k = ReadStandLetter(e);
  for (int i = 0; i < 3; ++i) {
    if (k != i && k != kAllStands) continue;
    MarkStand(e, i);
    ClearStand(e, i);
  }
  ReadAndRunEffect(e);
}

// tal pos, alpha, effect: the standing picture's alpha (0 … 255).
void Cmd_tal(Engine& e) {
  HideTextWindowForPictureChange(e, true);
  const int k = ReadStandLetter(e);
  ExpectComma(e);
  const int32_t alpha = ReadExpression(e);
  if (k >= 0 && k < kAllStands) {
    e.graphics->stand[static_cast<size_t>(k)].alpha = ClampAlpha(alpha);
    MarkStand(e, k);
  }
  ReadAndRunEffect(e);
}

// humanz n: sprites above n are drawn below the standing pictures.
void Cmd_humanz(Engine& e) {
  const int32_t n = ReadExpression(e);
  if (n < 0 || n >= kSpriteCount) ShowErrorF(e, "エラー", "humanz指定が範囲外です。");
  e.scene.humanz = n;
}

// humanpos xl, xc, xr: the centre x of the left, centre and right positions.
void Cmd_humanpos(Engine& e) {
  for (size_t k = 0; k < 3; ++k) {
    if (k > 0) ExpectComma(e);
    e.scene.standCentreX[k] = ReadExpression(e);
  }
}

// underline y: the baseline of standing pictures.
void Cmd_underline(Engine& e) { e.scene.standBaseline = ReadExpression(e); }

// humanorder string, effect: the drawing order of the standing pictures,
// the first letter on top.
void Cmd_humanorder(Engine& e) {
  StrBuf order;
  ReadString(e, order);
  e.scene.humanOrder.assign(order.view().substr(0, 3));
  MarkWholeScreenDirty(e);
  ReadAndRunEffect(e);
}

// windowchip n: sprite n appears and disappears with the text window.
void Cmd_windowchip(Engine& e) {
  const int32_t n = ReadSpriteNumber(e);
  if (static_cast<int>(e.scene.windowChips.size()) >= kMaxWindowChips) {
    ShowErrorF(e, "エラー", "windowchipで登録できるスプライトは%d個までです。", kMaxWindowChips);
  }
  e.scene.windowChips.push_back(n);
}

}  // namespace tavrel
