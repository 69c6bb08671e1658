#pragma once
// How an engine run was asked for: the command line, or a test.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/scripted_input.h"

namespace tavrel {

struct EngineOptions {
  std::string gameDir = ".";
  bool headless = false;
  bool virtualTime = false;
  std::vector<ScriptedEvent> input;  // scripted player input (--input)
  int32_t autoClickMs = -1;    // --auto-click; -1 = off
  double timeoutSeconds = 0;   // --timeout; 0 = none
  std::string transcriptPath;  // --transcript; empty = none
  std::string saveDir;         // --save-dir; empty = the game folder
  // Where fatal errors and headless message boxes are written (UTF-8).
  FILE* errorStream = stderr;
  // For fuzzing: the run ends as a timeout does after this many statements;
  // -1 = no budget.
  int64_t statementBudget = -1;
};

// Exit codes of a run.
constexpr int kExitNormal = 0;
constexpr int kExitFatalError = 1;
constexpr int kExitBadCommandLine = 2;
constexpr int kExitTimeout = 3;

}  // namespace tavrel
