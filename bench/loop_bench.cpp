// The statement loop on a tight arithmetic loop, beside the same loop in
// Python 3 and Lua 5.4 run in the same benchmark:
//
//   for %1=1 to N
//   add %2,%1
//   if %1 mod 3 = 0 add %3,1
//   next
//
// Statements are counted as the commands the engine dispatches: per
// iteration add, if and next, plus the add of every third iteration (the
// rest of an if line is a statement of its own), and the for and end once.
// loop_steps also counts what the loop steps over between statements (line
// ends), as the statement budget does.
//
// The engine runs in-process, headless and in virtual time; the cost of a
// run without the loop (start-up, shutdown) is measured first and taken
// off. Python and Lua time their loop themselves, so their start-up is not
// counted either; both run the loop inside a function with local variables,
// the fast form of each.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "app/engine.h"
#include "bench/bench_support.h"
#include "core/engine.h"
#include "platform/platform.h"

namespace tavrel::bench {
namespace {

constexpr int64_t kIterations = 3'000'000;

std::string LoopScript(int64_t n) {
  return "*define\ngame\n*start\nfor %1=1 to " + std::to_string(n) +
         "\nadd %2,%1\nif %1 mod 3 = 0 add %3,1\nnext\nend\n";
}

int64_t StatementsOf(int64_t n) { return 1 + 3 * n + n / 3 + 1; }

// The 32-bit sum the engine's %2 ends with, and the count of %3.
int32_t ExpectedSum(int64_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n * (n + 1) / 2)));
}

struct EngineResult {
  bool ok = false;
  double seconds = 0;
  int64_t loopSteps = 0;
};

// Runs the loop game in-process; seconds is the wall time of the whole run.
// countSteps: run with a statement budget, which counts the loop's steps but
// slows it (a budget is watched before every statement), so timed runs go
// without one.
EngineResult RunEngineLoop(const ScratchFolder& game, const ScratchFolder& save, int64_t n,
                           bool countSteps = false) {
  EngineResult r;
  if (!game.Write("0.txt", LoopScript(n))) return r;
  EngineOptions options;
  options.gameDir = game.path();
  options.saveDir = save.path();
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  constexpr int64_t kBudget = std::numeric_limits<int64_t>::max() / 2;
  if (countSteps) options.statementBudget = kBudget;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  auto start = std::chrono::steady_clock::now();
  int code = RunEngine(e);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.loopSteps = countSteps ? kBudget - e.statementsLeft : 0;
  r.ok = code == kExitNormal && e.vars.num[2] == ExpectedSum(n) && e.vars.num[3] == n / 3;
  return r;
}

struct ChildResult {
  bool ok = false;
  double seconds = 0;
};

// Parses "SECONDS SUM COUNT" from a child and checks its results; the sum
// is compared modulo 2^32.
ChildResult ParseChild(const ChildRun& run, int64_t n) {
  ChildResult r;
  double seconds = 0;
  long long sum = 0, count = 0;
  if (!run.started || run.exitCode != 0) return r;
  if (std::sscanf(run.out.c_str(), "%lf %lld %lld", &seconds, &sum, &count) != 3) return r;
  r.ok = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sum))) == ExpectedSum(n) && count == n / 3;
  r.seconds = seconds;
  return r;
}

ChildResult RunPython(int64_t n) {
  std::string code =
      "import time\n"
      "def loop(n):\n"
      "    b = 0\n"
      "    c = 0\n"
      "    for i in range(1, n + 1):\n"
      "        b += i\n"
      "        if i % 3 == 0:\n"
      "            c += 1\n"
      "    return b, c\n"
      "t = time.perf_counter()\n"
      "b, c = loop(" + std::to_string(n) + ")\n"
      "t = time.perf_counter() - t\n"
      "print('%.9f %d %d' % (t, b, c))\n";
  return ParseChild(RunChild({"python3", "-c", code}), n);
}

// os.clock is the process's processor time, which for this loop is its run
// time; Lua has no finer wall clock of its own.
ChildResult RunLua(int64_t n) {
  std::string code =
      "local function loop(n)\n"
      "  local b, c = 0, 0\n"
      "  for i = 1, n do\n"
      "    b = b + i\n"
      "    if i % 3 == 0 then c = c + 1 end\n"
      "  end\n"
      "  return b, c\n"
      "end\n"
      "local t = os.clock()\n"
      "local b, c = loop(" + std::to_string(n) + ")\n"
      "t = os.clock() - t\n"
      "print(string.format('%.9f %d %d', t, b, c))\n";
  return ParseChild(RunChild({"lua5.4", "-e", code}), n);
}

void BM_StatementLoop(benchmark::State& state) {
  ScratchFolder game, save;
  // The fixed cost of a run: the same game with a loop that runs 0 times,
  // best of five.
  double fixed = std::numeric_limits<double>::max();
  for (int i = 0; i < 5; ++i) {
    EngineResult r = RunEngineLoop(game, save, 0);
    if (!r.ok) {
      state.SkipWithError("the empty loop game did not run");
      return;
    }
    fixed = std::min(fixed, r.seconds);
  }
  const bool havePython = HaveProgram("python3"), haveLua = HaveProgram("lua5.4");
  double engineSeconds = 0, pythonSeconds = 0, luaSeconds = 0;
  const int64_t loopStepsPerRun = RunEngineLoop(game, save, kIterations, true).loopSteps;
  for (auto _ : state) {
    EngineResult r = RunEngineLoop(game, save, kIterations);
    if (!r.ok) {
      state.SkipWithError("the engine computed a wrong result");
      return;
    }
    double net = std::max(r.seconds - fixed, 1e-9);
    state.SetIterationTime(net);
    engineSeconds += net;
    if (havePython) {
      ChildResult p = RunPython(kIterations);
      if (!p.ok) {
        state.SkipWithError("python3 computed a wrong result or failed");
        return;
      }
      pythonSeconds += p.seconds;
    }
    if (haveLua) {
      ChildResult l = RunLua(kIterations);
      if (!l.ok) {
        state.SkipWithError("lua5.4 computed a wrong result or failed");
        return;
      }
      luaSeconds += l.seconds;
    }
  }
  const double runs = static_cast<double>(state.iterations());
  const double statements = static_cast<double>(StatementsOf(kIterations)) * runs;
  state.counters["statements_per_s"] = statements / engineSeconds;
  state.counters["loop_steps_per_s"] = static_cast<double>(loopStepsPerRun) * runs / engineSeconds;
  state.counters["fixed_run_ms"] = fixed * 1000;
  // How many times faster the engine runs the loop than each language
  // (the same statements counted the same way on both sides).
  if (havePython) {
    state.counters["python_statements_per_s"] = statements / pythonSeconds;
    state.counters["engine_vs_python"] = pythonSeconds / engineSeconds;
  }
  if (haveLua) {
    state.counters["lua_statements_per_s"] = statements / luaSeconds;
    state.counters["engine_vs_lua"] = luaSeconds / engineSeconds;
  }
  if (!havePython || !haveLua) state.SetLabel("python3 or lua5.4 missing: make deps");
}
BENCHMARK(BM_StatementLoop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrel::bench
