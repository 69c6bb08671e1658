// Transition effects: the effect table and argument, RunEffect with every
// built-in type and the plug-in effect.
#include "graphics/effects.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TAVREL_X86 1
#endif

#include "core/engine.h"
#include "plugins/tavrel_plugin.h"
#include "debug/show_error.h"
#include "graphics/blend.h"
#include "graphics/compositor.h"
#include "graphics/image_loader.h"
#include "interp/readers.h"
#include "platform/clock/clock.h"
#include "core/dib_image.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "input/keys.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

// ---------------------------------------------------------------------------
// Areas and surfaces.

using Area = ScreenRect;

int32_t ScreenW(const Engine& e) { return e.app.screenWidth; }
int32_t ScreenH(const Engine& e) { return e.app.screenHeight; }

// The rectangle (null = the whole screen) cut to the screen.
Area CutToScreen(const Engine& e, const ScreenRect* rect) {
  Area a{0, 0, ScreenW(e) - 1, ScreenH(e) - 1};
  if (rect == nullptr) return a;
  a.left = std::max(rect->left, 0);
  a.top = std::max(rect->top, 0);
  a.right = std::min(rect->right, ScreenW(e) - 1);
  a.bottom = std::min(rect->bottom, ScreenH(e) - 1);
  return a;
}

bool IsScreenSized(const Engine& e, const DibImage& image) {
  return image.HasBitmap() && image.dib.BitCount() == 24 && image.dib.width == ScreenW(e) &&
         image.dib.height == ScreenH(e);
}

// Every surface an effect touches, screen-sized and 24-bit; false when one
// cannot be made (the effect then only does its bookkeeping).
bool PrepareSurfaces(Engine& e) {
  GraphicsState& g = *e.graphics;
  for (DibImage* s : {&g.screen, &g.scene, &g.work}) {
    if (!IsScreenSized(e, *s) && !s->CreateSurface(ScreenW(e), ScreenH(e))) return false;
  }
  if (!IsScreenSized(e, g.shown)) {
    if (!g.shown.CreateSurface(ScreenW(e), ScreenH(e))) return false;
    g.shown.dib.bits = g.screen.dib.bits;
  }
  return true;
}

// Copies the area between two screen-sized surfaces.
void CopyArea(DibImage& to, const DibImage& from, const Area& a) {
  if (a.Empty()) return;
  const size_t offset = static_cast<size_t>(a.left) * 3, bytes = static_cast<size_t>(a.Width()) * 3;
  for (int32_t y = a.top; y <= a.bottom; ++y) std::memcpy(to.dib.Row(y) + offset, from.dib.Row(y) + offset, bytes);
}

void CopyColumn(DibImage& to, const DibImage& from, int32_t x, int32_t top, int32_t bottom) {
  for (int32_t y = top; y <= bottom; ++y) std::memcpy(to.dib.Row(y) + x * 3, from.dib.Row(y) + x * 3, 3);
}

Area WholeScreen(const Engine& e) { return Area{0, 0, ScreenW(e) - 1, ScreenH(e) - 1}; }

bool Skipping(const Engine& e) { return e.wait.skipMode || IsSkipKeyHeld(e); }

// Handles the messages pending now (bounded, so that a flood of events
// cannot hold an effect).
int HandlePendingMessages(Engine& e) {
  int handled = 0;
  while (handled < 256 && PumpMessage(e)) ++handled;
  return handled;
}

// Sleeps until the clock reaches `deadline`, handling messages meanwhile;
// true when some were handled.
bool SleepUntil(Engine& e, uint32_t deadline) {
  bool handled = false;
  Waiter waiter(e, WaitTraits{"effect"});
  while (ClockDiff(deadline, e.clock().NowMs()) > 0) {
    waiter.EndsAt(deadline);
    if (waiter.Turn()) handled = true;
    if (HandlePendingMessages(e) > 0) handled = true;
  }
  return handled;
}

// Frame times and sleeps are limited so that a deadline stays within the
// signed distance of the wrapping clock.
constexpr int64_t kLongestSleep = int64_t{1} << 30;

int64_t Elapsed(Engine& e, uint32_t since) { return std::max<int64_t>(ClockDiff(e.clock().NowMs(), since), 0); }

// Shows the area of the screen surface in the window.
void ShowScreenArea(Engine& e, const Area& a) {
  CopyArea(e.graphics->shown, e.graphics->screen, a);
  PresentShownArea(e, a);
}

// The common end: the area of the new picture onto the screen surface and
// into the window, then the effect pause unless the effect was instant.
void CommonEnd(Engine& e, const Area& a, int32_t type) {
  CopyArea(e.graphics->screen, e.graphics->scene, a);
  ShowScreenArea(e, a);
  if (type != 1) SleepHandlingMessages(e, e.effects.pause);
}

// Types 2 … 5: sixteen frames of one-pixel columns or rows, 16 apart.
void RunBlinds(Engine& e, const Area& a, int32_t type, int64_t d) {
  const ScreenRect changed = a;
  GraphicsState& g = *e.graphics;
  const bool columns = type == 2 || type == 3;
  const bool reverse = type == 3 || type == 5;
  for (int32_t i = 0; i < 16; ++i) {
    const uint32_t start = e.clock().NowMs();
    const int32_t k = reverse ? 15 - i : i;
    if (columns) {
      for (int64_t x = int64_t{a.left} + k; x <= a.right; x += 16) {
        CopyColumn(g.shown, g.scene, static_cast<int32_t>(x), a.top, a.bottom);
      }
    } else {
      for (int64_t y = int64_t{a.top} + k; y <= a.bottom; y += 16) {
        const int32_t row = static_cast<int32_t>(y);
        CopyArea(g.shown, g.scene, Area{a.left, row, a.right, row});
      }
    }
    EndEffectFrame(e, start, d / 16, &changed);
  }
}

// Types 6 … 9: a dithered sweep; each frame copies the 24 lines s − 23j
// (j = 0 … 23) that lie within the area.
void RunSweep(Engine& e, const Area& a, int32_t type, int64_t d) {
  const ScreenRect changed = a;
  GraphicsState& g = *e.graphics;
  const bool columns = type == 6 || type == 7;
  const bool reverse = type == 7 || type == 9;
  const int64_t n = columns ? int64_t{ScreenW(e)} * 1170 / 640 - 1 : int64_t{ScreenH(e)} * 1010 / 480 - 1;
  const int64_t frameTime = columns ? ScreenW(e) * d / 30720 : ScreenH(e) * d / 20160;
  if (n < 0) return;
  const int64_t frames = n / 24 + 1;
  for (int64_t f = 0; f < frames; ++f) {
    const uint32_t start = e.clock().NowMs();
    const int64_t s = reverse ? n - 24 * f : 24 * f;
    for (int64_t j = 0; j < 24; ++j) {
      const int64_t line = s - 23 * j;
      if (columns && line >= a.left && line <= a.right) {
        CopyColumn(g.shown, g.scene, static_cast<int32_t>(line), a.top, a.bottom);
      } else if (!columns && line >= a.top && line <= a.bottom) {
        const int32_t row = static_cast<int32_t>(line);
        CopyArea(g.shown, g.scene, Area{a.left, row, a.right, row});
      }
    }
    EndEffectFrame(e, start, frameTime, &changed);
  }
}

// Types 11 … 14: the whole window scrolls and the new picture pushes in,
// 8 columns or 6 rows a frame.
void RunPush(Engine& e, int32_t type, int64_t d) {
  GraphicsState& g = *e.graphics;
  const int32_t w = ScreenW(e), h = ScreenH(e);
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  if (type == 11 || type == 12) {
    const int64_t frameTime = (w * d / 640) / 80;
    const int32_t frames = w >= 8 ? (w - 8) / 8 + 1 : 0;
    for (int32_t f = 0; f < frames; ++f) {
      const uint32_t start = e.clock().NowMs();
      for (int32_t y = 0; y < h; ++y) {
        uint8_t* row = g.shown.dib.Row(y);
        const uint8_t* fresh = g.scene.dib.Row(y);
        if (type == 11) {
          const int32_t s = w - 8 - 8 * f;
          std::memmove(row + 24, row, rowBytes - 24);
          std::memcpy(row, fresh + static_cast<size_t>(s) * 3, 24);
        } else {
          const int32_t s = 8 * f;
          std::memmove(row, row + 24, rowBytes - 24);
          std::memcpy(row + rowBytes - 24, fresh + static_cast<size_t>(s) * 3, 24);
        }
      }
      EndEffectFrame(e, start, frameTime);
    }
    return;
  }
  const int64_t frameTime = (h * d / 480) / 80;
  const int32_t frames = h >= 6 ? (h - 6) / 6 + 1 : 0;
  for (int32_t f = 0; f < frames; ++f) {
    const uint32_t start = e.clock().NowMs();
    if (type == 13) {
      // Down by 6: window row y takes row y − 6; rows 0 … 5 the scene rows s … s + 5.
      const int32_t s = h - 6 - 6 * f;
      for (int32_t y = h - 1; y >= 6; --y) std::memcpy(g.shown.dib.Row(y), g.shown.dib.Row(y - 6), rowBytes);
      for (int32_t k = 0; k < 6; ++k) std::memcpy(g.shown.dib.Row(k), g.scene.dib.Row(s + k), rowBytes);
    } else {
      const int32_t s = 6 * f;
      for (int32_t y = 0; y + 6 < h; ++y) std::memcpy(g.shown.dib.Row(y), g.shown.dib.Row(y + 6), rowBytes);
      for (int32_t k = 0; k < 6; ++k) std::memcpy(g.shown.dib.Row(h - 6 + k), g.scene.dib.Row(s + k), rowBytes);
    }
    EndEffectFrame(e, start, frameTime);
  }
}

// The level of the crossfade and of the mask wipes follows the time since
// the effect began: 1 + elapsed · scale / D, and at least one more than the
// frame before (a frame quicker than that is padded by sleeping until the
// level grows). Adding up each frame's own truncated step instead would
// lose a fraction of a level every frame and stretch or shorten the effect:
// a 1,000 ms crossfade of quick frames would end after 762 ms. The clock has
// a 1 ms resolution, so elapsed times need no correction for a coarse timer.
int64_t NextLevel(Engine& e, uint32_t effectStart, int64_t level, int64_t scale, int64_t d, bool* handledMessages) {
  if (d <= 0) return scale;  // no duration: straight to the end
  int64_t next = 1 + Elapsed(e, effectStart) * scale / d;
  if (next <= level) {
    const int64_t due = (level * d + scale - 1) / scale;  // the first ms at which the level grows
    if (SleepUntil(e, effectStart + static_cast<uint32_t>(std::min(due, kLongestSleep)))) *handledMessages = true;
    next = std::max(level + 1, 1 + Elapsed(e, effectStart) * scale / d);
  }
  return next;
}

// Type 10. Each frame updates the bytes of one parity to the new level
// while the others keep the level of the frame before (the old picture
// before the first frame, level 0). The old picture is copied into the work
// surface first; each frame is computed from it and the new picture alone,
// straight into the window's picture. A frame after
// which the window handled messages (a repaint may have replaced the
// picture) is followed by one computed whole from both levels, so that
// every frame is exact whatever happened in between.
void RunCrossfade(Engine& e, const Area& a, int64_t d) {
  GraphicsState& g = *e.graphics;
  const size_t begin = static_cast<size_t>(a.left) * 3, end = static_cast<size_t>(a.right + 1) * 3;
  int64_t level = 1, previous = 0;
  uint32_t parity = 0;
  bool whole = true;
  CopyArea(g.work, g.screen, a);
  const uint32_t effectStart = e.clock().NowMs();
  for (;;) {
    for (int32_t y = a.top; y <= a.bottom; ++y) {
      uint8_t* row = g.shown.dib.Row(y);
      if (whole) {
        CrossfadeRow(row, g.scene.dib.Row(y), g.work.dib.Row(y), begin, end, static_cast<uint32_t>(level),
                     static_cast<uint32_t>(previous), parity);
      } else {
        CrossfadeParityRow(row, g.scene.dib.Row(y), g.work.dib.Row(y), begin, end, static_cast<uint32_t>(level),
                           parity);
      }
    }
    parity ^= 1;
    PresentShownArea(e, a);
    whole = HandlePendingMessages(e) > 0;
    if (level == 255) break;
    previous = level;
    level = std::min<int64_t>(NextLevel(e, effectStart, level, 256, d, &whole), 255);
  }
}

// The mask of types 15 and 18 tiled from the top-left of the screen, one
// value (the blue byte) per pixel of the area. A mask that did not load
// (noloaderror) counts as all zero.
std::vector<int16_t> TiledMask(Engine& e, const std::string& tag, const Area& a) {
  DibImage mask;
  LoadImageTag(e, mask, tag);
  std::vector<int16_t> values(static_cast<size_t>(a.Width()) * static_cast<size_t>(a.Height()), 0);
  const int32_t cw = mask.CellWidth(), mh = mask.dib.height;
  if (!mask.HasBitmap() || cw <= 0 || mh <= 0) return values;
  // Only the part of the cell that the area can reach is read (a mask far
  // larger than the screen costs no more than the screen).
  const int32_t usedW = std::min(cw, a.right + 1), usedH = std::min(mh, a.bottom + 1);
  std::vector<int16_t> cell(static_cast<size_t>(usedW) * static_cast<size_t>(usedH));
  for (int32_t y = 0; y < usedH; ++y) {
    for (int32_t x = 0; x < usedW; ++x) {
      cell[static_cast<size_t>(y) * usedW + x] = static_cast<int16_t>(mask.dib.PixelRgb(x, y) & 0xFF);
    }
  }
  size_t i = 0;
  for (int32_t y = a.top; y <= a.bottom; ++y) {
    const int16_t* line = cell.data() + static_cast<size_t>(y % mh) * usedW;
    for (int32_t x = a.left; x <= a.right; ++x) values[i++] = line[x % cw];
  }
  return values;
}

void CopyPixel(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 3); }

// Type 15: pixels whose mask value is at most the threshold take the new
// picture. The pixels are sorted by mask value once, so that each frame
// touches only those whose turn has come; they are written to the screen
// surface and the window alike.
void RunMaskWipe(Engine& e, const Area& a, const std::string& tag, int64_t d) {
  const ScreenRect changed = a;
  GraphicsState& g = *e.graphics;
  const std::vector<int16_t> mask = TiledMask(e, tag, a);
  std::array<uint32_t, 257> first{};  // pixels of mask value v: order[first[v] … first[v + 1])
  for (int16_t m : mask) ++first[static_cast<size_t>(m) + 1];
  for (size_t v = 1; v < first.size(); ++v) first[v] += first[v - 1];
  std::vector<uint32_t> order(mask.size());
  {
    std::array<uint32_t, 257> next = first;
    for (uint32_t i = 0; i < mask.size(); ++i) order[next[static_cast<size_t>(mask[i])]++] = i;
  }
  CopyArea(g.shown, g.screen, a);
  const uint32_t width = static_cast<uint32_t>(a.Width());
  int64_t t = 1, doneUpTo = -1;  // mask values ≤ doneUpTo are on the screen
  const uint32_t effectStart = e.clock().NowMs();
  bool handled = false;
  while (t < 255) {
    const uint32_t start = e.clock().NowMs();
    for (; doneUpTo < t; ++doneUpTo) {
      const size_t v = static_cast<size_t>(doneUpTo + 1);
      for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
        const int32_t y = a.top + static_cast<int32_t>(order[k] / width);
        const size_t offset = (static_cast<size_t>(a.left) + order[k] % width) * 3;
        const uint8_t* from = g.scene.dib.Row(y) + offset;
        CopyPixel(g.screen.dib.Row(y) + offset, from);
        CopyPixel(g.shown.dib.Row(y) + offset, from);
      }
    }
    EndEffectFrame(e, start, 0, &changed);
    t = NextLevel(e, effectStart, t, 256, d, &handled);
  }
}

// One frame of type 18 over a row: every byte blends the new and the old
// picture by L − mask limited to 0 … 255 (0 keeps the old byte, 255 takes
// the new one, which is where a pixel stays once it is done, as the level
// only grows). Sixteen bytes at a time in 16-bit lanes where the processor
// has them.
void SoftMaskRow(uint8_t* to, const uint8_t* fresh, const uint8_t* old, const uint16_t* mask, size_t bytes,
                 uint16_t level) {
  size_t i = 0;
#ifdef TAVREL_X86
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i vl = _mm_set1_epi16(static_cast<int16_t>(level));
  const __m128i magic = _mm_set1_epi16(static_cast<int16_t>(0x8081));
  auto blend = [&](__m128i w, __m128i n, __m128i o) {
    const __m128i pn = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(n, w), magic), 7);
    const __m128i po = _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(o, _mm_sub_epi16(full, w)), magic), 7);
    return _mm_add_epi16(pn, po);
  };
  for (; i + 16 <= bytes; i += 16) {
    const __m128i m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    const __m128i m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i + 8));
    const __m128i w0 = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(vl, m0), zero), full);
    const __m128i w1 = _mm_min_epi16(_mm_max_epi16(_mm_sub_epi16(vl, m1), zero), full);
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fresh + i));
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + i));
    const __m128i lo = blend(w0, _mm_unpacklo_epi8(n, zero), _mm_unpacklo_epi8(o, zero));
    const __m128i hi = blend(w1, _mm_unpackhi_epi8(n, zero), _mm_unpackhi_epi8(o, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < bytes; ++i) {
    const int32_t dd = static_cast<int32_t>(level) - mask[i];
    const uint32_t w = static_cast<uint32_t>(std::clamp(dd, 0, 255));
    to[i] = static_cast<uint8_t>(MulDiv255(w, fresh[i]) + MulDiv255(255 - w, old[i]));
  }
}

// Type 18: pixels blend from the old to the new picture as the level
// passes their mask value, done once the level is 255 beyond it. Rows all
// of whose pixels are still old, or were already done by an earlier frame,
// are skipped.
void RunSoftMaskWipe(Engine& e, const Area& a, const std::string& tag, int64_t d) {
  const ScreenRect changed = a;
  GraphicsState& g = *e.graphics;
  const std::vector<int16_t> mask = TiledMask(e, tag, a);
  const size_t width = static_cast<size_t>(a.Width()), bytes = width * 3;
  std::vector<uint16_t> perByte(mask.size() * 3);
  std::vector<int16_t> rowMin(static_cast<size_t>(a.Height()), 255), rowMax(static_cast<size_t>(a.Height()), 0);
  for (size_t i = 0; i < mask.size(); ++i) {
    for (size_t c = 0; c < 3; ++c) perByte[i * 3 + c] = static_cast<uint16_t>(mask[i]);
    const size_t row = i / width;
    rowMin[row] = std::min(rowMin[row], mask[i]);
    rowMax[row] = std::max(rowMax[row], mask[i]);
  }
  CopyArea(g.work, g.screen, a);  // the old picture, the blend source
  CopyArea(g.shown, g.screen, a);
  const size_t offset = static_cast<size_t>(a.left) * 3;
  int64_t level = 1, previous = 0;
  const uint32_t effectStart = e.clock().NowMs();
  bool handled = false;
  while (level < 512) {
    const uint32_t start = e.clock().NowMs();
    for (int32_t y = a.top; y <= a.bottom; ++y) {
      const size_t row = static_cast<size_t>(y - a.top);
      if (level - rowMin[row] <= 0 || previous - rowMax[row] >= 255) continue;
      uint8_t* to = g.screen.dib.Row(y) + offset;
      SoftMaskRow(to, g.scene.dib.Row(y) + offset, g.work.dib.Row(y) + offset, perByte.data() + row * bytes, bytes,
                  static_cast<uint16_t>(level));
      std::memcpy(g.shown.dib.Row(y) + offset, to, bytes);
    }
    EndEffectFrame(e, start, 0, &changed);
    previous = level;
    level = NextLevel(e, effectStart, level, 512, d, &handled);
  }
}

// Blocks of `size` aligned to the bottom-left corner of the screen, each of
// the colour of its bottom-left pixel in `from`, cut at the screen edges.
void DrawMosaic(DibImage& to, const DibImage& from, int32_t size) {
  const int32_t w = to.dib.width, h = to.dib.height;
  for (int32_t bottom = h - 1; bottom >= 0; bottom -= size) {
    const int32_t top = std::max(bottom - size + 1, 0);
    const uint8_t* source = from.dib.Row(bottom);
    for (int32_t y = top; y <= bottom; ++y) {
      uint8_t* row = to.dib.Row(y);
      for (int32_t left = 0; left < w; left += size) {
        const int32_t right = std::min(left + size, w);
        for (int32_t x = left; x < right; ++x) CopyPixel(row + x * 3, source + left * 3);
      }
    }
  }
}

constexpr int32_t kMosaicSizes[6] = {5, 10, 20, 40, 80, 160};

// Type 16: the old picture dissolves into ever larger blocks on the screen
// surface; the new picture is not shown.
void RunMosaicOut(Engine& e, int64_t d) {
  GraphicsState& g = *e.graphics;
  const Area whole = WholeScreen(e);
  CopyArea(g.work, g.screen, whole);
  for (int32_t size : kMosaicSizes) {
    const uint32_t start = e.clock().NowMs();
    DrawMosaic(g.screen, g.work, size);
    CopyArea(g.shown, g.screen, whole);
    EndEffectFrame(e, start, d / 10);
  }
  SleepHandlingMessages(e, e.effects.pause);
  MarkWholeScreenDirty(e);
}

// Type 17: the new picture resolves from ever smaller blocks.
void RunMosaicIn(Engine& e, int64_t d) {
  GraphicsState& g = *e.graphics;
  for (int32_t k = 5; k >= 0; --k) {
    const uint32_t start = e.clock().NowMs();
    DrawMosaic(g.shown, g.scene, kMosaicSizes[k]);
    EndEffectFrame(e, start, d / 10);
  }
}

// Type 90: the window shows the current screen ten times, D/10 apart.
void RunHold(Engine& e, int64_t d) {
  for (int i = 0; i < 10; ++i) EndEffectFrame(e, e.clock().NowMs(), d / 10);
  SleepHandlingMessages(e, e.effects.pause);
  MarkWholeScreenDirty(e);
}

// Type 99: the plug-in named by the mask string animates the change.
void RunPlugInEffect(Engine& e, const EffectSpec& effect, const ScreenRect* rect, bool skipping) {
  EffectState& s = e.effects;
  int64_t d = effect.duration;
  if (s.speed == 1) d /= 2;
  if (skipping && !s.cut) d /= 8;
  const std::string_view mask = effect.mask;
  const size_t slash = mask.find('/');
  const std::string_view library = mask.substr(0, slash);
  const std::string parameters(slash == std::string_view::npos ? std::string_view{} : mask.substr(slash + 1));
  auto effectProc = reinterpret_cast<TavrEffectFunc>(s.plugIns.GetProc(e.folders.game, library, "Effect"));
  if (effectProc == nullptr) ShowErrorF(e, "エラー", "エフェクトに指定したDLLが不正です");
  const Area a = CutToScreen(e, rect);
  e.scene.dirty = ScreenRect{};
  if (a.Empty() || !PrepareSurfaces(e)) return;
  GraphicsState& g = *e.graphics;
  const int32_t bounds[4] = {a.left, a.top, a.right, a.bottom};
  effectProc(e.video().NativeWindowHandle(), &g.screen.dib, &g.scene.dib, g.screen.dib.bits.data(),
             g.scene.dib.bits.data(), bounds, parameters.c_str(), static_cast<int32_t>(d));
  CommonEnd(e, a, 99);
}

}  // namespace

void ResetEffects(EffectState& s) {
  for (EffectSpec& entry : s.table) entry = EffectSpec{kEffectUndefined, 0, ""};
  s.table[0] = EffectSpec{0, 0, ""};
  s.table[1] = EffectSpec{1, 0, ""};
  s.speed = 0;
  s.cut = false;
  s.pause = 30;
  s.windowEffect = EffectSpec{};
}

void SleepHandlingMessages(Engine& e, int64_t ms) {
  if (ms <= 0) return;
  SleepUntil(e, e.clock().NowMs() + static_cast<uint32_t>(std::min(ms, kLongestSleep)));
}

void EndEffectFrame(Engine& e, uint32_t frameStart, int64_t frameTime, const ScreenRect* changed) {
  if (changed) {
    PresentShownArea(e, *changed);
  } else {
    PresentShown(e);
  }
  HandlePendingMessages(e);
  if (frameTime > 0) SleepUntil(e, frameStart + static_cast<uint32_t>(std::min(frameTime, kLongestSleep)));
}

EffectArgument ReadEffectArgument(Engine& e) {
  EffectArgument argument;
  const int32_t first = ReadExpression(e);
  if (SkipBlanks(e) == ',') {
    ExpectComma(e);
    argument.spec.type = first;
    argument.spec.duration = ReadExpression(e);
    if (SkipBlanks(e) == ',') {
      ExpectComma(e);
      StrBuf mask;
      ReadString(e, mask);
      argument.spec.mask = std::string(mask.view());
    }
    return argument;
  }
  if (first == 0) {
    argument.none = true;
    argument.spec = EffectSpec{0, 0, ""};
  } else if (first > 0 && first < kEffectTableSize) {
    argument.spec = e.effects.table[static_cast<size_t>(first)];
  } else {
    argument.spec = EffectSpec{kEffectUndefined, 0, ""};
  }
  return argument;
}

void RunEffectArgument(Engine& e, const EffectArgument& argument) {
  if (argument.none) return;
  // An empty dirty rectangle is an empty area: nothing to recompose or show.
  ScreenRect area{0, 0, -1, -1};
  if (!DirtyIsEmpty(e.scene)) {
    area = e.scene.dirty;
    RefreshScene(e, area);
  }
  RunEffect(e, argument.spec, &area);
}

void RunEffect(Engine& e, const EffectSpec& effect, const ScreenRect* rect) {
  EffectState& s = e.effects;
  int32_t type = effect.type;
  int64_t d = effect.duration;
  const bool skipping = Skipping(e);
  if (type == 99 && s.speed != 2 && !(s.cut && skipping)) {
    RunPlugInEffect(e, effect, rect, skipping);
    return;
  }
  if (type == kEffectUndefined) ShowErrorF(e, "エラー", "未定義のエフェクトを使いました");
  if (type == 0) return;
  const Area a = CutToScreen(e, rect);
  e.scene.dirty = ScreenRect{};
  if (s.speed == 1) d /= 2;
  if (s.speed == 2) type = 1;
  if (skipping) {
    if (s.cut) {
      type = 1;
    } else {
      d /= 8;
    }
  }
  if (a.Empty()) return;
  const bool known = (type >= 1 && type <= 18) || type == 90;
  if (!known) ShowErrorF(e, "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。");
  if (!PrepareSurfaces(e)) return;
  switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
      RunBlinds(e, a, type, d);
      break;
    case 6:
    case 7:
    case 8:
    case 9:
      RunSweep(e, a, type, d);
      break;
    case 10:
      RunCrossfade(e, a, d);
      break;
    case 11:
    case 12:
    case 13:
    case 14:
      RunPush(e, type, d);
      break;
    case 15:
      RunMaskWipe(e, a, effect.mask, d);
      break;
    case 16:
      RunMosaicOut(e, d);
      return;
    case 17:
      RunMosaicIn(e, d);
      break;
    case 18:
      RunSoftMaskWipe(e, a, effect.mask, d);
      break;
    case 90:
      RunHold(e, d);
      return;
    default:
      break;
  }
  CommonEnd(e, a, type);
}

}  // namespace tavrel
