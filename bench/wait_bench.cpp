// The tavrel program in real time, waiting: the share of a core that each
// waiting command takes, headless and in a real X window, with nothing
// animating and with the click cursor and a sprite animating; and a button
// wait over 100 sprite buttons with the pointer still or moving.
//
// Goals: with nothing animating every wait under 0.3 % of a core; with the
// click cursor and one 200 x 200 sprite of four cells animating, under 1 %;
// the button wait over 100 buttons under 2 %.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/dib_image.h"
#include "platform/text_encoding.h"

namespace tavrel::bench {
namespace {

const char kBinary[] = TAVREL_BINARY;

// How long each wait lasts, and how much longer than the game without it a
// run must take to count.
constexpr int kWaitMs = 2000;
constexpr double kMinWaitSeconds = 1.6;

// A picture of `cells` cells of w x h, each cell a square of its own colour
// on black.
std::string CellsPicture(int cells, int w, int h) {
  DibImage image;
  image.CreateSurface(w * cells, h);
  image.FillRect(0, 0, w * cells, h, 0x000000);
  for (int k = 0; k < cells; ++k) {
    image.FillRect(w * k + w / 4, h / 4, w * k + 3 * w / 4, 3 * h / 4,
                   0x3050F0u + 0x202020u * static_cast<uint32_t>(k));
  }
  return image.dib.EncodeBmp();
}

// A game folder: the pictures the waits use, the start script (after
// *start) and the scripted input. The default cursor pictures have three
// 16 x 16 cells, so that the click cursor animates back and forth every
// 160 ms; one.bmp is a cursor of one cell, which does not animate.
class WaitGame {
 public:
  WaitGame(const std::string& start, const std::string& input) {
    folder_.Write("cursor0.bmp", CellsPicture(3, 16, 16));
    folder_.Write("cursor1.bmp", CellsPicture(3, 16, 16));
    folder_.Write("one.bmp", CellsPicture(1, 16, 16));
    folder_.Write("b.bmp", CellsPicture(2, 20, 20));
    folder_.Write("dot.bmp", CellsPicture(2, 8, 8));
    folder_.Write("anim.bmp", CellsPicture(4, 200, 200));
    folder_.Write("0.txt", Utf8ToSjis("*define\ngame\n*start\n" + start + "end\n"));
    folder_.Write("input.txt", input);
  }

  ProgramRun Headless() const { return {Arguments(true), {}}; }
  ProgramRun InX11Window() const {
    return {Arguments(false), {"SDL_VIDEODRIVER=x11", "DISPLAY=" + SharedX11Display()}};
  }

 private:
  // A wait that the scripted input fails to end stops the run after 30 s,
  // as an error, instead of holding the benchmarks.
  std::vector<std::string> Arguments(bool headless) const {
    std::vector<std::string> argv = {kBinary, "--timeout", "30", "--input", folder_.path() + "/input.txt"};
    if (headless) argv.push_back("--headless");
    argv.push_back(folder_.path());
    return argv;
  }

  ScratchFolder folder_;
};

// One folder per distinct game, so that games without the wait that several
// benchmarks share are measured once.
const WaitGame& GameOf(const std::string& start, const std::string& input) {
  static std::map<std::string, std::unique_ptr<WaitGame>> games;
  std::unique_ptr<WaitGame>& game = games[start + '\0' + input];
  if (!game) game = std::make_unique<WaitGame>(start, input);
  return *game;
}

// `count` sprite buttons of 20 x 20 in rows of ten from (40, 40), 30 px
// apart.
std::string SpriteButtons(int count) {
  std::string script = "btndef \"\"\n";
  for (int n = 0; n < count; ++n) {
    const std::string x = std::to_string(40 + (n % 10) * 30), y = std::to_string(40 + (n / 10) * 30);
    script += "lsp " + std::to_string(n) + ",\":c/2,0,3;b.bmp\"," + x + "," + y + "\n";
    script += "spbtn " + std::to_string(n) + "," + std::to_string(n + 1) + "\n";
  }
  return script;
}

const std::string kEnd = std::to_string(kWaitMs);
const std::string kClickAtEnd = kEnd + " click 10 10\n";
// Twenty characters, printed one by one over kWaitMs.
const std::string kLine = "あいうえおかきくけこさしすせそたちつてと\n";
const std::string kCharacterMs = std::to_string(kWaitMs / 20);

// A waiting command: the game runs `before`, then `wait` (or `none` in the
// game without the wait), with scripted input `input` (or `noneInput`).
struct WaitCase {
  const char* name;
  std::string before, wait, none, input, noneInput;
};

const WaitCase kWaitCases[] = {
    {"click_wait", "", "待つ@\n", "待つ\n", kClickAtEnd, ""},
    {"page_wait", "", "待つ\\\n", "待つ\n", kClickAtEnd, ""},
    // The pointer rests on a button; a click beside the buttons ends the
    // wait.
    {"button_wait", SpriteButtons(10), "btnwait %0\n", "", "10 move 45 45\n" + kEnd + " click 5 5\n", ""},
    // The default window's first option is at (21, 16), 26 x 28 px a cell.
    {"choice_wait", "", "select \"一\", *picked, \"二\", *picked\n*picked\n", "", kEnd + " click 26 21\n", ""},
    // The viewer is opened with the wheel in a click wait and left with the
    // wheel from its newest page; without the wait the click wait is
    // clicked at once.
    {"lookback", "textspeed 0\nあ\ntextclear\n■@\n", "", "",
     "100 wheel 1\n" + std::to_string(kWaitMs + 100) + " wheel -1\n" + std::to_string(kWaitMs + 200) + " click 10 10\n",
     "100 click 10 10\n"},
    // A slow text speed, against the same line at once.
    {"text_pacing", "", "textspeed " + kCharacterMs + "\n" + kLine, "textspeed 0\n" + kLine, "", ""},
    {"wait", "", "wait " + kEnd + "\n", "", "", ""},
    {"delay", "", "delay " + kEnd + "\n", "", "", ""},
    {"waittimer", "resettimer\n", "waittimer " + kEnd + "\n", "", "", ""},
    // A small sprite of two cells shown once, kWaitMs / 2 each: its cycle
    // ends kWaitMs after it was loaded.
    {"spwait", "lsp 40, \":c/2," + std::to_string(kWaitMs / 2) + ",1;dot.bmp\", 600, 10\nprint 1\n", "spwait 40\n", "",
     "", ""},
    {"lrclick", "", "lrclick\n", "", kClickAtEnd, ""},
};

// Nothing animates: the click cursors have one cell. Or the default
// cursors animate, and one 200 x 200 sprite of four cells changes its cell
// every 100 ms.
const char kNothingAnimating[] = "setcursor 0, \":l;one.bmp\", 0, 0\nsetcursor 1, \":l;one.bmp\", 0, 0\n";
const char kAnimating[] = "lsp 50, \":c/4,100,0;anim.bmp\", 400, 250\nprint 1\n";

void MeasureWaitCase(benchmark::State& state, const WaitCase& c, const std::string& prelude, bool x11) {
  if (x11 && SkipWithoutX11(state)) return;
  const WaitGame& waiting = GameOf(prelude + c.before + c.wait, c.input);
  const WaitGame& none = GameOf(prelude + c.before + c.none, c.noneInput);
  if (x11) {
    MeasureWait(state, waiting.InX11Window(), none.InX11Window(), kMinWaitSeconds);
  } else {
    MeasureWait(state, waiting.Headless(), none.Headless(), kMinWaitSeconds);
  }
}

// BM_Wait/<command>/<idle|animated>/<headless|x11>, one run each.
bool RegisterWaitBenchmarks() {
  for (const bool x11 : {false, true}) {
    for (const bool animated : {false, true}) {
      for (const WaitCase& c : kWaitCases) {
        const std::string name =
            std::string("BM_Wait/") + c.name + (animated ? "/animated" : "/idle") + (x11 ? "/x11" : "/headless");
        const std::string prelude = animated ? kAnimating : kNothingAnimating;
        benchmark::RegisterBenchmark(
            name.c_str(), [&c, prelude, x11](benchmark::State& state) { MeasureWaitCase(state, c, prelude, x11); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
      }
    }
  }
  return true;
}
const bool kWaitBenchmarksRegistered = RegisterWaitBenchmarks();

// A button wait over 100 sprite buttons in a 10 x 10 grid, the pointer
// still on one of them for 3 s (goal: under 2 % of a core).
void BM_ButtonWaitStillPointer(benchmark::State& state) {
  const WaitGame& waiting = GameOf(SpriteButtons(100) + "btnwait %0\n", "10 move 45 45\n3000 click 45 45\n");
  const WaitGame& none = GameOf(SpriteButtons(100), "");
  MeasureWait(state, waiting.Headless(), none.Headless(), 2.5);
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
  const WaitGame& waiting = GameOf(SpriteButtons(100) + "btnwait %0\n", SweepingPointer());
  const WaitGame& none = GameOf(SpriteButtons(100), "");
  MeasureWait(state, waiting.Headless(), none.Headless(), 2.5);
}
BENCHMARK(BM_ButtonWaitMovingPointer)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
}  // namespace tavrel::bench
