#pragma once
// The engine: the whole state of one run, one member per subsystem, so that
// every handler reaches what it needs through the engine it is given and a
// test can start a fresh engine in-process.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "app/app_window.h"
#include "app/engine_options.h"
#include "app/message_pump.h"
#include "commands/control_flow.h"
#include "commands/option_switches.h"
#include "commands/result_register.h"
#include "commands/script_random.h"
#include "debug/debug_state.h"
#include "graphics/drawing.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "input/buttons.h"
#include "input/input_state.h"
#include "input/traps.h"
#include "interp/call_stack.h"
#include "interp/dispatch.h"
#include "interp/expression.h"
#include "interp/labels.h"
#include "interp/script_image.h"
#include "interp/varstore.h"
#include "persist/persist.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/instance_lock.h"
#include "resources/library_cache.h"
#include "resources/resource_state.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/sound_state.h"
#include "text/lookback.h"
#include "text/text_state.h"

namespace tavrel {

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

  // Text and input as far as the core needs them.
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

  // Ending the run from outside the statement loop: the --timeout watchdog
  // or the statement budget sets the exit code; the loop and the pumps see it.
  std::atomic<int> stopCode{0};
  int64_t statementsLeft = -1;
  bool started = false;  // past the single-instance check: shutdown writes data
};

// Runs a whole engine: start-up, the define phase, the game, shutdown.
// Returns the exit code.
int RunEngine(Engine& e);

// Ends the run now if a timeout or the statement budget asked for it.
void CheckStopRequest(Engine& e);

// Returns the game to its start state and sets the ScriptPos to *start.
void ResetGame(Engine& e);

// True while the skip key (Ctrl, or Ctrl and Alt under ctrlalt) is held and
// the game window is in front.
bool IsSkipKeyHeld(const Engine& e);
// True while the key is held and the game window is in front.
bool KeyHeld(const Engine& e, int virtualKey);

// Shows a message box; in headless mode its caption and text go to the
// error stream and it is answered at once. Caption and text in Shift-JIS.
BoxAnswer MessageBoxSjis(Engine& e, std::string_view caption, std::string_view text,
                         BoxButtons buttons, BoxIcon icon, bool ownedByWindow = true);

// Shows the screen surface in the window.
void PresentScreen(Engine& e);
// Shows the picture in `graphics->shown` (which a caller has changed, as
// effects do frame by frame) in the window.
void PresentShown(Engine& e);

}  // namespace tavrel
