// The tavrel program, headless in real time, waiting for a click: the
// processor time that a click wait with the animated cursor costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/bench_support.h"
#include "graphics/dib_image.h"
#include "platform/text_encoding.h"

namespace tavrel::bench {
namespace {

const char kBinary[] = TAVREL_BINARY;

// The default cursor picture: three 16 x 16 cells, so that the cursor of
// the click wait animates back and forth every 160 ms.
std::string CursorPicture() {
  DibImage image;
  image.CreateSurface(48, 16);
  image.FillRect(0, 0, 48, 16, 0x000000);
  for (int k = 0; k < 3; ++k) image.FillRect(16 * k + 4, 4, 16 * k + 12, 12, 0x3050F0u + 0x202020u * k);
  return image.dib.EncodeBmp();
}

// A game that prints one line and waits at its end for the click that
// the input gives after `waitMs`, or prints it without a wait.
struct WaitGame {
  ScratchFolder folder;
  WaitGame(bool clickWait, int waitMs) {
    folder.Write("cursor0.bmp", CursorPicture());
    const std::string line = clickWait ? "待つ@\n" : "待つ\n";
    folder.Write("0.txt", Utf8ToSjis("*define\ngame\n*start\n" + line + "end\n"));
    folder.Write("input.txt", std::to_string(waitMs) + " click 10 10\n");
  }
  ChildRun Run() const {
    return RunChild({kBinary, "--headless", "--input", folder.path() + "/input.txt", folder.path()});
  }
};

// Processor time (user + system) of the whole process for a 3 s click wait
// (cpu_s), and the wait's share of one core: the extra processor time over
// the extra wall time, against a run of the same line without the wait
// (wait_core_percent; the goal is under 1 %).
void BM_ClickWaitWithAnimatedCursor(benchmark::State& state) {
  static const WaitGame waiting(true, 3000);
  static const WaitGame none(false, 0);
  ChildRun base;
  for (int i = 0; i < 3; ++i) {
    ChildRun run = none.Run();
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the program did not start and end cleanly");
      return;
    }
    if (i == 0 || run.cpuSeconds < base.cpuSeconds) base = run;
  }
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    ChildRun run = waiting.Run();
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the waiting game did not run cleanly");
      return;
    }
    if (run.wallSeconds - base.wallSeconds < 2.5) {
      state.SkipWithError("the click wait did not wait");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    cpu += run.cpuSeconds;
    wall += run.wallSeconds;
  }
  const double runs = static_cast<double>(state.iterations());
  const double extraWall = wall / runs - base.wallSeconds;
  const double extraCpu = std::max(0.0, cpu / runs - base.cpuSeconds);
  state.counters["cpu_s"] = cpu / runs;
  state.counters["baseline_cpu_s"] = base.cpuSeconds;
  state.counters["wait_wall_s"] = extraWall;
  state.counters["wait_core_percent"] = extraWall > 0 ? 100.0 * extraCpu / extraWall : 0;
}
BENCHMARK(BM_ClickWaitWithAnimatedCursor)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
}  // namespace tavrel::bench
