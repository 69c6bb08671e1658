// The tavrel program, headless in real time, waiting: the processor time
// that a click wait with the animated cursor and a button wait over 100
// sprite buttons cost.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>

#include "bench/bench_support.h"
#include "core/dib_image.h"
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

// A 20 x 20 picture of two cells for sprite buttons: dark, then light.
std::string ButtonPicture() {
  DibImage image;
  image.CreateSurface(40, 20);
  image.FillRect(0, 0, 20, 20, 0x303030);
  image.FillRect(20, 0, 40, 20, 0xD0D0D0);
  return image.dib.EncodeBmp();
}

// A game folder with a start script (after *start) and scripted input.
struct BenchGame {
  ScratchFolder folder;
  BenchGame(const std::string& start, const std::string& input) {
    folder.Write("cursor0.bmp", CursorPicture());
    folder.Write("b.bmp", ButtonPicture());
    folder.Write("0.txt", Utf8ToSjis("*define\ngame\n*start\n" + start + "end\n"));
    folder.Write("input.txt", input);
  }
  ChildRun Run() const {
    return RunChild({kBinary, "--headless", "--input", folder.path() + "/input.txt", folder.path()});
  }
};

// The processor time of the fastest of three runs of a game.
bool Baseline(benchmark::State& state, const BenchGame& game, ChildRun* base) {
  for (int i = 0; i < 3; ++i) {
    ChildRun run = game.Run();
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the program did not start and end cleanly");
      return false;
    }
    if (i == 0 || run.cpuSeconds < base->cpuSeconds) *base = run;
  }
  return true;
}

// Runs the waiting game and reports its processor time (cpu_s) and the
// wait's share of one core: the extra processor time over the extra wall
// time, against the same game without the wait (wait_core_percent).
void MeasureWait(benchmark::State& state, const BenchGame& waiting, const BenchGame& none, double minWaitSeconds) {
  ChildRun base;
  if (!Baseline(state, none, &base)) return;
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    ChildRun run = waiting.Run();
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the waiting game did not run cleanly");
      return;
    }
    if (run.wallSeconds - base.wallSeconds < minWaitSeconds) {
      state.SkipWithError("the wait did not wait");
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

// A line printed with or without a click wait at its end, clicked after 3 s
// (goal: under 1 % of a core while waiting).
void BM_ClickWaitWithAnimatedCursor(benchmark::State& state) {
  static const BenchGame waiting("待つ@\n", "3000 click 10 10\n");
  static const BenchGame none("待つ\n", "");
  MeasureWait(state, waiting, none, 2.5);
}
BENCHMARK(BM_ClickWaitWithAnimatedCursor)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// 100 sprite buttons in a 10 x 10 grid; the pointer rests on one of them.
std::string HundredButtons() {
  std::string script = "btndef \"\"\n";
  for (int n = 0; n < 100; ++n) {
    const std::string x = std::to_string(40 + (n % 10) * 30), y = std::to_string(40 + (n / 10) * 30);
    script += "lsp " + std::to_string(n) + ",\":c/2,0,3;b.bmp\"," + x + "," + y + "\n";
    script += "spbtn " + std::to_string(n) + "," + std::to_string(n + 1) + "\n";
  }
  return script;
}

// A button wait over 100 sprite buttons, the pointer still on one of them for
// 3 s (goal: under 2 % of a core).
void BM_ButtonWaitStillPointer(benchmark::State& state) {
  static const BenchGame waiting(HundredButtons() + "btnwait %0\n", "10 move 45 45\n3000 click 45 45\n");
  static const BenchGame none(HundredButtons(), "");
  MeasureWait(state, waiting, none, 2.5);
}
BENCHMARK(BM_ButtonWaitStillPointer)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// The same wait with the pointer moving to another button every 16 ms for
// 3 s: each move redraws the two faces that change.
std::string SweepingPointer() {
  std::string input;
  for (int t = 10, k = 0; t < 3000; t += 16, ++k) {
    const int n = k % 100;
    input += std::to_string(t) + " move " + std::to_string(45 + (n % 10) * 30) + " " +
             std::to_string(45 + (n / 10) * 30) + "\n";
  }
  return input + "3000 click 5 5\n";
}

void BM_ButtonWaitMovingPointer(benchmark::State& state) {
  static const BenchGame waiting(HundredButtons() + "btnwait %0\n", SweepingPointer());
  static const BenchGame none(HundredButtons(), "");
  MeasureWait(state, waiting, none, 2.5);
}
BENCHMARK(BM_ButtonWaitMovingPointer)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
}  // namespace tavrel::bench
