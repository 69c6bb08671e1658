#pragma once
// Small games for tests: a temporary game folder, scripts written in UTF-8
// in the test and stored as Shift-JIS, and runs of the engine, in-process
// (headless, virtual time) or as the tavrel program.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"

namespace tavrel::test {

struct GameRun {
  int exitCode = -1;
  std::string errors;      // what the engine wrote to its error stream (UTF-8)
  std::string transcript;  // the transcript (UTF-8), one TextChunk a line
  std::unique_ptr<Engine> engine;  // the engine after the run, for inspection
};

class TestGame {
 public:
  TestGame();
  ~TestGame();
  TestGame(const TestGame&) = delete;
  TestGame& operator=(const TestGame&) = delete;

  const std::string& dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  // Writes a script file: UTF-8 converted to Shift-JIS.
  void Script(const std::string& utf8, const std::string& file = "0.txt");
  // Writes a file as raw bytes.
  void Write(const std::string& name, const std::string& bytes);
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

  // Runs the game in-process, headless and in virtual time. `input` is the
  // text of a --input file.
  GameRun Run(EngineOptions options = {}, const std::string& input = "");
  // Runs the tavrel program on the game with extra arguments.
  GameRun RunProgram(const std::vector<std::string>& args);

 private:
  std::string dir_;
};

// A whole script: `define` lines, then `game`, then *start and `start` lines.
std::string Game(const std::string& define, const std::string& start);

// Runs Game(define, start) in a fresh game folder.
GameRun RunGame(const std::string& define, const std::string& start);
// The same with `end` after the start lines.
GameRun RunGameToEnd(const std::string& define, const std::string& start);
// Expects a fatal error: exit code 1 and the error stream beginning with the
// caption, the message and a blank line. `what` names the case.
void ExpectFatal(const GameRun& r, const std::string& caption, const std::string& message,
                 const std::string& what = "");

// The numeric / string global variable n from gloval.sav bytes, read with
// the default border of 200.
int32_t GlobalNumber(const std::string& gloval, int n, int border = 200);
std::string GlobalString(const std::string& gloval, int n, int border = 200);

// Readies an engine that runs commands without a game: the main window and
// the screen surfaces of w x h, the scene and the effects reset.
void PrepareScreen(Engine& e, int32_t w, int32_t h);
// Then the text window as a game's start leaves it, in the default font.
void PrepareTextWindow(Engine& e);

// Pictures drawn by a function of (x, y) giving 0xRRGGBB: a 24-bit picture,
// and the same as the bytes of a bitmap file.
using RgbFn = std::function<uint32_t(int32_t x, int32_t y)>;
DibSection PictureOf(int32_t w, int32_t h, const RgbFn& rgb);
std::string BitmapFile(int32_t w, int32_t h, const RgbFn& rgb);

// UTF-8 <-> Shift-JIS, for expectations.
std::string Sjis(const std::string& utf8);

// Makes one line of Shift-JIS bytes the whole script image, the ScriptPos
// at its start.
void LoadScriptLine(Engine& e, const std::string& sjis);

// Runs one command handler directly on an argument line (UTF-8, stored as
// Shift-JIS as the script image), as the dispatcher would after reading the
// command's name.
void RunOnLine(Engine& e, void (*command)(Engine&), const std::string& arguments);

}  // namespace tavrel::test
