#pragma once
// Where the game screen stands in a window that the player enlarged: scaled
// with its aspect kept, centred, black bars on the two remaining sides.
#include <cstdint>

namespace tavrel {

struct ViewRect {
  int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ViewRect&) const = default;
};

// The largest rectangle of the game screen's aspect that fits an output of
// outW x outH, centred. A game screen that fits exactly fills the output.
inline ViewRect FitGameScreen(int32_t outW, int32_t outH, int32_t gameW, int32_t gameH) {
  if (outW <= 0 || outH <= 0 || gameW <= 0 || gameH <= 0) return ViewRect{0, 0, outW, outH};
  ViewRect r;
  if (int64_t{outW} * gameH > int64_t{outH} * gameW) {
    // Wider than the game: bars left and right.
    r.h = outH;
    r.w = static_cast<int32_t>((int64_t{outH} * gameW * 2 + gameH) / (2 * int64_t{gameH}));
  } else {
    r.w = outW;
    r.h = static_cast<int32_t>((int64_t{outW} * gameH * 2 + gameW) / (2 * int64_t{gameW}));
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

// The game pixel under the window point (px, py), where the view stands at
// `view` in the same units. Points in the bars give coordinates outside
// 0 … gameW - 1 / 0 … gameH - 1 (negative on the left and top).
inline void WindowPointToGame(const ViewRect& view, int32_t gameW, int32_t gameH, int32_t px, int32_t py,
                              int32_t* gx, int32_t* gy) {
  auto map = [](int32_t p, int32_t origin, int32_t extent, int32_t game) {
    if (extent <= 0) return p;
    int64_t n = int64_t{p - origin} * game;
    // Rounds towards minus infinity, so that the pixel left of the view is -1.
    int64_t q = n / extent;
    if (n % extent != 0 && n < 0) --q;
    return static_cast<int32_t>(q);
  };
  *gx = map(px, view.x, view.w, gameW);
  *gy = map(py, view.y, view.h, gameH);
}

}  // namespace tavrel
