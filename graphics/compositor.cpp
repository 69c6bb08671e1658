#include "graphics/compositor.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/box.h"
#include "graphics/draw_image.h"
#include "graphics/drawing.h"
#include "graphics/graphics_state.h"
#include "text/text_layer.h"

namespace tavrel {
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
      // Layer sprites are drawn by their layer plug-in (its Draw entry gets
      // the scene surface's pixels and the clip rectangle), through the
      // layer host; without one they draw nothing.
      if (e.scene.drawLayerSprite) e.scene.drawLayerSprite(e, n, clip);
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
