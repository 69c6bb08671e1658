// The tavrel program: runs the game in a folder.
#include <cstdio>
#include <unistd.h>

#include "app/cli.h"
#include "app/engine.h"
#include "core/engine.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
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
  if (options.headless) {
    platform = tavrel::MakeHeadlessPlatform(options.virtualTime);
  } else {
    std::string error;
    platform = tavrel::MakeWindowPlatform(options.virtualTime, &error);
    if (!platform.video) {
      std::fprintf(stderr, "tavrel: cannot open a window: %s (use --headless to run without one)\n",
                   error.c_str());
      return tavrel::kExitFatalError;
    }
  }
  tavrel::Engine engine(std::move(options), std::move(platform));
  return tavrel::RunEngine(engine);
}
