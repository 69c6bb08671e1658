// The effect commands: the effect table and its settings, print, the
// screen shakes and the white-out.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/blend.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "interp/readers.h"
#include "interp/varstore.h"

namespace tavrel {
namespace {

int32_t ScreenW(const Engine& e) { return e.app.screenWidth; }
int32_t ScreenH(const Engine& e) { return e.app.screenHeight; }

// type [, duration [, mask]] as effect and windoweffect read them: type 1
// takes nothing more, the mask belongs to types 15 and 18 only.
EffectSpec ReadEffectDefinition(Engine& e) {
  EffectSpec spec;
  spec.type = ReadExpression(e);
  spec.duration = 0;
  if (spec.type == 1 || SkipBlanks(e) != ',') return spec;
  spec.duration = ReadNextNumber(e);
  if ((spec.type == 15 || spec.type == 18) && SkipBlanks(e) == ',') {
    ExpectComma(e);
    StrBuf mask;
    ReadString(e, mask);
    spec.mask = std::string(mask.view());
  }
  return spec;
}

// The shakes draw from the screen surface, which holds the picture on the
// screen; the window gets it back at the end.
bool ShakeSurfacesReady(Engine& e) {
  GraphicsState& g = *e.graphics;
  const int32_t w = ScreenW(e), h = ScreenH(e);
  if (!g.screen.HasBitmap() || g.screen.dib.BitCount() != 24 || g.screen.dib.width != w || g.screen.dib.height != h) {
    return false;
  }
  if (!g.shown.HasBitmap() || g.shown.dib.width != w || g.shown.dib.height != h) return g.shown.CreateSurface(w, h);
  return true;
}

// The screen surface drawn into the window offset by (dx, dy), the
// uncovered bands black.
void DrawShifted(Engine& e, int64_t dx, int64_t dy) {
  GraphicsState& g = *e.graphics;
  const int32_t w = ScreenW(e), h = ScreenH(e);
  dx = std::clamp<int64_t>(dx, -w, w);
  dy = std::clamp<int64_t>(dy, -h, h);
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* to = g.shown.dib.Row(y);
    const int64_t sy = y - dy;
    if (sy < 0 || sy >= h) {
      std::memset(to, 0, rowBytes);
      continue;
    }
    const uint8_t* from = g.screen.dib.Row(static_cast<int32_t>(sy));
    const size_t shift = static_cast<size_t>(dx < 0 ? -dx : dx) * 3;
    if (dx >= 0) {
      std::memset(to, 0, shift);
      std::memcpy(to + shift, from, rowBytes - shift);
    } else {
      std::memcpy(to, from + shift, rowBytes - shift);
      std::memset(to + rowBytes - shift, 0, shift);
    }
  }
}

uint32_t NextQuakeRandom(Engine& e) {
  // xorshift32: any sequence will do, as long as a run repeats exactly.
  uint32_t x = e.effects.quakeSeed;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  e.effects.quakeSeed = x;
  return x;
}

// A damped shake along one axis: `amplitude` cycles from 16a, step 4a, each
// cycle out to +amplitude, back, out to −amplitude and back; then amplitude
// −16 and step −4.
void DampedShake(Engine& e, bool horizontal, int32_t a, int32_t d) {
  if (!ShakeSurfacesReady(e)) return;
  // Offsets this large are all black already; the limit keeps an absurd
  // amplitude from running for hours.
  const int64_t cycles = std::min<int64_t>(a, 4096);
  if (cycles > 0) {
    const int64_t frameTime = int64_t{d} / (16 * int64_t{a});
    int64_t amplitude = 16 * cycles, step = 4 * cycles;
    auto frame = [&](int64_t offset) {
      const uint32_t start = e.clock().NowMs();
      DrawShifted(e, horizontal ? offset : 0, horizontal ? 0 : offset);
      EndEffectFrame(e, start, frameTime);
    };
    for (; amplitude > 0 && step > 0; amplitude -= 16, step -= 4) {
      for (int64_t x = 0; x < amplitude; x += step) frame(x);
      for (int64_t x = amplitude; x > 0; x -= step) frame(x);
      for (int64_t x = 0; x > -amplitude; x -= step) frame(x);
      for (int64_t x = -amplitude; x < 0; x += step) frame(x);
    }
  }
  PresentScreen(e);
}

}  // namespace

// effect n, type [, duration [, mask]]: defines effect n (2 … 255).
void Cmd_effect(Engine& e) {
  const int32_t n = ReadExpression(e);
  if (n < 2 || n > 255) ShowErrorF(e, "パラメータエラー", "effect命令の第一パラメータは2～255です。");
  ExpectComma(e);
  e.effects.table[static_cast<size_t>(n)] = ReadEffectDefinition(e);
}

// print effect: the dirty rectangle shown through the effect.
void Cmd_print(Engine& e) {
  const EffectArgument effect = ReadEffectArgument(e);
  RunEffectArgument(e, effect);
}

// windoweffect type [, duration [, mask]]: the effect of showing and
// hiding the text window.
void Cmd_windoweffect(Engine& e) { e.effects.windowEffect = ReadEffectDefinition(e); }

// effectblank ms: the pause after every effect that is not instant.
void Cmd_effectblank(Engine& e) { e.effects.pause = ReadExpression(e); }

// effectcut: effects are instant while skipping.
void Cmd_effectcut(Engine& e) { e.effects.cut = true; }

// seteffectspeed n: 0 normal, 1 every duration halved, 2 every effect instant.
void Cmd_seteffectspeed(Engine& e) { e.effects.speed = ReadExpression(e); }

// geteffectspeed %v
void Cmd_geteffectspeed(Engine& e) {
  const int32_t n = ReadVarTarget(e, '%', "構文エラー", "geteffectspeedの第一引数は数字変数です。");
  SetNumVar(e, n, e.effects.speed);
}

// quake a, D: D/100 frames of 100 ms, each offset at random by up to ±3a
// in both directions.
void Cmd_quake(Engine& e) {
  const int32_t a = ReadExpression(e);
  const int32_t d = ReadNextNumber(e);
  if (!ShakeSurfacesReady(e)) return;
  const int32_t frames = d / 100;
  for (int32_t i = 0; i < frames; ++i) {
    const uint32_t start = e.clock().NowMs();
    const int64_t dx = (static_cast<int64_t>(NextQuakeRandom(e) % 7) - 3) * a;
    const int64_t dy = (static_cast<int64_t>(NextQuakeRandom(e) % 7) - 3) * a;
    DrawShifted(e, dx, dy);
    EndEffectFrame(e, start, 100);
  }
  PresentScreen(e);
}

// quakex a, D and quakey a, D: damped shakes.
void Cmd_quakex(Engine& e) {
  const int32_t a = ReadExpression(e);
  DampedShake(e, true, a, ReadNextNumber(e));
}

void Cmd_quakey(Engine& e) {
  const int32_t a = ReadExpression(e);
  DampedShake(e, false, a, ReadNextNumber(e));
}

// flushout D (and yugami D): 28 frames zooming into the centre of the
// screen while fading to white; the screen, scene and background end white.
void Cmd_flushout(Engine& e) {
  const int32_t d = ReadExpression(e);
  GraphicsState& g = *e.graphics;
  const int32_t w = ScreenW(e), h = ScreenH(e);
  bool ready = ShakeSurfacesReady(e);
  for (DibImage* s : {&g.scene, &g.work}) {
    if (ready && (!s->HasBitmap() || s->dib.BitCount() != 24 || s->dib.width != w || s->dib.height != h)) {
      ready = s->CreateSurface(w, h);
    }
  }
  if (ready) {
    g.work.dib.bits = g.shown.dib.bits;
    const size_t rowBytes = static_cast<size_t>(w) * 3;
    std::vector<int32_t> columns(static_cast<size_t>(w));
    for (int32_t k = 4; k <= 31; ++k) {
      const uint32_t start = e.clock().NowMs();
      const int32_t rw = 3 * w / k, rh = 3 * h / k;
      const int32_t left = (w - rw) / 2, top = (h - rh) / 2;
      for (int32_t x = 0; x < w; ++x) columns[static_cast<size_t>(x)] = left + static_cast<int32_t>(int64_t{x} * rw / w);
      const uint32_t raise = static_cast<uint32_t>(8 * k);
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* from = g.screen.dib.Row(top + static_cast<int32_t>(int64_t{y} * rh / h));
        uint8_t* to = g.work.dib.Row(y);
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t* p = from + static_cast<size_t>(columns[static_cast<size_t>(x)]) * 3;
          for (int c = 0; c < 3; ++c) to[x * 3 + c] = static_cast<uint8_t>(std::min<uint32_t>(p[c] + raise, 255));
        }
        BlendRow(g.scene.dib.Row(y), to, rowBytes, 64);
        std::memcpy(g.shown.dib.Row(y), g.scene.dib.Row(y), rowBytes);
      }
      EndEffectFrame(e, start, d / 27);
    }
  }
  for (DibImage* s : {&g.screen, &g.scene, &g.background}) {
    if (!s->HasBitmap() || s->dib.BitCount() != 24) s->CreateSurface(w, h);
    s->FillRect(0, 0, s->dib.width, s->dib.height, 0xFFFFFF);
  }
  PresentScreen(e);
}

void Cmd_yugami(Engine& e) { Cmd_flushout(e); }

}  // namespace tavrel
