// The tavrel program: runs the game in a folder.
#include <cstdio>
#include <string>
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
  std::string error;
  if (!tavrel::BootPlatform({.headless = options.headless, .virtualTime = options.virtualTime}, &platform, &error)) {
    std::fprintf(stderr, "tavrel: %s\n", error.c_str());
    return tavrel::kExitFatalError;
  }
  tavrel::Engine engine(std::move(options), std::move(platform));
  return tavrel::RunEngine(engine);
}
