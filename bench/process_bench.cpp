// The tavrel program as a process: start-up of a small game until its window
// is shown, with its peak memory. (The waits are measured in wait_bench.cpp.)
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace tavrel::bench {
namespace {

const char kBinary[] = TAVREL_BINARY;

// A game whose *start ends the run at once: the process ends right after
// the window was shown, so its whole run is the start-up (plus a shutdown
// with nothing to write).
const ScratchFolder& EndAtOnceGame() {
  static const ScratchFolder folder;
  static const bool written = folder.Write("0.txt", "*define\ngame\n*start\nend\n");
  (void)written;
  return folder;
}

// Runs the program on the game `iterations` times; reports the wall time of
// each run and the largest peak resident size.
void MeasureStartUp(benchmark::State& state, const std::vector<std::string>& env,
                    const std::vector<std::string>& extraArgs) {
  std::vector<std::string> argv = {kBinary};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  argv.push_back(EndAtOnceGame().path());
  int64_t peakKiB = 0;
  double worst = 0;
  for (auto _ : state) {
    ChildRun run = RunChild(argv, env);
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the program did not start and end cleanly");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    peakKiB = std::max(peakKiB, run.peakRssKiB);
    worst = std::max(worst, run.wallSeconds);
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024;
  state.counters["slowest_ms"] = worst * 1000;
}

// The peak that RunChild reports is the child's own: /bin/true spawned by
// this process while it holds 200 MiB reports about its own 1 MiB
// (child_peak_MiB), not the parent's pages. An error when it does not.
void BM_ChildPeakBesideLargeParent(benchmark::State& state) {
  constexpr size_t kParentBytes = size_t{200} << 20;
  std::vector<uint8_t> held(kParentBytes, 1);
  benchmark::DoNotOptimize(held.data());
  int64_t peakKiB = 0;
  for (auto _ : state) {
    ChildRun run = RunChild({"/bin/true"});
    if (!run.started || run.exitCode != 0 || run.peakRssKiB <= 0) {
      state.SkipWithError("/bin/true did not run, or its peak could not be read");
      return;
    }
    peakKiB = std::max(peakKiB, run.peakRssKiB);
  }
  state.counters["child_peak_MiB"] = static_cast<double>(peakKiB) / 1024;
  state.counters["parent_held_MiB"] = static_cast<double>(kParentBytes >> 20);
  if (peakKiB > 16 * 1024) state.SkipWithError("the child's peak includes the parent's memory");
}
BENCHMARK(BM_ChildPeakBesideLargeParent)->Iterations(5)->Unit(benchmark::kMillisecond);

// The goal: under 150 ms and 60 MiB. --virtual-time skips the pause after
// the window is shown, which is not start-up work.
void BM_StartUpDummyVideo(benchmark::State& state) {
  MeasureStartUp(state, {"SDL_VIDEODRIVER=dummy"}, {"--virtual-time"});
}
BENCHMARK(BM_StartUpDummyVideo)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same with a real X window (on the private Xvfb server).
void BM_StartUpX11(benchmark::State& state) {
  if (SkipWithoutX11(state)) return;
  MeasureStartUp(state, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + SharedX11Display()}, {"--virtual-time"});
}
BENCHMARK(BM_StartUpX11)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrel::bench
