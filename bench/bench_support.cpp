#include "bench/bench_support.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

#include "platform/system/folders.h"

extern char** environ;

namespace tavrel::bench {
namespace {

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// The current environment with `extra` added; an extra entry replaces the
// variable of the same name.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** p = environ; *p; ++p) {
    std::string entry(*p);
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// What the spawned child does before it becomes the program: everything
// prepared by the parent, so that the child, which shares the parent's
// memory until exec, only makes system calls.
struct SpawnPlan {
  const char* path;
  char* const* argv;
  char* const* envp;
  int standardFds[3];   // become the child's 0, 1 and 2
  int errorFd;          // receives errno when exec fails (closed by exec)
  sigset_t signalMask;  // the parent's, restored just before exec
  bool traced;          // written by the child: its parent traces it
};

int BecomeProgram(void* argument) {
  SpawnPlan& plan = *static_cast<SpawnPlan*>(argument);
  // Traced, the child stops at its exit with its memory still mapped, so
  // that its own peak resident size can be read.
  plan.traced = ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0;
  for (int fd = 0; fd < 3; ++fd) dup2(plan.standardFds[fd], fd);
  sigprocmask(SIG_SETMASK, &plan.signalMask, nullptr);
  execve(plan.path, plan.argv, plan.envp);
  const int error = errno;
  (void)!write(plan.errorFd, &error, sizeof error);
  _exit(127);
}

// Starts the child as posix_spawn does (sharing the parent's memory and
// suspending the parent until exec, so nothing of the parent is copied),
// with every signal blocked meanwhile; the child's pid, or -1.
pid_t SpawnTraced(SpawnPlan& plan) {
  // The child's own small stack: it must not write over the frames of the
  // suspended parent.
  std::vector<char> stack(64 * 1024);
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &plan.signalMask);
  const pid_t pid = clone(BecomeProgram, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
  pthread_sigmask(SIG_SETMASK, &plan.signalMask, nullptr);
  return pid;
}

// VmHWM of a process in KiB; 0 when it cannot be read.
int64_t PeakResidentKiB(pid_t pid) {
  const std::string name = "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return 0;
  char line[256];
  long long kib = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmHWM: %lld", &kib) == 1) break;
  }
  std::fclose(f);
  return kib;
}

// Lets the traced child run to its end, passing every signal on, and reads
// its peak resident size at its exit stop; returns it (0 when the child
// ended without that stop). The child is not reaped.
int64_t FollowToExit(pid_t pid) {
  bool exitStopAsked = false;
  for (;;) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WSTOPPED | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (info.si_code != CLD_TRAPPED) return 0;  // it ended (killed) without the exit stop
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return 0;
    const int event = status >> 16;
    if (!exitStopAsked) {
      // The first stop, right after exec. A later exec (a wrapper script
      // starting the real program) stops as an event, not with a SIGTRAP
      // that would have to be passed on.
      const long options = PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL;
      ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(options));
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
      exitStopAsked = true;
    } else if (event == PTRACE_EVENT_EXIT) {
      const int64_t peak = PeakResidentKiB(pid);
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
      return peak;
    } else if (event != 0) {
      ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    } else {
      ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(WSTOPSIG(status))));
    }
  }
}

// Voluntary context switches of all the threads of a process so far.
int64_t SleepsOf(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return 0;
  int64_t sleeps = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    FILE* f = std::fopen((tasks + "/" + entry->d_name + "/status").c_str(), "r");
    if (!f) continue;
    char line[256];
    long long n = 0;
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "voluntary_ctxt_switches: %lld", &n) == 1) {
        sleeps += n;
        break;
      }
    }
    std::fclose(f);
  }
  closedir(dir);
  return sleeps;
}

// Collects the child's standard output until it closes, and meanwhile a
// sample of the child every kSampleSeconds (when its clock is known).
void ReadOutputAndTrace(int fd, pid_t pid, const clockid_t* childClock, std::chrono::steady_clock::time_point start,
                        ChildRun* run) {
  double nextSample = 0;
  for (;;) {
    const double now = SecondsSince(start);
    if (childClock && now >= nextSample) {
      timespec t{};
      if (clock_gettime(*childClock, &t) == 0) {
        const double cpu = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
        run->trace.push_back({now, cpu, SleepsOf(pid)});
      }
      nextSample = now + kSampleSeconds;
    }
    pollfd p{fd, POLLIN, 0};
    const int timeoutMs = childClock ? std::max(1, static_cast<int>((nextSample - now) * 1000)) : -1;
    if (poll(&p, 1, timeoutMs) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    run->out.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

ScratchFolder::ScratchFolder() : path_(MakePrivateTempFolder()) {
  if (path_.empty()) std::abort();
}

ScratchFolder::~ScratchFolder() { RemoveFolderTree(path_); }

bool ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  std::string full = path_ + "/" + name;
  MakeFolders(full.substr(0, full.find_last_of('/')));
  FILE* f = std::fopen(full.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

ChildRun RunChild(const std::vector<std::string>& argvIn, const std::vector<std::string>& extraEnv) {
  ChildRun run;
  const std::string path = argvIn[0].find('/') == std::string::npos ? FindProgram(argvIn[0]) : argvIn[0];
  if (path.empty()) return run;
  std::vector<std::string> argv = argvIn;
  std::vector<std::string> env = MergedEnvironment(extraEnv);
  std::vector<char*> argp = Pointers(argv), envp = Pointers(env);
  int out[2], error[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(error, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  const int nullIn = open("/dev/null", O_RDONLY | O_CLOEXEC), nullOut = open("/dev/null", O_WRONLY | O_CLOEXEC);
  SpawnPlan plan{path.c_str(), argp.data(), envp.data(), {nullIn, out[1], nullOut}, error[1], {}, false};
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = SpawnTraced(plan);
  for (int fd : {nullIn, nullOut, out[1], error[1]}) close(fd);
  int execError = 0;
  const bool execFailed = pid > 0 && read(error[0], &execError, sizeof execError) == sizeof execError;
  close(error[0]);
  if (pid <= 0 || execFailed) {
    if (pid > 0) waitpid(pid, nullptr, 0);
    close(out[0]);
    return run;
  }
  run.started = true;
  clockid_t childClock;
  const bool haveClock = clock_getcpuclockid(pid, &childClock) == 0;
  std::thread reader([&] { ReadOutputAndTrace(out[0], pid, haveClock ? &childClock : nullptr, start, &run); });
  int status = 0;
  rusage usage{};
  run.peakRssKiB = plan.traced ? FollowToExit(pid) : 0;
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.wallSeconds = SecondsSince(start);
  reader.join();
  close(out[0]);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return run;
}

SpanRates RatesBetween(const ChildRun& run, double from, double to) {
  const ChildSample* first = nullptr;
  const ChildSample* last = nullptr;
  for (const ChildSample& s : run.trace) {
    if (s.wallSeconds < from || s.wallSeconds > to) continue;
    if (!first) first = &s;
    last = &s;
  }
  SpanRates rates;
  if (!first || last == first) return rates;
  const double seconds = last->wallSeconds - first->wallSeconds;
  rates.valid = true;
  rates.coreShare = (last->cpuSeconds - first->cpuSeconds) / seconds;
  rates.wakesPerSecond = static_cast<double>(last->sleeps - first->sleeps) / seconds;
  return rates;
}

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t colon = dirs.find(':', start);
    std::string dir = dirs.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return "";
}

bool HaveProgram(const std::string& name) { return !FindProgram(name).empty(); }

VirtualDisplay::VirtualDisplay() {
  if (!HaveProgram("Xvfb")) return;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Xvfb writes the number of the display it chose to the descriptor given
  // with -displayfd once it accepts clients.
  std::vector<std::string> argv = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"};
  std::vector<char*> argp = Pointers(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  pid_t pid;
  int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argp.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
    char c[16];
    ssize_t n = read(fds[0], c, sizeof c);
    if (n <= 0) break;
    number.append(c, static_cast<size_t>(n));
  }
  close(fds[0]);
  size_t end = number.find('\n');
  if (end != std::string::npos && end > 0) display_ = ":" + number.substr(0, end);
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  int status;
  waitpid(pid_, &status, 0);
}

const std::string& SharedX11Display() {
  static const VirtualDisplay display;
  return display.display();
}

bool SkipWithoutX11(benchmark::State& state) {
  if (!SharedX11Display().empty()) return false;
  state.SkipWithError("Xvfb is not available");
  for (auto _ : state) {
  }
  return true;
}

namespace {

std::string KeyOf(const ProgramRun& program) {
  std::string key;
  for (const std::vector<std::string>* list : {&program.argv, &program.env}) {
    for (const std::string& s : *list) key += s + '\n';
    key += '\n';
  }
  return key;
}

// The median by processor time of three runs of the game without the wait,
// remembered for the process; false when it did not run cleanly.
bool Baseline(const ProgramRun& none, ChildRun* base) {
  static std::map<std::string, ChildRun> known;
  const std::string key = KeyOf(none);
  if (auto found = known.find(key); found != known.end()) {
    *base = found->second;
    return true;
  }
  std::vector<ChildRun> runs;
  for (int i = 0; i < 3; ++i) {
    runs.push_back(none.Run());
    if (!runs.back().started || runs.back().exitCode != 0) return false;
  }
  std::sort(runs.begin(), runs.end(), [](const ChildRun& a, const ChildRun& b) { return a.cpuSeconds < b.cpuSeconds; });
  *base = known[key] = runs[1];
  return true;
}

}  // namespace

void MeasureWait(benchmark::State& state, const ProgramRun& waiting, const ProgramRun& none, double minWaitSeconds) {
  // What is left out at each end of the span that only waits.
  constexpr double kMarginSeconds = 0.3;
  ChildRun base;
  if (!Baseline(none, &base)) {
    state.SkipWithError("the game without the wait did not run cleanly");
    return;
  }
  double cpu = 0, wall = 0, waitShare = 0, wakes = 0;
  for (auto _ : state) {
    const ChildRun run = waiting.Run();
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the waiting game did not run cleanly");
      return;
    }
    if (run.wallSeconds - base.wallSeconds < minWaitSeconds) {
      state.SkipWithError("the wait did not wait");
      return;
    }
    const SpanRates waitRates = RatesBetween(run, base.wallSeconds + kMarginSeconds, run.wallSeconds - kMarginSeconds);
    if (!waitRates.valid) {
      state.SkipWithError("the program was not sampled while it waited");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    cpu += run.cpuSeconds;
    wall += run.wallSeconds;
    waitShare += waitRates.coreShare;
    wakes += waitRates.wakesPerSecond;
  }
  const double runs = static_cast<double>(state.iterations());
  const double extraWall = wall / runs - base.wallSeconds;
  const double extraCpu = cpu / runs - base.cpuSeconds;
  state.counters["wait_core_percent"] = 100 * waitShare / runs;
  state.counters["wakes_per_s"] = wakes / runs;
  state.counters["extra_core_percent"] = 100 * extraCpu / extraWall;
  state.counters["wait_wall_s"] = extraWall;
  state.counters["cpu_s"] = cpu / runs;
  state.counters["baseline_cpu_s"] = base.cpuSeconds;
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

namespace {

// Seconds of one memcpy, from `copies` in a row.
double CopySeconds(uint8_t* to, const uint8_t* from, size_t bytes, int copies) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < copies; ++i) {
    std::memcpy(to, from, bytes);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
  }
  return SecondsSince(start) / copies;
}

// Seconds of one step, from `steps` in a row.
double StepSeconds(const std::function<void()>& step, int steps) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) {
    step();
    benchmark::ClobberMemory();
  }
  return SecondsSince(start) / steps;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

double CachedCopySeconds(size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  double best = 1e9;
  for (int round = 0; round < 5; ++round) best = std::min(best, CopySeconds(b.data(), a.data(), bytes, 50));
  return best;
}

void MeasureInRoundsAgainstCopy(benchmark::State& state, size_t bytes, const std::vector<Contender>& contenders,
                                int stepsPerRound) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  // Slot 0 is the copy, slot k the contender k - 1.
  const size_t slots = contenders.size() + 1;
  auto timeSlot = [&](size_t slot, int steps) {
    return slot == 0 ? CopySeconds(b.data(), a.data(), bytes, steps) : StepSeconds(contenders[slot - 1].step, steps);
  };
  for (size_t slot = 0; slot < slots; ++slot) timeSlot(slot, 1);  // first touches, not counted
  std::vector<std::vector<double>> seconds(slots), ratios(slots);
  size_t round = 0;
  for (auto _ : state) {
    std::vector<double> took(slots);
    for (size_t k = 0; k < slots; ++k) {
      const size_t slot = (round + k) % slots;
      took[slot] = timeSlot(slot, stepsPerRound);
    }
    for (size_t slot = 0; slot < slots; ++slot) {
      seconds[slot].push_back(took[slot]);
      ratios[slot].push_back(took[slot] / took[0]);
    }
    ++round;
  }
  state.counters["memcpy_us"] = Median(seconds[0]) * 1e6;
  for (size_t slot = 1; slot < slots; ++slot) {
    const std::string& name = contenders[slot - 1].name;
    state.counters[name + "_us"] = Median(seconds[slot]) * 1e6;
    state.counters[name + "_x_memcpy_median"] = Median(ratios[slot]);
  }
}

}  // namespace tavrel::bench
