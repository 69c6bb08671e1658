// The tavrel program in a real X window (a private Xvfb server, SDL's x11
// driver, real time): the processor time of a 1,000 ms crossfade at
// 800 x 600, and how presents follow the display's refresh.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/dib_image.h"

namespace tavrel::bench {
namespace {

const char kBinary[] = TAVREL_BINARY;

// A 24-bit bitmap file of a pattern that depends on `seed`.
std::string PatternBitmap(int w, int h, int seed) {
  DibSection d;
  d.Create(w, h, 24);
  for (int y = 0; y < h; ++y) {
    // The file's rows run bottom-up: file row y is picture row h - 1 - y.
    uint8_t* row = d.Row(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = static_cast<uint8_t>(x * seed + y);
      row[3 * x + 1] = static_cast<uint8_t>(y * 3 + seed);
      row[3 * x + 2] = static_cast<uint8_t>((x ^ y) + seed);
    }
  }
  return d.EncodeBmp();
}

std::vector<std::string> X11Env() {
  return {"SDL_VIDEODRIVER=x11", "DISPLAY=" + SharedX11Display(), "SDL_RENDER_DRIVER="};
}

// A game folder with the two 800 x 600 pictures and this *start.
struct Game {
  ScratchFolder folder;
  Game(const std::string& firstLine, const std::string& start, int w, int h) {
    folder.Write("a.bmp", PatternBitmap(w, h, 3));
    folder.Write("b.bmp", PatternBitmap(w, h, 7));
    folder.Write("0.txt", firstLine + "\n*define\ngame\n*start\n" + start + "\nend\n");
  }
};

// The cheapest of three runs of the game: the start-up and shutdown that a
// measured run contains too.
bool Baseline(const Game& game, ChildRun* best) {
  for (int i = 0; i < 3; ++i) {
    ChildRun run = RunChild({kBinary, game.folder.path()}, X11Env());
    if (!run.started || run.exitCode != 0) return false;
    if (i == 0 || run.cpuSeconds < best->cpuSeconds) *best = run;
  }
  return true;
}

// The whole process's processor time (user + system) for a game that shows
// one picture and crossfades to another over 1,000 ms (cpu_s; the goal is
// under 0.4 s), and the crossfade's own share, less a run whose second
// picture appears at once (effect_cpu_s).
void BM_Crossfade1000msX11(benchmark::State& state) {
  if (SkipWithoutX11(state)) return;
  static const Game fade(";mode800", "bg \"a.bmp\",1\nbg \"b.bmp\",10,1000", 800, 600);
  static const Game instant(";mode800", "bg \"a.bmp\",1\nbg \"b.bmp\",1", 800, 600);
  ChildRun base;
  if (!Baseline(instant, &base)) {
    state.SkipWithError("the program did not start and end cleanly");
    return;
  }
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    ChildRun run = RunChild({kBinary, fade.folder.path()}, X11Env());
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the crossfade game did not run cleanly");
      return;
    }
    if (run.wallSeconds - base.wallSeconds < 0.8) {
      state.SkipWithError("the crossfade took no time: effects are not drawn yet");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    cpu += run.cpuSeconds;
    wall += run.wallSeconds;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = cpu / runs;
  state.counters["effect_cpu_s"] = std::max(0.0, cpu / runs - base.cpuSeconds);
  state.counters["effect_wall_s"] = wall / runs - base.wallSeconds;
  state.counters["baseline_cpu_s"] = base.cpuSeconds;
}
BENCHMARK(BM_Crossfade1000msX11)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 120 presents in a row at 640 x 480 (grptest shows a picture in the window
// each time; it also loads the picture and writes its histogram, which is
// counted too). Paced to the display's refresh, they take about 120
// refresh periods (presents_per_s near the refresh rate, 60 Hz when the
// display does not say) and little processor time per present.
void BM_PacedPresentsX11(benchmark::State& state) {
  if (SkipWithoutX11(state)) return;
  static const Game presents("", "for %1=1 to 120\ngrptest \"a.bmp\"\nnext", 640, 480);
  static const Game none("", "", 640, 480);
  ChildRun base;
  if (!Baseline(none, &base)) {
    state.SkipWithError("the program did not start and end cleanly");
    return;
  }
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    ChildRun run = RunChild({kBinary, presents.folder.path()}, X11Env());
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the presenting game did not run cleanly");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    cpu += run.cpuSeconds;
    wall += run.wallSeconds;
  }
  const double runs = static_cast<double>(state.iterations());
  const double presentWall = std::max(1e-6, wall / runs - base.wallSeconds);
  state.counters["presents_per_s"] = 120 / presentWall;
  state.counters["cpu_ms_per_present"] = 1000 * std::max(0.0, cpu / runs - base.cpuSeconds) / 120;
  state.counters["cpu_percent_while_presenting"] = 100 * std::max(0.0, cpu / runs - base.cpuSeconds) / presentWall;
}
BENCHMARK(BM_PacedPresentsX11)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrel::bench
