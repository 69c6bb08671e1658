/*
 * Builds throwaway game folders and drives the engine on them, either inside the test process or
 * as a spawned program. Both ways gather the outcome in a GameRun, whose exit code stays -1 when
 * nothing was started. The free functions after the class compose scripts, decode the bytes of
 * saved globals, and ready an Engine so that command handlers can be called without a whole game.
 * For the last, a script line is loaded before the handler runs on it.
 */
#include "tests/game_runner.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/engine.h"
#include "app/scripted_input.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/scene.h"
#include "interp/script_image.h"
#include "platform/files/file_io.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "platform/text_encoding.h"
#include "text/text_defaults.h"
#include "text/text_window.h"

// POSIX leaves this declaration to the program; RunProgram passes it on so that the child gets the
// test's environment.
extern char** environ;

namespace tavrel::test {

TestGame::TestGame() {
  dir_ = MakePrivateTempFolder();
  // With an empty dir_, Path("f") would be "/f", at the root of the file system.
  if (dir_.empty()) std::abort();
}

TestGame::~TestGame() { RemoveFolderTree(dir_); }

void TestGame::Script(const std::string& utf8, const std::string& file) { Write(file, Utf8ToSjis(utf8)); }

void TestGame::Write(const std::string& name, const std::string& bytes) {
  std::string path = Path(name);
  // Path puts a slash after the folder, so one is always found. For "Data/CG/a.bmp" the folders
  // down to Data/CG are made first, as fopen creates none.
  size_t slash = path.find_last_of('/');
  MakeFolders(path.substr(0, slash));
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string TestGame::Read(const std::string& name) const {
  std::string out;
  ReadWholeFile(Path(name), &out);
  return out;
}

bool TestGame::Exists(const std::string& name) const { return IsRegularFile(Path(name)); }

GameRun TestGame::Run(EngineOptions options, const std::string& input) {
  GameRun run;
  options.gameDir = dir_;
  options.headless = true;
  options.virtualTime = true;
  if (options.timeoutSeconds == 0) options.timeoutSeconds = 20;
  std::string transcript = dir_ + "/.transcript";
  // A transcript left by an earlier run in this folder must not be taken for this one's.
  std::remove(transcript.c_str());
  // A caller who sets a path of their own reads that file themselves; run.transcript is filled
  // from the default one.
  if (options.transcriptPath.empty()) options.transcriptPath = transcript;
  if (!input.empty()) {
    std::string error;
    if (!ParseScriptedInput(input, dir_, &options.input, &error)) {
      run.errors = "bad input: " + error;
      return run;
    }
  }
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = open_memstream(&buffer, &size);
  options.errorStream = errors;
  run.engine = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
  run.exitCode = RunEngine(*run.engine);
  // The memory stream settles buffer and size only on a flush or close, so it is closed before
  // they are read. The buffer is then ours to free.
  std::fclose(errors);
  run.errors.assign(buffer, size);
  std::free(buffer);
  ReadWholeFile(transcript, &run.transcript);
  std::remove(transcript.c_str());
  return run;
}

GameRun TestGame::RunProgram(const std::vector<std::string>& args) {
  GameRun run;
  std::string errorsPath = dir_ + "/.stderr";
  std::vector<std::string> argv = {TAVREL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> ptrs;
  // The pointers lead into the strings of argv, which must not change from here until the spawn.
  for (std::string& a : argv) ptrs.push_back(a.data());
  ptrs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, ptrs[0], &actions, nullptr, ptrs.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal is reported the shell's way: signal 9 gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ReadWholeFile(errorsPath, &run.errors);
  std::remove(errorsPath.c_str());
  return run;
}

std::string Game(const std::string& define, const std::string& start) {
  return "*define\n" + define + (define.empty() || define.back() == '\n' ? "" : "\n") + "game\n*start\n" + start +
         (start.empty() || start.back() == '\n' ? "" : "\n");
}

GameRun RunGame(const std::string& define, const std::string& start) {
  // The folder is removed on return, so callers can inspect the engine in the result but no longer
  // the game's files.
  TestGame g;
  g.Script(Game(define, start));
  return g.Run();
}

GameRun RunGameToEnd(const std::string& define, const std::string& start) {
  return RunGame(define, start + "\nend");
}

void ExpectFatal(const GameRun& r, const std::string& caption, const std::string& message, const std::string& what) {
  EXPECT_EQ(r.exitCode, 1) << what;
  // The 3 counts the newlines: one after the caption, two after the message.
  EXPECT_EQ(r.errors.substr(0, caption.size() + message.size() + 3), caption + "\n" + message + "\n\n")
      << what << "\n" << r.errors;
}

namespace {

// Walks gloval.sav to the record of variable n.
size_t RecordOffset(const std::string& g, int n, int border) {
  // Each record is a four-byte number, then a string ending in a zero byte; the first belongs to
  // variable `border`. A first record holding "ab" takes 4 + 3 bytes, so the next starts at 7.
  // Data that runs out gives g.size().
  size_t p = 0;
  for (int v = border; v < n && p < g.size(); ++v) {
    p += 4;
    size_t end = g.find('\0', p);
    p = end == std::string::npos ? g.size() : end + 1;
  }
  return p;
}

}  // namespace

int32_t GlobalNumber(const std::string& g, int n, int border) {
  size_t p = RecordOffset(g, n, border);
  if (p + 4 > g.size()) return 0;
  uint32_t v = 0;
  // Lowest byte first: 2C 01 00 00 gives 300. The cast to uint8_t keeps bytes from 0x80 up from
  // being sign-extended.
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(g[p + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

std::string GlobalString(const std::string& g, int n, int border) {
  size_t p = RecordOffset(g, n, border) + 4;
  // substr throws when it starts past the end, though not exactly at it.
  if (p > g.size()) return "";
  size_t end = g.find('\0', p);
  return SjisToUtf8(g.substr(p, end == std::string::npos ? std::string::npos : end - p));
}

std::string Sjis(const std::string& utf8) { return Utf8ToSjis(utf8); }

void PrepareScreen(Engine& e, int32_t w, int32_t h) {
  std::string error;
  EXPECT_TRUE(e.video().CreateMainWindow(w, h, &error)) << error;
  GraphicsState& g = *e.graphics;
  for (DibImage* surface : {&g.screen, &g.shown, &g.scene, &g.background, &g.work}) surface->CreateSurface(w, h);
  ResetScene(e.scene, w, h);
  ResetEffects(e.effects);
}

void PrepareTextWindow(Engine& e) {
  e.text.defaultFontFace = e.text.setFontFace = e.text.fontFace = DefaultFontFaceName();
  ResetTextWindowForGame(e);
}

DibSection PictureOf(int32_t w, int32_t h, const RgbFn& rgb) {
  DibSection d;
  EXPECT_TRUE(d.Create(w, h, 24));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = rgb(x, y);
      uint8_t* p = d.Row(y) + static_cast<size_t>(x) * 3;
      // Blue comes first in a 24-bit pixel: 0x112233 is stored as 33 22 11.
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
    }
  }
  return d;
}

std::string BitmapFile(int32_t w, int32_t h, const RgbFn& rgb) { return PictureOf(w, h, rgb).EncodeBmp(); }

void LoadScriptLine(Engine& e, const std::string& sjis) {
  e.script.bytes.assign(sjis.begin(), sjis.end());
  e.script.bytes.push_back('\n');
  // The length counts the newline but not the zero byte added next. For "abc" it is 4, and every
  // file end is 3, the index of the newline.
  e.script.length = static_cast<int32_t>(e.script.bytes.size());
  e.script.bytes.push_back('\0');
  for (int32_t& end : e.script.fileEnds) end = e.script.length - 1;
  e.pos = 0;
  ScriptImageChanged(e);
}

void RunOnLine(Engine& e, void (*command)(Engine&), const std::string& arguments) {
  LoadScriptLine(e, Sjis(arguments));
  command(e);
}

}  // namespace tavrel::test
