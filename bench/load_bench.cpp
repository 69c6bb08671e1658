// Start-up cost of a large game: reading 20 MiB of script from ten files
// into the ScriptImage and indexing its 10,000 labels. The files are written
// once; the page cache is warm after the first iteration, as it is for a
// game started a second time.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/labels.h"
#include "interp/script_image.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"

namespace tavrel::bench {
namespace {

constexpr int kFiles = 10;
constexpr size_t kBytesPerFile = size_t{2} << 20;  // 20 MiB in all
constexpr int kLabels = 10000;                      // the table's limit

// A line of Japanese text: hiragana (Shift-JIS 0x82 0x9F … 0x82 0xF1) with
// a click-wait mark.
void AppendTextLine(std::mt19937& rng, std::string& out) {
  int chars = 20 + static_cast<int>(rng() % 30);
  for (int i = 0; i < chars; ++i) {
    out += static_cast<char>(0x82);
    out += static_cast<char>(0x9F + rng() % 0x53);
  }
  out += rng() % 4 == 0 ? "\\\n" : "@\n";
}

void AppendCommandLine(std::mt19937& rng, std::string& out, int labels) {
  auto r = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
  char line[160];
  switch (r(6)) {
    case 0:
      std::snprintf(line, sizeof line, "mov %%%u,%%%u+%u\n", r(200), r(200), r(1000));
      break;
    case 1:
      std::snprintf(line, sizeof line, "if %%%u >= %u gosub *label%05u\n", r(200), r(10),
                    r(static_cast<unsigned>(labels)));
      break;
    case 2:
      std::snprintf(line, sizeof line, "bg \"cg\\bg%03u.bmp\",10,1000\n", r(300));
      break;
    case 3:
      std::snprintf(line, sizeof line, "\tdwave 0,\"voice\\v%05u.wav\"\n", r(50000));
      break;
    case 4:
      std::snprintf(line, sizeof line, "; scene %u\n", r(1000));
      break;
    default:
      std::snprintf(line, sizeof line, "\n");
      break;
  }
  out += line;
}

// The game folder, written on first use and removed at exit.
const ScratchFolder& BigGame() {
  static const ScratchFolder folder;
  static const bool written = [] {
    std::mt19937 rng(20240601);
    // Labels are spread evenly: the first two are *define and *start.
    const size_t labelEvery = kBytesPerFile * kFiles / kLabels;
    int labels = 0;
    for (int f = 0; f < kFiles; ++f) {
      std::string text;
      text.reserve(kBytesPerFile + 256);
      if (f == 0) {
        text += "*define\ngame\n*start\n";
        labels = 2;
      }
      size_t nextLabel = labelEvery;
      while (text.size() < kBytesPerFile) {
        if (text.size() >= nextLabel && labels < kLabels) {
          char label[32];
          std::snprintf(label, sizeof label, "*label%05d\n", labels);
          text += label;
          ++labels;
          nextLabel += labelEvery;
        } else if (rng() % 3 == 0) {
          AppendCommandLine(rng, text, kLabels);
        } else {
          AppendTextLine(rng, text);
        }
      }
      // The last file takes any labels the rounding left over.
      while (f == kFiles - 1 && labels < kLabels) {
        char label[32];
        std::snprintf(label, sizeof label, "*label%05d\n", labels++);
        text += label;
      }
      if (!folder.Write(std::to_string(f) + ".txt", text)) std::abort();
    }
    return true;
  }();
  (void)written;
  return folder;
}

std::unique_ptr<Engine> MakeEngine() {
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  auto e = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
  e->folders.game = PathResolver(BigGame().path());
  return e;
}

// Reports what was loaded, and fails the benchmark when it is not the
// whole game.
void Report(benchmark::State& state, const Engine& e) {
  if (static_cast<int>(e.labels.entries.size()) != kLabels) {
    state.SkipWithError("the label table does not hold every label");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * e.script.length);
  state.counters["script_MiB"] = static_cast<double>(e.script.length) / (1 << 20);
  state.counters["labels"] = static_cast<double>(e.labels.entries.size());
}

// The goal: both steps together under 50 ms.
void BM_LoadAndIndexScript(benchmark::State& state) {
  BigGame();
  std::unique_ptr<Engine> e = MakeEngine();
  try {
    for (auto _ : state) {
      // A fresh resolver, as at start-up: the folder listing is read too.
      e->folders.game = PathResolver(BigGame().path());
      LoadScriptImage(*e);
      BuildLabelTable(*e);
      benchmark::DoNotOptimize(e->labels.entries.data());
    }
  } catch (const FatalError&) {
    state.SkipWithError("the script did not load");
    return;
  }
  Report(state, *e);
}
BENCHMARK(BM_LoadAndIndexScript)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two steps alone, to see where the time goes.
void BM_LoadScriptImage(benchmark::State& state) {
  BigGame();
  std::unique_ptr<Engine> e = MakeEngine();
  for (auto _ : state) {
    e->folders.game = PathResolver(BigGame().path());
    LoadScriptImage(*e);
    benchmark::DoNotOptimize(e->script.bytes.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * e->script.length);
}
BENCHMARK(BM_LoadScriptImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildLabelTable(benchmark::State& state) {
  BigGame();
  std::unique_ptr<Engine> e = MakeEngine();
  LoadScriptImage(*e);
  try {
    for (auto _ : state) {
      BuildLabelTable(*e);
      benchmark::DoNotOptimize(e->labels.entries.data());
    }
  } catch (const FatalError&) {
    state.SkipWithError("the labels did not index");
    return;
  }
  Report(state, *e);
}
BENCHMARK(BM_BuildLabelTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tavrel::bench
