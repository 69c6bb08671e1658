/*
 * Turns the command line into EngineOptions, or into an exit code when no engine is to start. The
 * options bound straight to the caller's struct keep their defaults when not given, while the game
 * folder and the input file go through locals because they are checked first. The call has to come
 * before main enters the game folder, since relative paths are completed with the folder current
 * at that moment.
 */
#include "app/cli.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#include "app/scripted_input.h"
#include "core/engine.h"
#include "interp/script_image.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/system/folders.h"

namespace tavrel {
namespace {

// Falls back to "." when getcwd fails, for instance on a path too long for the buffer.
std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

// Paths on the command line are relative to where the command was given,
// though the engine then works in the game folder.
std::string FromHere(const std::string& path) {
  // An empty path stays empty because it means "not given"; from /work, "saves" becomes
  // "/work/saves".
  if (path.empty() || path[0] == '/') return path;
  return CurrentFolder() + "/" + path;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, EngineOptions* options) {
  CLI::App app{"Tavrel runs visual novels and adventure games written in their Shift-JIS script language.",
               "tavrel"};
  app.set_version_flag("--version", std::string("tavrel ") + TAVREL_VERSION_STRING);
  std::string gameDir = ".";
  std::string inputFile;
  app.add_option("GAME_DIR", gameDir, "the game folder (default: the current folder)");
  app.add_flag("--headless", options->headless,
               "no window and no audio device; message boxes are answered at once and written to standard error");
  app.add_flag("--virtual-time", options->virtualTime,
               "the engine clock advances only when the engine sleeps or waits; every run is identical");
  app.add_option("--input", inputFile, "scripted player input, one event a line: TIME ACTION ARGS");
  // The check refuses -1, the value for off, so the wait is left off by omitting the option; 0 is
  // accepted.
  app.add_option("--auto-click", options->autoClickMs,
                 "a left click whenever a click wait has seen no input for MS ms of engine time (a choice: its first option)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--timeout", options->timeoutSeconds, "end the run after SECONDS of wall time (exit code 3)")
      ->check(CLI::PositiveNumber);
  app.add_option("--transcript", options->transcriptPath, "append every TextChunk the script prints to FILE");
  app.add_option("--save-dir", options->saveDir, "where save files and persistent data go");
  app.footer(
      "Exit codes: 0 the game ended normally, 1 a fatal script or data error, 2 a bad command line, a "
      "missing game folder or a folder that holds no script, 3 --timeout reached.");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // exit() prints the help, version or error text and returns 0 for the first two; CLI11's own
    // error numbers all become exit code 2.
    int code = app.exit(error);
    return code == 0 ? kExitNormal : kExitBadCommandLine;
  }

  std::string absoluteGame = AbsolutePath(gameDir);
  // X_OK on a folder is the right to enter it, which main's chdir needs.
  if (absoluteGame.empty() || access(absoluteGame.c_str(), X_OK) != 0) {
    std::cerr << "tavrel: the game folder " << gameDir << " does not exist\n";
    return kExitBadCommandLine;
  }
  PathResolver game(absoluteGame);
  if (!FolderHoldsScript(game)) {
    std::cerr << "tavrel: no script in the folder " << absoluteGame << " (looked for " << ScriptSourceNames()
              << ")\n";
    return kExitBadCommandLine;
  }
  options->gameDir = absoluteGame;
  options->transcriptPath = FromHere(options->transcriptPath);
  options->saveDir = FromHere(options->saveDir);
  if (!inputFile.empty()) {
    std::string text, error;
    if (!ReadWholeFile(FromHere(inputFile), &text)) {
      std::cerr << "tavrel: cannot read the input file " << inputFile << "\n";
      return kExitBadCommandLine;
    }
    // Screenshot paths are completed now, while the current folder is still the command's.
    if (!ParseScriptedInput(text, CurrentFolder(), &options->input, &error)) {
      std::cerr << "tavrel: " << inputFile << ": " << error << "\n";
      return kExitBadCommandLine;
    }
  }
  return -1;
}

}  // namespace tavrel
