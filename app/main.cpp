// The tavrel program: runs the game in a folder.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/cli.h"
#include "app/engine.h"
#include "core/engine.h"
#include "platform/platform.h"

namespace {

// The stop request of the running engine, which the statement loop and
// every wait look at; null while there is no engine.
std::atomic<std::atomic<int>*> runningEngineStop{nullptr};

// SIGTERM, SIGINT and SIGHUP end the run as a timeout does, with the normal
// shutdown (the persistent data are written) and the exit code 128 + the
// signal number. A second signal finds the default action and ends the
// process at once, for a run whose engine no longer looks.
extern "C" void RequestStop(int signal) {
  std::atomic<int>* stop = runningEngineStop.load();
  if (!stop) _exit(128 + signal);
  int none = 0;
  stop->compare_exchange_strong(none, 128 + signal);
}

void InstallStopSignals() {
  struct sigaction action = {};
  action.sa_handler = &RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

// Points the signals at the engine for its lifetime.
class StopSignalsTo {
 public:
  explicit StopSignalsTo(tavrel::Engine& e) { runningEngineStop.store(&e.stopCode); }
  ~StopSignalsTo() { runningEngineStop.store(nullptr); }
  StopSignalsTo(const StopSignalsTo&) = delete;
  StopSignalsTo& operator=(const StopSignalsTo&) = delete;
};

}  // namespace

int main(int argc, char** argv) {
  InstallStopSignals();
  tavrel::EngineOptions options;
  int code = tavrel::ParseCommandLine(argc, argv, &options);
  if (code >= 0) return code;
  // The game folder is the working folder: games name their files relative
  // to it.
  if (chdir(options.gameDir.c_str()) != 0) {
    std::fprintf(stderr, "tavrel: cannot enter the game folder %s\n", options.gameDir.c_str());
    return tavrel::kExitBadCommandLine;
  }
  tavrel::Platform platform;
  std::string error;
  if (!tavrel::BootPlatform({.headless = options.headless, .virtualTime = options.virtualTime}, &platform, &error)) {
    std::fprintf(stderr, "tavrel: %s\n", error.c_str());
    return tavrel::kExitFatalError;
  }
  tavrel::Engine engine(std::move(options), std::move(platform));
  StopSignalsTo signals(engine);
  return tavrel::RunEngine(engine);
}
