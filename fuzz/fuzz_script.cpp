// Fuzz target: arbitrary bytes as the script of a game, run headless in
// virtual time with a statement budget. A fatal script error or any exit
// code is an ordinary outcome; a crash, a sanitizer report, a leak or a run
// that outlives the engine's own timeout is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/engine.h"
#include "core/engine.h"
#include "platform/platform.h"
#include "platform/system/folders.h"

namespace {

using namespace tavrel;

// Commands that reach outside the game folder (start programs, open the
// desktop, load libraries, create or delete files by any path), separated
// by commas. Inputs that name one are not run: a mutated path could touch
// the machine's own files.
constexpr std::string_view kUnsafeCommands = TAVREL_FUZZ_UNSAFE_COMMANDS;

// True when the input holds an unsafe command name in any letter case. A
// command name is read from the script bytes as they are, so this finds
// every way the script could call one.
bool NamesUnsafeCommand(const uint8_t* data, size_t size) {
  std::string lowered(reinterpret_cast<const char*>(data), size);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  size_t start = 0;
  while (start < kUnsafeCommands.size()) {
    size_t comma = kUnsafeCommands.find(',', start);
    if (comma == std::string_view::npos) comma = kUnsafeCommands.size();
    if (lowered.find(kUnsafeCommands.substr(start, comma - start)) != std::string::npos) return true;
    start = comma + 1;
  }
  return false;
}

// One game folder and one save folder for the whole process, emptied
// before every input so that no run sees files of the one before.
struct Folders {
  std::string root, game, save;
  FILE* devNull = nullptr;

  Folders() {
    root = MakePrivateTempFolder();
    if (root.empty()) std::abort();
    game = root + "/game";
    save = root + "/save";
    devNull = std::fopen("/dev/null", "w");
    if (!devNull) std::abort();
  }
  ~Folders() {
    RemoveFolderTree(root);
    std::fclose(devNull);
  }
  void Empty() {
    RemoveFolderTree(game);
    RemoveFolderTree(save);
    MakeFolders(game);
    MakeFolders(save);
  }
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (NamesUnsafeCommand(data, size)) return -1;
  Folders& f = TheFolders();
  f.Empty();
  FILE* script = std::fopen((f.game + "/0.txt").c_str(), "wb");
  if (!script || std::fwrite(data, 1, size, script) != size || std::fclose(script) != 0) std::abort();

  EngineOptions options;
  options.gameDir = f.game;
  options.saveDir = f.save;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = f.devNull;
  options.statementBudget = 20000;
  // Long virtual waits and restart loops end here (a run of the budget
  // takes a few milliseconds otherwise). The fuzzer's own -timeout must be
  // longer than this and shorter than this plus the watchdog's grace period
  // of 5 s, after which the process ends without a report (run.sh uses 3 s).
  options.timeoutSeconds = 0.3;
  // Click waits end by themselves, as under --auto-click.
  options.autoClickMs = 100;
  Engine engine(std::move(options), MakeHeadlessPlatform(true));
  RunEngine(engine);
  return 0;
}
