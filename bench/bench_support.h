#pragma once
// Helpers shared by the benchmarks: scratch folders, files, child processes
// measured from outside (their processor time, their own peak memory,
// samples along the run), waits measured on them, and pixel work measured
// against a memcpy.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace tavrel::bench {

// A private folder, removed with its content when the object goes.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file below the folder (creating sub-folders); false on failure.
  bool Write(const std::string& name, const std::string& bytes) const;

 private:
  std::string path_;
};

// The child at a moment of its run, all its threads together.
struct ChildSample {
  double wallSeconds = 0;  // since the spawn
  double cpuSeconds = 0;   // processor time so far
  int64_t sleeps = 0;      // times a thread gave up the processor to wait (voluntary context switches)
};

// A finished child process.
struct ChildRun {
  bool started = false;
  int exitCode = -1;       // 128 + signal when killed
  double wallSeconds = 0;  // from just before spawning to the end of wait4
  double cpuSeconds = 0;   // user + system time of the child
  // The child program's own peak resident size (VmHWM), read at its exit;
  // 0 when it could not be read. ru_maxrss cannot serve: exec carries the
  // peak of the spawning process's memory over into it, so a child of a
  // 200 MiB benchmark would report 200 MiB.
  int64_t peakRssKiB = 0;
  std::vector<ChildSample> trace;  // every kSampleSeconds of the run
  std::string out;                 // standard output
};
constexpr double kSampleSeconds = 0.05;

// Runs argv[0] (searched in PATH when it has no '/') with the current
// environment plus `extraEnv` ("NAME=value" entries, which win), standard
// error discarded, and waits for it.
ChildRun RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv = {});

// What the child did between the wall times `from` and `to` of its run,
// from the samples of its trace nearest inside that span: the share of one
// core it used (0 … 1 per busy core) and how often its threads woke up
// (each sleep ends in a wake). valid is false when the span holds fewer
// than two samples.
struct SpanRates {
  bool valid = false;
  double coreShare = 0;
  double wakesPerSecond = 0;
};
SpanRates RatesBetween(const ChildRun& run, double from, double to);

// The full name of the executable of that name in PATH; empty when there is
// none.
std::string FindProgram(const std::string& name);
// True when an executable of that name is found in PATH.
bool HaveProgram(const std::string& name);

// A private X server (Xvfb) for the benchmarks that show a real window;
// display() is empty when none could be started.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

// One Xvfb server for every benchmark that shows a real window; empty when
// none could be started.
const std::string& SharedX11Display();
// Marks the benchmark as skipped when there is no X server; true then.
bool SkipWithoutX11(benchmark::State& state);

// One way of running a program: its command line and the variables it adds
// to the environment.
struct ProgramRun {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  ChildRun Run() const { return RunChild(argv, env); }
};

// Measures a waiting command in real time: `waiting` runs a game with the
// wait, `none` the same game without it, and the wait must make the run at
// least minWaitSeconds longer. Reports, over the iterations:
//   wait_core_percent   the share of one core while the program only waits:
//                       its processor time over wall time from 0.3 s after
//                       the point where the game without the wait ends to
//                       0.3 s before its own end (leaving out the wait's
//                       start, its end and the shutdown); the figure the
//                       goals are about;
//   wakes_per_s         how often its threads woke up in that span;
//   extra_core_percent  the extra processor time of the whole run over its
//                       extra wall time against the game without the wait,
//                       which counts the wait's start and end too, and
//                       varies by the start-up's few milliseconds;
//   wait_wall_s, cpu_s, baseline_cpu_s.
// The game without the wait runs three times (the median by processor time
// counts) and once per process for each distinct command line.
void MeasureWait(benchmark::State& state, const ProgramRun& waiting, const ProgramRun& none, double minWaitSeconds);

// Seconds since the time point, on the steady clock.
double SecondsSince(std::chrono::steady_clock::time_point since);

// Seconds of one memcpy of `bytes` bytes between two buffers that stay in
// the cache (the best of several rounds): the yardstick the picture
// benchmarks report their ratios against.
double CachedCopySeconds(size_t bytes);

// One of several ways of doing the same work, measured side by side.
struct Contender {
  std::string name;
  std::function<void()> step;
};

// Runs `stepsPerRound` steps of each contender and as many memcpy of
// `bytes` bytes (the yardstick of CachedCopySeconds), one round an
// iteration, the order turning by one from round to round, so that every
// figure of one run comes from the same moments of the machine. Reports
// for each contender NAME_us, the median over the rounds of its step, and
// NAME_x_memcpy_median, the median over the rounds of its step over the
// copy in the same round; and memcpy_us, the copy's median.
void MeasureInRoundsAgainstCopy(benchmark::State& state, size_t bytes, const std::vector<Contender>& contenders,
                                int stepsPerRound);

// Runs `step` once an iteration and reports it against one cached copy of
// `bytes` bytes: x_memcpy, the mean step over the copy; x_memcpy_best, the
// fastest step over the fastest copy (what the machine does when other
// programs leave it alone); memcpy_us, the copy itself.
template <typename Step>
void MeasureAgainstCopy(benchmark::State& state, size_t bytes, Step step) {
  double seconds = 0, best = 1e9;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const double took = SecondsSince(start);
    seconds += took;
    best = std::min(best, took);
    benchmark::ClobberMemory();
  }
  const double copy = CachedCopySeconds(bytes);
  state.counters["x_memcpy"] = seconds / static_cast<double>(state.iterations()) / copy;
  state.counters["x_memcpy_best"] = best / copy;
  state.counters["memcpy_us"] = copy * 1e6;
}

}  // namespace tavrel::bench
