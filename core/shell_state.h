#pragma once
// The application object: the main window's state and the engine-wide flags
// of start-up, reset and shutdown.
#include <cstdint>
#include <string>

namespace tavrel {

struct AppWindow {
  int32_t screenWidth = 640;
  int32_t screenHeight = 480;
  bool fullScreen = false;
  bool shown = false;
  std::string caption;  // the window title (Shift-JIS)
  // Names of the current MIDI music, MCI wave and player music, kept for
  // saves and loops; cleared by the game reset.
  std::string midiName, waveName, musicName;
  int32_t cdTrack = -1;
  bool debugMode = false;  // DebugMode: "trace.862" exists
  bool cdFadeOff = false;  // CdFadeOff: config.txt says "cdfadeoff"
  std::string versionLine;  // the version information's two lines
  std::string creditLine;
};

struct EngineFlags {
  bool defineDone = false;           // DefineDone
  bool defineReset = false;          // DefineResetFlag
  bool quit = false;                 // QuitFlag
  bool menuResetRequest = false;     // reset request (menu)
  bool sysMenuResetRequest = false;  // reset request (system menu)
  bool restarted = false;            // the engine loop runs after a definereset
  bool definePhase = false;          // the statement loop runs the define block
};

}  // namespace tavrel
