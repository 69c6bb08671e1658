#include "app/engine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <unistd.h>

#include "app/window_proc.h"
#include "commands/command_state.h"
#include "commands/game_reset.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/animation.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "interp/labels.h"
#include "interp/script_image.h"
#include "interp/script_loop.h"
#include "interp/varstore.h"
#include "persist/persist.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "platform/text_encoding.h"
#include "resources/resource_state.h"
#include "sound/all_sound.h"
#include "sound/cd_audio.h"
#include "sound/sound_hooks.h"
#include "sound/sound_service.h"
#include "text/lookback.h"
#include "text/message_box.h"
#include "text/text_defaults.h"
#include "text/text_state.h"
#include "wait/message_pump.h"

namespace tavrel {
namespace {

constexpr int kWindowedShowPauseMs = 500;
constexpr int kGamePhasePauseMs = 5;

// The folder for saves and persistent data: --save-dir, else the game
// folder, else (when the game folder is read-only) a folder of the user's.
std::string ChooseSaveFolder(const EngineOptions& o, const std::string& gameDir) {
  if (!o.saveDir.empty()) {
    MakeFolders(o.saveDir);
    return o.saveDir;
  }
  if (IsWritableFolder(gameDir)) return gameDir;
  std::string own = UserDataFolder() + "/tavrel/" + BaseName(gameDir);
  MakeFolders(own);
  return own;
}

// config.txt: a line beginning with "cdfadeoff" sets CdFadeOff; nothing
// else is recognised. Lines are taken 255 bytes at a time: the rest of a
// longer line counts as a line of its own, so that a game whose long
// config.txt line happens to carry "cdfadeoff" at byte 255 keeps its
// setting.
void ReadConfigTxt(Engine& e) {
  constexpr size_t kLineMax = 255;
  std::optional<std::string> path = e.folders.game.Find("config.txt");
  std::string content;
  if (!path || !ReadWholeFile(*path, &content)) return;
  size_t start = 0;
  while (start < content.size()) {
    size_t lf = content.find('\n', start);
    size_t end = lf == std::string::npos ? content.size() : lf + 1;
    if (end - start > kLineMax) end = start + kLineMax;
    if (std::string_view(content.data() + start, end - start).starts_with("cdfadeoff")) e.app.cdFadeOff = true;
    start = end;
  }
}

// Start-up up to the engine loop. False when the run must end at once
// (*exitCode says how).
bool StartUp(Engine& e, int* exitCode) {
  std::string gameDir = AbsolutePath(e.options.gameDir);
  if (gameDir.empty()) gameDir = e.options.gameDir;
  e.folders.game = PathResolver(gameDir);
  e.folders.save = PathResolver(ChooseSaveFolder(e.options, gameDir));

  if (!e.instanceLock.Acquire(e.folders.save.root())) {
    // A refused start is no success: the exit code says so.
    MessageBoxSjis(e, Utf8ToSjis("起動エラー"), Utf8ToSjis("同時に二つ実行しないでください"), BoxButtons::kOk,
                   BoxIcon::kError, false);
    *exitCode = kExitFatalError;
    return false;
  }
  e.started = true;

  int depth = e.video().DisplayBitsPerPixel();
  if (depth == 1 || depth == 4 || depth == 8) {
    MessageBoxSjis(e, Utf8ToSjis("起動エラー"),
                   Utf8ToSjis("このプログラムの実行にはハイカラー以上の環境が必要です。"), BoxButtons::kOk,
                   BoxIcon::kNone, false);
    *exitCode = kExitFatalError;
    return false;
  }
  e.random.Seed(e.clock().NowMs());

  e.folders.tempDir = MakePrivateTempFolder();
  if (e.folders.tempDir.empty()) {
    MessageBoxSjis(e, Utf8ToSjis("起動エラー"), Utf8ToSjis("一時フォルダを作成できません。"), BoxButtons::kOk,
                   BoxIcon::kError, false);
    *exitCode = kExitFatalError;
    return false;
  }

  if (!e.options.transcriptPath.empty()) {
    e.transcript = std::fopen(e.options.transcriptPath.c_str(), "ab");
    if (!e.transcript) {
      std::string text = "cannot write the transcript " + e.options.transcriptPath;
      WriteToErrorStream(e, "tavrel", text);
      *exitCode = kExitBadCommandLine;
      return false;
    }
  }
  e.pump.scripted = e.options.input;

  std::string error;
  if (!e.video().CreateMainWindow(e.app.screenWidth, e.app.screenHeight, &error)) {
    WriteToErrorStream(e, "tavrel", "cannot open the window: " + error);
    *exitCode = kExitFatalError;
    return false;
  }
  e.app.fullScreen = false;
  return true;
}

// The screen-sized surfaces and the glyph scratch surface, black.
void CreateSurfaces(Engine& e) {
  GraphicsState& g = *e.graphics;
  const int32_t w = e.app.screenWidth, h = e.app.screenHeight;
  for (DibImage* surface : {&g.screen, &g.shown, &g.scene, &g.background, &g.work}) surface->CreateSurface(w, h);
  g.glyphScratch.CreateSurface(128, 128);
}

// Steps 1 to 9 of the engine loop: defaults, the script, the labels, and the
// define phase.
void StartEngine(Engine& e) {
  e.userCommands.names.Clear();
  e.hooks = ScriptHooks{};
  e.text = TextState{};
  e.text.defaultFontFace = DefaultFontFaceName();
  e.wait = WaitState{};
  e.lookback = LookbackState{};
  e.switches = OptionSwitches{};
  e.imageLoad = ImageLoadSettings{};
  ResetEffects(e.effects);
  e.resources.archive = ArchiveSettings{};
  e.resources.unpackers.clear();
  // errorsave, filelog, labellog and globalon are never cleared: a restart
  // keeps them even when its define block does not give them again.
  e.app.cdTrack = -1;
  e.app.versionLine = "Tavrel Version 2.49";
  e.app.creditLine = "Copyright (C) the Tavrel developers";
  ResetVarStore(e.vars);

  e.random.Seed(e.clock().NowMs());
  LoadScriptImage(e);
  ResetScene(e.scene, e.app.screenWidth, e.app.screenHeight);
  CreateSurfaces(e);
  ReadGlobalVariables(e);
  e.flags.defineReset = false;
  BuildLabelTable(e);
  ScriptLoop(e, true);
  ReadLogs(e);
  LoadDefaultLookbackButtons(e);
}

void ShowMainWindow(Engine& e) {
  e.video().SetVisible(true);
  e.app.shown = true;
  PresentScreen(e);
  e.clock().SleepMs(kWindowedShowPauseMs);
  StartMaintenanceTimer(e);
}

[[noreturn]] void EngineMain(Engine& e) {
  ReadConfigTxt(e);
  e.app.debugMode = e.folders.game.FileExists("trace.862");
  e.flags.defineReset = false;
  for (;;) {
    StartEngine(e);
    ShowMainWindow(e);
    StartScriptedInput(e);
    do {
      ResetGame(e);
      e.clock().SleepMs(kGamePhasePauseMs);
      ScriptLoop(e, false);
    } while (!e.flags.defineReset);
    if (!e.app.fullScreen) {
      e.video().SetVisible(false);
      e.app.shown = false;
    }
    e.flags.restarted = true;
  }
}

void ReportFatalError(Engine& e, const FatalError& f) {
  e.platform.dialogs->ShowFatalError(SjisToUtf8(f.caption), SjisToUtf8(f.text));
}

// The destruction of the main window: persistent data are written, the
// temporary folder removed.
void ShutDown(Engine& e) {
  StopMaintenanceTimer(e);
  // Music stops without fades (the sound channels stop as the device
  // closes); the CD line gets the volume set aside for the end.
  ResetMusic(e, false);
  RestoreCdVolumeAtExit(e);
  ShutdownSoundDevice(e);
  if (e.started && !e.script.bytes.empty()) WritePersistentData(e);
  e.execDllLibraries.UnloadAll();
  e.resources.unpackerLibraries.UnloadAll();
  e.resources.decoderLibraries.UnloadAll();
  RemoveFolderTree(e.folders.tempDir);
  e.folders.tempDir.clear();
  if (e.transcript) {
    std::fclose(e.transcript);
    e.transcript = nullptr;
  }
  e.instanceLock.Release();
}

// Ends a run that overstays --timeout: the engine is asked to stop; if it
// does not within a grace period (a command that never returns), the
// process ends.
class TimeoutWatchdog {
 public:
  TimeoutWatchdog(Engine& e, double seconds) {
    if (seconds <= 0) return;
    thread_ = std::thread([this, &e, seconds] {
      std::unique_lock lock(mutex_);
      auto limit = std::chrono::duration<double>(seconds);
      if (done_cv_.wait_for(lock, limit, [this] { return done_; })) return;
      RequestStop(e, kExitTimeout);
      if (done_cv_.wait_for(lock, std::chrono::seconds(5), [this] { return done_; })) return;
      _exit(kExitTimeout);
    });
  }
  ~TimeoutWatchdog() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
};

}  // namespace

// The engine is put together here, at the top: the window procedure takes
// the messages of every wait, each subsystem hands the wait service the
// work it does while the engine waits, and the message boxes report on the
// engine's error stream.
Engine::Engine(EngineOptions o, Platform p) : options(std::move(o)), platform(std::move(p)) {
  statementsLeft = options.statementBudget;
  ResetVarStore(vars);
  platform.dialogs->ReportTo(&options.errorStream);
  pump.windowProc = &WindowProc;
  RegisterSoundWaitHooks(*this);
  RegisterAnimationWaitHooks(*this);
}

Engine::~Engine() {
  if (transcript) std::fclose(transcript);
  RemoveFolderTree(folders.tempDir);
}

int RunEngine(Engine& e) {
  TimeoutWatchdog watchdog(e, e.options.timeoutSeconds);
  int code = kExitNormal;
  try {
    if (StartUp(e, &code)) EngineMain(e);
  } catch (const EngineExit& x) {
    code = x.code;
  } catch (const FatalError& f) {
    ReportFatalError(e, f);
    code = kExitFatalError;
  } catch (const std::bad_alloc&) {
    // Out of memory is a fatal error like any other: reported, and the
    // shutdown still writes the persistent data.
    ReportFatalError(e, FatalError{Utf8ToSjis("エラー"), Utf8ToSjis("メモリが足りません。")});
    code = kExitFatalError;
  }
  ShutDown(e);
  return code;
}

}  // namespace tavrel
