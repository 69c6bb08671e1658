#include "graphics/box.h"
#include "graphics/compositor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/drawing.h"
#include "graphics/product_table.h"
#include "text/text_state.h"
#include "text/text_window.h"
#include "core/dib_image.h"
#include "graphics/graphics_state.h"

namespace tavrel {
namespace {

int32_t CleanAlpha(int32_t alpha) { return alpha < 0 ? -1 : std::min(alpha, 255); }

// Sources the renderer draws: 24-bit, or 8-bit with its 256-entry palette.
bool IsDrawable24(const DibSection& d) { return d.exists && d.BitCount() == 24; }
bool IsDrawable8(const DibSection& d) { return d.exists && d.BitCount() == 8 && d.palette.size() >= 1024; }

// The blue, green, red bytes of palette entry i.
inline const uint8_t* PaletteEntry(const DibSection& d, uint8_t i) { return d.palette.data() + size_t{i} * 4; }

// The transparent colour of a keyed source: three bytes blue, green, red
// (24-bit) or an index (8-bit); `none` when nothing can match.
struct Key {
  bool none = false;
  uint8_t blue = 0, green = 0, red = 0;
  uint8_t index = 0;
};

Key KeyOf(const DibImage& s) {
  Key k;
  const DibSection& d = s.dib;
  const bool palette = d.BitCount() == 8;
  auto fromCorner = [&](int32_t column) {
    const uint8_t* row = d.Row(0);
    if (palette) {
      k.index = row[column];
    } else {
      k.blue = row[size_t(column) * 3];
      k.green = row[size_t(column) * 3 + 1];
      k.red = row[size_t(column) * 3 + 2];
    }
  };
  if (s.transMode == kTransTopLeft) {
    fromCorner(0);
  } else if (s.transMode == kTransTopRight) {
    fromCorner(d.width - 1);
  } else if (palette) {
    if (s.keyIndex < 0 || s.keyIndex > 255) k.none = true;
    k.index = static_cast<uint8_t>(s.keyIndex);
  } else {
    auto byte = [&](int32_t v) {
      if (v < 0 || v > 255) k.none = true;
      return static_cast<uint8_t>(v);
    };
    k.blue = byte(s.keyBlue);
    k.green = byte(s.keyGreen);
    k.red = byte(s.keyRed);
  }
  return k;
}

// Writes `n` source pixels onto the destination: d = s, or with alpha A
// each byte T[s][A] + T[d][255 − A].
inline void PutRun(uint8_t* d, const uint8_t* s, int64_t n, int32_t alpha) {
  const size_t bytes = static_cast<size_t>(n) * 3;
  if (alpha < 0) {
    std::memcpy(d, s, bytes);
  } else {
    BlendRow(d, s, bytes, static_cast<uint32_t>(alpha));
  }
}

// One keyed row: the runs of pixels that are not transparent are put.
// `isKey(i)` tells whether pixel i of the row is transparent.
template <typename IsKey>
void KeyedRow(uint8_t* d, const uint8_t* s, int64_t n, int32_t alpha, IsKey isKey) {
  int64_t i = 0;
  while (i < n) {
    while (i < n && isKey(i)) ++i;
    const int64_t start = i;
    while (i < n && !isKey(i)) ++i;
    if (i > start) PutRun(d + start * 3, s + start * 3, i - start, alpha);
  }
}

}  // namespace

void DrawImage(DibImage& source, DibImage& destination, const ScreenRect* clip, int32_t x, int32_t y,
               int32_t screenWidth, int32_t screenHeight) {
  if (source.cells < 1) source.cells = 1;
  if (source.cell >= source.cells) source.cell = source.cells - 1;
  const DibSection& sd = source.dib;
  DibSection& dd = destination.dib;
  if (!dd.exists || dd.BitCount() != 24) return;
  const bool palette = IsDrawable8(sd);
  if (!palette && !IsDrawable24(sd)) return;
  const int32_t mode = source.transMode;
  if (mode == kTransAlphaMask && palette) return;

  Box area{0, 0, dd.width - 1, dd.height - 1};
  if (clip) area = Box{clip->left, clip->top, clip->right, clip->bottom};
  area = Intersect(area, Box{0, 0, int64_t{screenWidth} - 1, int64_t{screenHeight} - 1});
  area = Intersect(area, Box{0, 0, dd.width - 1, dd.height - 1});
  const int32_t cellWidth = source.CellWidth();
  const Box picture{x, y, int64_t{x} + cellWidth - 1, int64_t{y} + sd.height - 1};
  area = Intersect(area, picture);
  if (area.Empty()) return;

  // A picture drawn onto itself is read from a copy.
  DibSection copy;
  const DibSection& s = (&source == &destination) ? (copy = sd) : sd;

  const int64_t firstColumn = int64_t{std::max(source.cell, 0)} * (s.width / source.cells) + (area.left - x);
  const int64_t n = area.right - area.left + 1;
  const int32_t alpha = CleanAlpha(source.alpha);
  const bool keyed = mode == kTransTopLeft || mode == kTransKeyColor || mode == kTransTopRight;
  const Key key = keyed ? KeyOf(source) : Key{};
  std::vector<uint8_t> converted;
  if (palette) converted.resize(static_cast<size_t>(n) * 3);

  // Rows are visited in the order they lie in memory (bottom-up), which
  // streams best.
  for (int64_t row = area.bottom; row >= area.top; --row) {
    uint8_t* d = dd.Row(static_cast<int32_t>(row)) + area.left * 3;
    const uint8_t* sRow = s.Row(static_cast<int32_t>(row - y));
    if (mode == kTransAlphaMask) {
      const uint8_t* sp = sRow + firstColumn * 3;
      BlendMaskedRow(d, sp, sp + int64_t{cellWidth} * 3, static_cast<int32_t>(n), alpha, source.premultiplied);
      continue;
    }
    if (palette) {
      const uint8_t* indices = sRow + firstColumn;
      for (int64_t i = 0; i < n; ++i) std::memcpy(&converted[size_t(i) * 3], PaletteEntry(s, indices[i]), 3);
      if (!keyed || key.none) {
        PutRun(d, converted.data(), n, alpha);
      } else {
        KeyedRow(d, converted.data(), n, alpha, [&](int64_t i) { return indices[i] == key.index; });
      }
      continue;
    }
    const uint8_t* sp = sRow + firstColumn * 3;
    if (!keyed || key.none) {
      PutRun(d, sp, n, alpha);
    } else {
      KeyedRow(d, sp, n, alpha, [&](int64_t i) {
        const uint8_t* p = sp + i * 3;
        return p[0] == key.blue && p[1] == key.green && p[2] == key.red;
      });
    }
  }
}

void DrawImageRotated(DibImage& source, DibImage& destination, int32_t cx, int32_t cy, int32_t xScalePercent,
                      int32_t yScalePercent, int32_t angleDegrees) {
  if (source.cells < 1) source.cells = 1;
  if (source.cell >= source.cells) source.cell = source.cells - 1;
  DibSection& dd = destination.dib;
  if (!dd.exists || dd.BitCount() != 24) return;
  if (xScalePercent == 0 || yScalePercent == 0) return;
  const bool palette = IsDrawable8(source.dib);
  if (!palette && !IsDrawable24(source.dib)) return;
  const int32_t mode = source.transMode;
  if (mode == kTransAlphaMask && palette) return;

  DibSection copy;
  const DibSection& s = (&source == &destination) ? (copy = source.dib) : source.dib;
  const int32_t w = source.CellWidth(), h = s.height;
  if (w <= 0 || h <= 0) return;

  const double theta = -(angleDegrees % 360) * 0.017453292519943278;
  const double fx = xScalePercent == 100 ? 1.0 : 100.0 / xScalePercent;
  const double fy = yScalePercent == 100 ? 1.0 : 100.0 / yScalePercent;
  const double c = std::cos(theta), sn = std::sin(theta);
  auto fixed = [](double v) { return static_cast<int64_t>(v * 65536.0); };  // truncated 16.16
  const int64_t du = fixed(c * fx), dv = fixed(-sn * fy);  // per destination column
  const int64_t duRow = fixed(sn * fx), dvRow = fixed(c * fy);  // per destination row

  const double hs = static_cast<double>(h) * yScalePercent * 0.01;
  const double ws = static_cast<double>(w) * xScalePercent * 0.01;
  const int64_t r = static_cast<int64_t>(0.5 * std::sqrt(hs * hs + ws * ws));
  const int64_t x0 = std::max<int64_t>(0, cx - r), x1 = std::min<int64_t>(cx + r, destination.CellWidth());
  const int64_t y0 = std::max<int64_t>(0, cy - r), y1 = std::min<int64_t>(cy + r, dd.height);
  if (x0 >= x1 || y0 >= y1) return;

  // The source position of the box's first pixel, then stepped.
  int64_t uRow = (int64_t{w / 2} << 16) + fixed((x0 - cx) * c * fx) + fixed((y0 - cy) * sn * fx);
  int64_t vRow = (int64_t{h / 2} << 16) - fixed((x0 - cx) * sn * fy) + fixed((y0 - cy) * c * fy);

  const int64_t firstColumn = int64_t{std::max(source.cell, 0)} * (s.width / source.cells);
  const int32_t a = std::clamp(source.alpha, 0, 255);
  const bool keyed = mode == kTransTopLeft || mode == kTransKeyColor || mode == kTransTopRight;
  const Key key = keyed ? KeyOf(source) : Key{};

  for (int64_t py = y0; py < y1; ++py, uRow += duRow, vRow += dvRow) {
    uint8_t* d = dd.Row(static_cast<int32_t>(py));
    int64_t u = uRow, v = vRow;
    // The previous pixel's source position and what it gave, for reuse.
    int64_t lastU = -1, lastV = -1;
    bool lastSkipped = false;
    uint8_t last[3] = {0, 0, 0};
    for (int64_t px = x0; px < x1; ++px, u += du, v += dv) {
      const int64_t su = u >> 16, sv = v >> 16;
      if (su < 0 || su >= w || sv < 0 || sv >= h) {
        lastU = -1;
        continue;
      }
      uint8_t* dp = d + px * 3;
      if (su == lastU && sv == lastV) {
        if (!lastSkipped) std::memcpy(dp, last, 3);
        continue;
      }
      lastU = su;
      lastV = sv;
      lastSkipped = false;
      const uint8_t* sRow = s.Row(static_cast<int32_t>(sv));
      const int64_t column = firstColumn + su;
      const uint8_t* sp;
      if (palette) {
        const uint8_t index = sRow[column];
        if (keyed && !key.none && index == key.index) {
          lastSkipped = true;
          continue;
        }
        sp = PaletteEntry(s, index);
      } else {
        sp = sRow + column * 3;
        if (keyed && !key.none && sp[0] == key.blue && sp[1] == key.green && sp[2] == key.red) {
          lastSkipped = true;
          continue;
        }
      }
      if (mode == kTransAlphaMask) {
        const uint32_t m = sp[int64_t{w} * 3];
        const uint32_t keep = 255 - MulDiv255(255 - m, 255 - static_cast<uint32_t>(a));
        for (int ch = 0; ch < 3; ++ch) {
          dp[ch] = static_cast<uint8_t>(MulDiv255(sp[ch], 255 - keep) + MulDiv255(dp[ch], keep));
        }
      } else {
        for (int ch = 0; ch < 3; ++ch) dp[ch] = static_cast<uint8_t>(MulDiv255(static_cast<uint32_t>(a), sp[ch]));
      }
      std::memcpy(last, dp, 3);
    }
  }
}

namespace {

// Copies the part of the area that the picture covers when its top-left
// stands at (ox, oy) and only its first limitW × limitH pixels count: scene
// pixel (X, Y) takes picture pixel (X − ox, Y − oy). 24-bit and 8-bit
// pictures; other depths copy nothing.
void CopyBackground(DibSection& scene, const Box& area, const DibSection& bg, int64_t ox, int64_t oy, int64_t limitW,
                    int64_t limitH) {
  const bool palette = IsDrawable8(bg);
  if (!palette && !IsDrawable24(bg)) return;
  const Box covered = Intersect(
      area, Box{ox, oy, ox + std::min<int64_t>(limitW, bg.width) - 1, oy + std::min<int64_t>(limitH, bg.height) - 1});
  if (covered.Empty()) return;
  const int64_t n = covered.right - covered.left + 1;
  for (int64_t row = covered.top; row <= covered.bottom; ++row) {
    uint8_t* d = scene.Row(static_cast<int32_t>(row)) + covered.left * 3;
    const uint8_t* s = bg.Row(static_cast<int32_t>(row - oy));
    const int64_t column = covered.left - ox;
    if (palette) {
      for (int64_t i = 0; i < n; ++i) std::memcpy(d + i * 3, PaletteEntry(bg, s[column + i]), 3);
    } else {
      std::memcpy(d, s + column * 3, static_cast<size_t>(n) * 3);
    }
  }
}

void FillBlack(DibSection& scene, const Box& area) {
  const size_t bytes = static_cast<size_t>(area.right - area.left + 1) * 3;
  for (int64_t row = area.top; row <= area.bottom; ++row) {
    std::memset(scene.Row(static_cast<int32_t>(row)) + area.left * 3, 0, bytes);
  }
}

bool CoversScreen(int32_t x, int32_t y, const DibImage& image, int32_t w, int32_t h) {
  return x <= 0 && y <= 0 && int64_t{x} + image.CellWidth() >= w && int64_t{y} + image.dib.height >= h;
}

// Whether something opaque covers the whole screen, so that the background
// need not be drawn.
bool BackgroundHidden(const Engine& e, int32_t w, int32_t h) {
  const GraphicsState& g = *e.graphics;
  for (size_t n = 0; n < kSpriteCount; ++n) {
    const SpriteState& s = e.scene.sprites[n];
    const DibImage& image = g.sprites[n];
    if (s.tag.empty() || !s.visible || s.IsLayer()) continue;
    if (image.transMode == kTransCopy && image.alpha == 255 && CoversScreen(s.x, s.y, image, w, h)) return true;
  }
  for (size_t k = 0; k < 3; ++k) {
    const StandState& s = e.scene.stand[k];
    const DibImage& image = g.stand[k];
    if (!s.tag.empty() && image.transMode == kTransCopy && CoversScreen(s.x, s.y, image, w, h)) return true;
  }
  return false;
}

// Sprites first down to last (first ≥ last), each drawn when it has a tag
// and is visible.
void DrawSprites(Engine& e, int32_t first, int32_t last, const ScreenRect& clip, bool lowSpritesLeftOut) {
  GraphicsState& g = *e.graphics;
  const int32_t w = e.app.screenWidth, h = e.app.screenHeight;
  for (int32_t n = first; n >= last; --n) {
    const SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
    if (s.tag.empty() || !s.visible) continue;
    if (s.IsLayer()) {
      // Layer sprites are drawn by their layer plug-in: its Draw entry,
      // given the scene surface's pixel memory and the clip rectangle, is
      // called here once layer plug-ins exist.
      continue;
    }
    if (n <= 9 && lowSpritesLeftOut) continue;
    DrawImage(g.sprites[static_cast<size_t>(n)], g.scene, &clip, s.x, s.y, w, h);
  }
}

// The standing pictures in drawing order (the topmost last): with
// humanorder empty left, centre, right; otherwise its third, second and
// first letter. Pictures without a tag and other letters are left out.
struct StandOrder {
  int count = 0;
  std::array<int, 3> k{};
};

StandOrder StandsToDraw(const Engine& e) {
  StandOrder order;
  auto add = [&](int k) {
    if (!e.scene.stand[static_cast<size_t>(k)].tag.empty()) order.k[static_cast<size_t>(order.count++)] = k;
  };
  const std::string& letters = e.scene.humanOrder;
  if (letters.empty()) {
    for (int k = kStandLeft; k <= kStandRight; ++k) add(k);
    return order;
  }
  for (size_t i = std::min<size_t>(letters.size(), 3); i-- > 0;) {
    switch (letters[i]) {
      case 'l': case 'L': add(kStandLeft); break;
      case 'c': case 'C': add(kStandCentre); break;
      case 'r': case 'R': add(kStandRight); break;
      default: break;
    }
  }
  return order;
}

void DrawStandingPictures(Engine& e, const StandOrder& order, const ScreenRect& clip) {
  GraphicsState& g = *e.graphics;
  for (int i = 0; i < order.count; ++i) {
    const size_t k = static_cast<size_t>(order.k[static_cast<size_t>(i)]);
    const StandState& s = e.scene.stand[k];
    DrawImage(g.stand[k], g.scene, &clip, s.x, s.y, e.app.screenWidth, e.app.screenHeight);
  }
}

// What stays the same over one refresh.
struct ComposeSettings {
  StandOrder stands;
  bool backgroundHidden = false;
  bool lowSpritesLeftOut = false;
  int32_t humanz = 0;
};

// Steps up to the colour filters over the area (inclusive, cut to the
// screen). Every one of them works pixel by pixel inside the area and only
// reads the scene state, so disjoint bands of the area may be composed at
// the same time and give what composing the whole area gives.
void ComposeLayers(Engine& e, const Box& area, const ComposeSettings& settings) {
  GraphicsState& g = *e.graphics;
  DibSection& scene = g.scene.dib;
  const ScreenRect clip{static_cast<int32_t>(area.left), static_cast<int32_t>(area.top),
                        static_cast<int32_t>(area.right), static_cast<int32_t>(area.bottom)};
  const SceneState& sc = e.scene;

  if (!settings.backgroundHidden) {
    if (sc.bgX == -1) {
      CopyBackground(scene, area, g.background.dib, 0, 0, INT32_MAX, INT32_MAX);
    } else {
      FillBlack(scene, area);
      CopyBackground(scene, area, g.background.dib, sc.bgX, sc.bgY, sc.bgW, sc.bgH);
    }
  }
  if (!sc.allSpritesHidden) DrawSprites(e, kSpriteCount - 1, settings.humanz + 1, clip, settings.lowSpritesLeftOut);
  if (!sc.allSpritesHidden || e.switches.notEraseMan) DrawStandingPictures(e, settings.stands, clip);
  if (e.switches.windowBack) {
    ApplyColorFilters(e, clip);
    if (e.text.windowWanted) ComposeTextWindow(e, clip);
  }
  if (!sc.allSpritesHidden) DrawSprites(e, settings.humanz, 0, clip, settings.lowSpritesLeftOut);
  if (!e.switches.windowBack) ApplyColorFilters(e, clip);
}

// Worker threads that compose bands of a large area beside the calling
// thread. One refresh runs on them at a time.
class BandWorkers {
 public:
  static BandWorkers& Get() {
    static BandWorkers workers;
    return workers;
  }

  size_t Count() const { return threads_.size(); }

  // Runs job(i) for every i in 0 … count − 1, on the workers and the
  // calling thread, and returns when all have run.
  void Run(int64_t count, const std::function<void(int64_t)>& job) {
    std::lock_guard<std::mutex> one(runMutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      count_ = count;
      next_.store(0);
      busy_ = threads_.size();
      ++generation_;
    }
    wake_.notify_all();
    Work(job, count);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return busy_ == 0; });
    job_ = nullptr;
  }

  ~BandWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  BandWorkers() {
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned extra = std::min(cores > 1 ? cores - 1 : 0u, 7u);
    for (unsigned i = 0; i < extra; ++i) threads_.emplace_back([this] { Loop(); });
  }

  void Work(const std::function<void(int64_t)>& job, int64_t count) {
    for (int64_t i = next_.fetch_add(1); i < count; i = next_.fetch_add(1)) job(i);
  }

  void Loop() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
      if (stop_) return;
      seen = generation_;
      const std::function<void(int64_t)>* job = job_;
      const int64_t count = count_;
      lock.unlock();
      Work(*job, count);
      lock.lock();
      if (--busy_ == 0) done_.notify_one();
    }
  }

  std::mutex runMutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void(int64_t)>* job_ = nullptr;
  int64_t count_ = 0;
  std::atomic<int64_t> next_{0};
  size_t busy_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

// Rows composed together: a band of the scene surface stays in the
// processor's cache while every picture is drawn onto it.
constexpr int64_t kBandRows = 16;
// Areas smaller than this are composed on the calling thread alone.
constexpr int64_t kParallelPixels = 64 * 1024;

// DrawImage takes a cell beyond the last as the last and stores that in the
// picture. That is done here once for every picture the refresh draws,
// before bands are composed side by side, so that composing them only reads
// the pictures.
void SettleCells(Engine& e, const ComposeSettings& settings) {
  GraphicsState& g = *e.graphics;
  auto settle = [](DibImage& image) {
    if (image.cells < 1) image.cells = 1;
    if (image.cell >= image.cells) image.cell = image.cells - 1;
  };
  const SceneState& sc = e.scene;
  if (!sc.allSpritesHidden) {
    for (size_t n = 0; n < kSpriteCount; ++n) {
      const SpriteState& s = sc.sprites[n];
      if (s.tag.empty() || !s.visible || s.IsLayer() || (n <= 9 && settings.lowSpritesLeftOut)) continue;
      settle(g.sprites[n]);
    }
  }
  if (!sc.allSpritesHidden || e.switches.notEraseMan) {
    for (int i = 0; i < settings.stands.count; ++i) settle(g.stand[static_cast<size_t>(settings.stands.k[size_t(i)])]);
  }
}

// Composes the area (inclusive, cut to the screen and the scene surface).
void Compose(Engine& e, const Box& area) {
  ComposeSettings settings;
  settings.backgroundHidden = BackgroundHidden(e, e.app.screenWidth, e.app.screenHeight);
  settings.lowSpritesLeftOut = e.text.hiddenBySystemMenu && e.switches.saya;
  settings.humanz = std::clamp(e.scene.humanz, -1, kSpriteCount - 1);
  settings.stands = StandsToDraw(e);
  SettleCells(e, settings);

  // Layer plug-ins will draw through their own entry points, which need
  // not be safe to call from several threads: once layer sprites are drawn,
  // a refresh showing one composes on this thread alone.
  const int64_t rows = area.bottom - area.top + 1, pixels = rows * (area.right - area.left + 1);
  const int64_t bands = (rows + kBandRows - 1) / kBandRows;
  auto band = [&](int64_t i) {
    Box b = area;
    b.bottom = area.bottom - i * kBandRows;
    b.top = std::max(area.top, b.bottom - kBandRows + 1);
    ComposeLayers(e, b, settings);
  };
  BandWorkers* workers = pixels >= kParallelPixels && bands > 1 ? &BandWorkers::Get() : nullptr;
  if (workers != nullptr && workers->Count() > 0) {
    workers->Run(bands, band);
  } else {
    for (int64_t i = 0; i < bands; ++i) band(i);
  }

  // Bars and numbers draw glyphs through caches of the engine: on this
  // thread, over the whole area.
  const ScreenRect clip{static_cast<int32_t>(area.left), static_cast<int32_t>(area.top),
                        static_cast<int32_t>(area.right), static_cast<int32_t>(area.bottom)};
  if (!settings.lowSpritesLeftOut) DrawBarsAndNumbers(e, clip);
  if (e.text.windowWanted) {
    if (!e.switches.windowBack) ComposeTextWindow(e, clip);
    e.text.windowShown = true;
  }
}

}  // namespace

void RefreshScene(Engine& e) {
  const Box whole{0, 0, int64_t{e.app.screenWidth} - 1, int64_t{e.app.screenHeight} - 1};
  const DibSection& scene = e.graphics->scene.dib;
  if (!scene.exists || scene.BitCount() != 24) return;
  const Box area = Intersect(whole, Box{0, 0, scene.width - 1, scene.height - 1});
  if (!area.Empty()) Compose(e, area);
}

void RefreshScene(Engine& e, const ScreenRect& rect) {
  const DibSection& scene = e.graphics->scene.dib;
  if (!scene.exists || scene.BitCount() != 24) return;
  // The area reaches one pixel beyond the right and bottom edges.
  Box area{rect.left, rect.top, int64_t{rect.right} + 1, int64_t{rect.bottom} + 1};
  area = Intersect(area, Box{0, 0, int64_t{e.app.screenWidth} - 1, int64_t{e.app.screenHeight} - 1});
  area = Intersect(area, Box{0, 0, scene.width - 1, scene.height - 1});
  if (!area.Empty()) Compose(e, area);
}

}  // namespace tavrel
