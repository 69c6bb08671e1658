#pragma once
// The engine: the whole state of one run, one member per subsystem, so that
// every handler reaches what it needs through the engine it is given and a
// test can start a fresh engine in-process.
//
// This header stands just above the ground: it holds only data (each
// subsystem's state header, the platform's drivers), never a subsystem's
// functions, so that every floor of the engine may include it.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_state.h"
#include "core/shell_state.h"
#include "debug/debug_state.h"
#include "graphics/graphics_state.h"
#include "input/input_state.h"
#include "interp/interp_state.h"
#include "persist/persist_state.h"
#include "platform/clock/clock.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/instance_lock.h"
#include "platform/video/video.h"
#include "resources/resource_state.h"
#include "sound/sound_state.h"
#include "text/text_state.h"
#include "wait/waiter_state.h"

namespace tavrel {

// How an engine run was asked for: the command line, or a test.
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

// Where the engine reads and writes files.
struct GameFolders {
  PathResolver game{"."};  // the game folder: scripts, pictures, config.txt
  PathResolver save{"."};  // saves and persistent data
  std::string tempDir;     // TempDir: private, removed at exit
};

struct Engine {
  Engine(EngineOptions options, Platform platform);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Clock& clock() { return *platform.clock; }
  VideoDriver& video() { return *platform.video; }

  EngineOptions options;
  Platform platform;
  GameFolders folders;
  InstanceLock instanceLock;
  FILE* transcript = nullptr;

  // Application shell.
  AppWindow app;
  EngineFlags flags;

  // The wait service: the message queue, its sources and the wait hooks.
  PumpState pump;

  // Graphics.
  std::unique_ptr<GraphicsState> graphics = std::make_unique<GraphicsState>();
  ImageLoadSettings imageLoad;
  SceneState scene;
  EffectState effects;
  DrawingState drawing;

  // Resources and archives.
  ResourceState resources;

  // Script interpreter core.
  ScriptImage script;
  int32_t pos = 0;  // ScriptPos: the read position of the loop and every reader
  LabelTable labels;
  VarStore vars;
  ExprScratch expr;
  ExprPlans exprPlans;
  CallStack stack;
  UserCommands userCommands;
  CommandCache commandCache;
  ScriptHooks hooks;
  int32_t readerDepth = 0;
  ResultRegister result;
  ScriptRandom random;
  OptionSwitches switches;
  LibraryCache execDllLibraries;
  DebugState debug;
  PersistentState persist;

  // Text and input.
  TextState text;
  WaitState wait;
  LookbackState lookback;
  InputState input;
  TrapState traps;
  ButtonState buttons;

  // Sound.
  SoundState sound;
  SoundEffectState soundEffects;
  MusicState music;

  // Ending the run from outside the statement loop: the --timeout watchdog,
  // the statement budget or a signal (SIGTERM, SIGINT, SIGHUP) sets the exit
  // code; the loop and the pumps see it.
  std::atomic<int> stopCode{0};
  int64_t statementsLeft = -1;
  bool started = false;  // past the single-instance check: shutdown writes data
};

}  // namespace tavrel
