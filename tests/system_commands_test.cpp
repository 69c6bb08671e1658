// Date and time, files, the INI and registry readers, other programs,
// plug-in calls, the main window and the option switches, run as small games.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <utime.h>
#include <vector>

#include "app/engine.h"
#include "commands/command_state.h"
#include "core/engine.h"
#include "interp/interp_state.h"
#include "interp/varstore.h"
#include "platform/events.h"
#include "platform/files/file_io.h"
#include "platform/platform.h"
#include "platform/video/video.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// Puts the script into g's folder and runs it there. The appended `end` finishes the game, so
// callers pass only the commands under test. The folder belongs to the caller: files written
// before the call are there for the script, files the script leaves can be checked afterwards, and
// one folder can serve several runs.
GameRun RunIn(TestGame& g, const std::string& define, const std::string& start) {
  g.Script(Game(define, start + "\nend"));
  return g.Run();
}

// For scripts that need no files of their own. The TestGame ends with this call while the returned
// engine lives on, so a test that looks into the folder afterwards has to own the TestGame and
// call RunIn.
GameRun RunGame(const std::string& define, const std::string& start) {
  TestGame g;
  return RunIn(g, define, start);
}

// ASSERT_TRUE needs a function returning void and leaves only this one: if the library cannot be
// read, the failure is recorded, but the calling test goes on without the plug-in.
void CopyTestPlugIn(TestGame& g, const std::string& name = "testplugin.so") {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(TAVREL_TEST_PLUGIN, &bytes));
  g.Write(name, bytes);
}

// localtime_r fills the caller's own struct, so two results can be held side by side; localtime
// would hand out one shared buffer.
std::tm Local(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

TEST(SystemCommands, DateAndTimeAreTheLocalClock) {
  // The exact second at which the script reads the clock is unknown, so the run is bracketed by
  // two readings and the script's values must lie between them.
  std::time_t before = std::time(nullptr);
  GameRun r = RunGame("", "date %0, %1, %2\ntime %3, %4, %5");
  std::time_t after = std::time(nullptr);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t* v = r.engine->vars.num;
  std::tm a = Local(before), b = Local(after);
  // A run that crosses midnight is not judged: the date could be that of either day, and the
  // seconds of the day start again from 0.
  bool sameDay = a.tm_yday == b.tm_yday;
  if (sameDay) {
    // tm_year counts from 1900 and the script gets two digits: for 2024, 124 % 100 is 24.
    EXPECT_EQ(v[0], a.tm_year % 100);
    EXPECT_EQ(v[1], a.tm_mon + 1);
    EXPECT_EQ(v[2], a.tm_mday);
    // Compared as one number because single fields wrap: from 10:59:59 (39599) to 11:00:00 (39600)
    // the minutes fall while the time rises.
    int32_t seconds = v[3] * 3600 + v[4] * 60 + v[5];
    EXPECT_GE(seconds, a.tm_hour * 3600 + a.tm_min * 60 + a.tm_sec);
    EXPECT_LE(seconds, b.tm_hour * 3600 + b.tm_min * 60 + b.tm_sec);
  }
}

TEST(SystemCommands, SaveTime) {
  TestGame g;
  g.Write("save3.dat", "x");
  std::tm when{};
  // Years count from 1900 and months from 0, so this is 14 March 2021, 15:09:26. The script should
  // see 3, 14, 15 and 9, all different, so that swapped targets would show.
  when.tm_year = 121;
  when.tm_mon = 2;
  when.tm_mday = 14;
  when.tm_hour = 15;
  when.tm_min = 9;
  when.tm_sec = 26;
  // A negative value lets mktime find out whether daylight saving time applies. A fixed 0 could
  // shift the hour in zones that observe it on that day.
  when.tm_isdst = -1;
  utimbuf times{std::mktime(&when), std::mktime(&when)};
  ASSERT_EQ(utime(g.Path("save3.dat").c_str(), &times), 0);
  // The fives mark the targets, so that an untouched variable can be told from one set to 0. There
  // is no save 4; 1+2 selects save3.dat and shows that the save number is an expression too.
  GameRun r = RunIn(g, "",
                    "mov %0, 5\nmov %1, 5\nmov %2, 5\nmov %3, 5\nmov %4, 5\n"
                    "savetime 4, %0, %1, %2, %3\n"
                    "savetime 1+2, %4, %5, %6, %7");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t* v = r.engine->vars.num;
  // Without a save file only the month is set, to 0.
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[1], 5);
  EXPECT_EQ(v[2], 5);
  EXPECT_EQ(v[3], 5);
  EXPECT_EQ(v[4], 3);
  EXPECT_EQ(v[5], 14);
  EXPECT_EQ(v[6], 15);
  EXPECT_EQ(v[7], 9);
}

// These commands read the number after the sigil as an expression.
TEST(SystemCommands, TargetNumbersAreExpressions) {
  TestGame g;
  g.Write("a.ini", "[s]\nk=v\n");
  // Each sum or product must select the variable. If only the first number counted, the version
  // would land in %1 instead of %3.
  GameRun r = RunIn(g, "",
                    "getversion %1+2\n"
                    "date %10+1, %10+2, %10+3\n"
                    "time %20+1, %20+2, %20+3\n"
                    "getini $2*2, \"a.ini\", \"s\", \"k\"\n"
                    "mov $6, \"x\"\ngetreg $3*2, \"no\", \"such\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const VarStore& v = r.engine->vars;
  EXPECT_EQ(v.num[3], 249);
  // %1 is only the first operand of 1+2 and must stay untouched.
  EXPECT_EQ(v.num[1], 0);
  EXPECT_GE(v.num[12], 1);  // the month
  EXPECT_GE(v.num[13], 1);  // the day
  EXPECT_EQ(v.str[4], "v");
  // The "x" put there beforehand is gone, so getreg did write to $6 (3*2), although it found
  // nothing.
  EXPECT_EQ(v.str[6], "");
}

TEST(SystemCommands, WrongTargetMessages) {
  // Caption and message are both checked because the commands differ in both: fileexist and
  // labelexist stop with the general error caption, the others with the syntax error one.
  struct Case {
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"date $0, %1, %2", "構文エラー", "dateの第一引数は数字変数です。"},
      {"date %0, $1, %2", "構文エラー", "dateの第ニ引数は数字変数です。"},
      {"date %0, %1, $2", "構文エラー", "dateの第三引数は数字変数です。"},
      {"time $0, %1, %2", "構文エラー", "timeの第一引数は数字変数です。"},
      {"time %0, $1, %2", "構文エラー", "timeの第ニ引数は数字変数です。"},
      {"time %0, %1, $2", "構文エラー", "timeの第三引数は数字変数です。"},
      {"savetime 1, $0, %1, %2, %3", "構文エラー", "savedateの第二引数は数字変数です。"},
      {"savetime 1, %0, $1, %2, %3", "構文エラー", "savedateの第三引数は数字変数です。"},
      {"savetime 1, %0, %1, $2, %3", "構文エラー", "savedateの第四引数は数字変数です。"},
      {"savetime 1, %0, %1, %2, $3", "構文エラー", "savedateの第五引数は数字変数です。"},
      {"getini %0, \"a\", \"b\", \"c\"", "構文エラー", "getiniの第一引数は文字変数です。"},
      {"getreg %0, \"a\", \"b\"", "構文エラー", "getregの第一引数は文字変数です。"},
      {"readfile %0, \"a\"", "構文エラー", "readfileの第一引数は文字変数です。"},
      {"getversion $0", "構文エラー", "getversionの第一引数は数字変数です。"},
      {"fileexist $0, \"a\"", "エラー", "fileexistの第一引数は数字変数です。"},
      {"labelexist $0, *start", "エラー", "labelexistの第一引数は数字変数です。"},
  };
  for (const Case& c : cases) ExpectFatal(RunGame("", c.start), c.caption, c.message, c.start);
}

TEST(SystemCommands, GetIni) {
  TestGame g;
  // The entries mix line endings, blanks and quotes on purpose: an unquoted value loses the blanks
  // around it, while a quoted one loses the quotes but keeps its inner blank, as in "a b ". In
  // Shift-JIS ア is 0x83 0x41 and ヂ is 0x83 0x61, so folding case byte by byte would find the
  // section [ア] when asked for ヂ.
  g.Write("Conf/Game.INI", Sjis("; a comment\n"
                                "[Main]\r\n"
                                "  Name = Tavrel  \r\n"
                                "Quoted=\"a b \"\n"
                                "[ア]\n"
                                "key=katakana a\n"
                                "[ゾ]\n"
                                "値=ぞ\n"
                                "[other]\n"
                                "name=other\n"));
  struct Case {
    const char* file;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"conf\\game.ini", "main", "NAME", "Tavrel"},
      {"CONF/GAME.INI", "MAIN", "quoted", "a b "},
      {"conf\\game.ini", "Other", "Name", "other"},
      {"conf\\game.ini", "ア", "KEY", "katakana a"},
      // ヂ differs from ア only in the case of its second byte.
      {"conf\\game.ini", "ヂ", "key", ""},
      // The second byte of ゾ is ']'.
      {"conf\\game.ini", "ゾ", "値", "ぞ"},
      {"conf\\game.ini", "main", "missing", ""},
      {"conf\\game.ini", "missing", "name", ""},
      {"missing.ini", "main", "name", ""},
  };
  for (const Case& c : cases) {
    // $0 starts as "old", so an expected "" proves that a failed lookup empties the target instead
    // of leaving it alone.
    std::string line = std::string("mov $0, \"old\"\ngetini $0, \"") + c.file + "\", \"" + c.section + "\", \"" +
                       c.key + "\"";
    GameRun r = RunIn(g, "", line);
    ASSERT_EQ(r.exitCode, 0) << line << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.str[0], Sjis(c.expected)) << line;
  }

  // A value longer than the 255 bytes a string holds is cut.
  g.Write("long.ini", "[s]\nk=" + std::string(300, 'x') + "\n");
  GameRun r = RunIn(g, "", "getini $0, \"long.ini\", \"s\", \"k\"");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.str[0], std::string(255, 'x'));
}

TEST(SystemCommands, GetRegReadsTheUserRegistryFile) {
  TestGame g;
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied because setenv may invalidate the text getenv pointed to. Afterwards `old` is only
  // tested for null, which tells an unset variable from one set to an empty text.
  std::string saved = old ? old : "";
  // The engine runs in this process and reads its environment, so this has to be set before the
  // run; it leads getreg to the file in the test folder.
  setenv("XDG_CONFIG_HOME", g.Path("config").c_str(), 1);
  // Unlike the INI file above, this one is UTF-8 and starts with a byte order mark; its values
  // reach the script as Shift-JIS. With the NUL, Fits takes 255 + 1 = 256 bytes and TooLong 257.
  g.Write("config/tavrel/registry.ini",
          "\xEF\xBB\xBF[Software\\Maker\\Game]\n"
          "InstallDir = C:\\Games\\日本\n"
          "[Software\\Other]\n"
          "InstallDir = other\n"
          "Fits = " + std::string(255, 'f') + "\n"
          "TooLong = " + std::string(256, 't') + "\n");
  GameRun r = RunIn(g, "",
                    "mov $1, \"old\"\nmov $2, \"old\"\n"
                    "getreg $0, \"software\\maker\\game\", \"installdir\"\n"
                    "getreg $1, \"Software\\Maker\\Game\", \"missing\"\n"
                    "getreg $2, \"Software\\Missing\", \"InstallDir\"\n"
                    "getreg $3, \"Software\\Other\", \"fits\"\n"
                    // A value that does not fit 256 bytes with its NUL cannot be read.
                    "mov $4, \"old\"\ngetreg $4, \"Software\\Other\", \"toolong\"");
  // Restored before the first ASSERT, which would leave the test on failure and let later tests
  // run with the changed variable.
  if (old) {
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.str[0], Sjis("C:\\Games\\日本"));
  EXPECT_EQ(r.engine->vars.str[1], "");
  EXPECT_EQ(r.engine->vars.str[2], "");
  EXPECT_EQ(r.engine->vars.str[3], std::string(255, 'f'));
  // Where getini cuts a long value to 255 bytes, getreg gives an empty string.
  EXPECT_EQ(r.engine->vars.str[4], "");
}

TEST(SystemCommands, Files) {
  TestGame g;
  g.Write("Data/Text.TXT", Sjis("一行目\n二行目"));
  // The explicit length keeps the bytes after the NUL; without it the string would end after "ab".
  g.Write("nul.bin", std::string("ab\0cd", 5));
  g.Write("long.txt", std::string(400, 'y'));
  g.Write("old.txt", "content");
  g.Write("gone.txt", "x");
  // The paths differ from the files on disk in case and in the kind of slash, and must still be
  // found.
  GameRun r = RunIn(g, "",
                    "readfile $0, \"data\\text.txt\"\n"
                    "readfile $1, \"nul.bin\"\n"
                    "readfile $2, \"long.txt\"\n"
                    "mov $3, \"kept\"\nreadfile $3, \"missing.txt\"\n"
                    "fileexist %0, \"DATA/text.txt\"\n"
                    "fileexist %1, \"missing.txt\"\n"
                    "fileexist %2, \"data\"\n"
                    "filecreate \"new.txt\"\nfileexist %3, \"new.txt\"\n"
                    "filecreate \"OLD.txt\"\n"
                    "fileremove \"gone.txt\"\nfileexist %4, \"gone.txt\"\n"
                    "fileremove \"never.txt\"\n"
                    "labelexist %5, *START\n"
                    "labelexist %6, *nowhere\n"
                    "mov $9, \"*start\"\nlabelexist %7, $9");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const VarStore& v = r.engine->vars;
  EXPECT_EQ(v.str[0], Sjis("一行目\n二行目"));
  EXPECT_EQ(v.str[1], "ab");
  // readfile is not held to the 255 bytes at which getini cuts.
  EXPECT_EQ(v.str[2], std::string(400, 'y'));
  // A missing file leaves the target as it was, unlike getini and getreg, which empty it.
  EXPECT_EQ(v.str[3], "kept");
  EXPECT_EQ(v.num[0], 1);
  EXPECT_EQ(v.num[1], 0);
  EXPECT_EQ(v.num[2], 0);  // a folder is no file
  EXPECT_EQ(v.num[3], 1);
  EXPECT_EQ(v.num[4], 0);
  // Labels are found whatever their case, and %7 shows that the name may also come from a string
  // variable.
  EXPECT_EQ(v.num[5], 1);
  EXPECT_EQ(v.num[6], 0);
  EXPECT_EQ(v.num[7], 1);
  EXPECT_TRUE(g.Exists("new.txt"));
  EXPECT_EQ(g.Read("new.txt"), "");
  EXPECT_EQ(g.Read("old.txt"), "");  // truncated, under its existing name
  EXPECT_FALSE(g.Exists("OLD.txt"));
  EXPECT_FALSE(g.Exists("gone.txt"));
}

TEST(SystemCommands, ExecDllAndTheResultRegister) {
  TestGame g;
  CopyTestPlugIn(g);
  // The script names TestPlugin.DLL while the folder holds testplugin.so, so both case and
  // extension are mapped. %0 and ?0[1] both read 1, so reading the result does not use it up.
  GameRun r = RunIn(g, "dim ?0[1]",
                    "exec_dll \"TestPlugin.DLL/abc/def\"\n"
                    "getret $0\ngetret %0\ngetret ?0[1]\n"
                    "exec_dll \"testplugin.dll\"\n"
                    "mov $1, \"old\"\ngetret $1\ngetret %1");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const VarStore& v = r.engine->vars;
  EXPECT_EQ(v.str[0], "abc/def");  // everything after the first slash
  EXPECT_EQ(v.num[0], 1);
  EXPECT_EQ(FindArray(*r.engine, 0)->elements[1], 1);
  // The second call had no slash and so no text; its empty result replaces both "abc/def" and
  // "old".
  EXPECT_EQ(v.str[1], "");
  EXPECT_EQ(v.num[1], 2);
}

TEST(SystemCommands, ExecDllErrors) {
  TestGame g;
  g.Write("broken.so", "not a library");
  // A library that does not exist and a file that cannot be loaded end in the same error.
  for (const char* name : {"missing.dll/abc", "broken.dll/abc", "broken.so"}) {
    std::string line = std::string("exec_dll \"") + name + "\"";
    ExpectFatal(RunIn(g, "", line), "エラー", "exec_dllへのDLL指定が不正です", line);
  }
}

// A headless video driver that records what the engine asks of the window.
class RecordingVideo final : public VideoDriver {
 public:
  // Takes over the inner driver but only borrows the three pointers, so what they point to must
  // outlive this object. Title, minimize and present requests are recorded and stop here; all
  // other calls go on to the inner driver, which also supplies the events.
  RecordingVideo(std::unique_ptr<VideoDriver> inner, int* presents, std::string* title, int* minimized)
      : inner_(std::move(inner)), presents_(presents), title_(title), minimized_(minimized) {}
  bool CreateMainWindow(int w, int h, std::string* error) override { return inner_->CreateMainWindow(w, h, error); }
  void SetClientSize(int w, int h) override { inner_->SetClientSize(w, h); }
  void SetVisible(bool visible) override { inner_->SetVisible(visible); }
  void SetTitle(std::string_view utf8) override { title_->assign(utf8); }
  void Minimize() override { ++*minimized_; }
  void Present(const uint8_t*, int, int, int) override { ++*presents_; }
  bool PollEvent(Message* out) override { return inner_->PollEvent(out); }
  void WaitForEvent(uint32_t timeoutMs) override { inner_->WaitForEvent(timeoutMs); }
  bool HasFocus() override { return inner_->HasFocus(); }
  int DisplayBitsPerPixel() override { return inner_->DisplayBitsPerPixel(); }
  void* NativeWindowHandle() override { return inner_->NativeWindowHandle(); }

 private:
  std::unique_ptr<VideoDriver> inner_;
  int* presents_;
  std::string* title_;
  int* minimized_;
};

// exitCode stays -1 until RunEngine has returned, so a run that never got that far cannot pass for
// a success.
struct WindowRecord {
  int exitCode = -1;
  int presents = 0;
  int minimized = 0;
  std::string title;
};

// Builds the engine by hand instead of using RunIn, because the video driver has to be replaced
// before the engine takes over the platform.
WindowRecord RunRecordingWindow(TestGame& g, const std::string& start) {
  g.Script(Game("", start + "\nend"));
  WindowRecord record;
  EngineOptions options;
  options.gameDir = g.dir();
  options.headless = true;
  options.virtualTime = true;
  options.timeoutSeconds = 20;
  FILE* errors = std::tmpfile();
  options.errorStream = errors;
  Platform platform = MakeHeadlessPlatform(true);
  // The recorder is built completely, with the old driver moved into it, before the assignment
  // puts it in that driver's place.
  platform.video = std::make_unique<RecordingVideo>(std::move(platform.video), &record.presents, &record.title,
                                                    &record.minimized);
  {
    // The inner block destroys the engine, and with it the recorder, before the error stream is
    // closed and the record they point to is returned.
    Engine e(std::move(options), std::move(platform));
    record.exitCode = RunEngine(e);
  }
  std::fclose(errors);
  return record;
}

TEST(SystemCommands, WindowRequests) {
  TestGame g;
  CopyTestPlugIn(g);
  // The two runs differ only in the text passed to the plug-in, so the total number of presents
  // does not matter, only the difference of one.
  WindowRecord plain = RunRecordingWindow(g, "exec_dll \"testplugin.dll/abc\"");
  WindowRecord repaint = RunRecordingWindow(g, "exec_dll \"testplugin.dll/repaint\"");
  ASSERT_EQ(plain.exitCode, 0);
  ASSERT_EQ(repaint.exitCode, 0);
  // A plug-in that returns 1 gets the whole screen repainted.
  EXPECT_EQ(repaint.presents, plain.presents + 1);

  WindowRecord window = RunRecordingWindow(g, "caption \"窓の名前\"\nminimizewindow");
  ASSERT_EQ(window.exitCode, 0);
  // The driver gets the title as UTF-8, while the engine keeps the caption in Shift-JIS, as the
  // next test checks.
  EXPECT_EQ(window.title, "窓の名前");
  EXPECT_EQ(window.minimized, 1);
}

TEST(SystemCommands, CaptionVersionAndVersionLines) {
  GameRun r = RunGame("", "caption \"題\"\ngetversion %0");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->app.caption, Sjis("題"));
  EXPECT_EQ(r.engine->vars.num[0], 249);
  EXPECT_EQ(r.engine->app.versionLine, "Tavrel Version 2.49");

  // versionstr belongs to the define section. Its first string replaces the default version line,
  // its second becomes the credit line.
  GameRun v = RunGame("versionstr \"版 1.0\", \"作者\"", "");
  ASSERT_EQ(v.exitCode, 0) << v.errors;
  EXPECT_EQ(v.engine->app.versionLine, Sjis("版 1.0"));
  EXPECT_EQ(v.engine->app.creditLine, Sjis("作者"));
}

// Polls for up to 300 × 10 ms, about 3 seconds, and returns as soon as the file is there. The last
// check decides, so a file that appears during the final sleep still counts.
bool WaitForFile(const TestGame& g, const std::string& name) {
  for (int i = 0; i < 300 && !g.Exists(name); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return g.Exists(name);
}

TEST(SystemCommands, WinExec) {
  TestGame g;
  // Double quotes cannot stand inside a string literal; the command lines
  // come from files.
  g.Write("wait.txt", "/bin/sh -c \"sleep 0.2; touch '" + g.Path("waited") + "'\"");
  // Both commands touch their file only after 0.2 seconds. With 1, winexec waits and the next
  // fileexist must find "waited"; with 0 it returns at once and "later" must not be there yet.
  g.Write("nowait.txt", "/bin/sh -c \"sleep 0.2; touch '" + g.Path("later") + "'\"");
  // The script finds its own folder through $0, so "local" lands beside it whatever the working
  // directory is.
  g.Write("prog.sh", "#!/bin/sh\ntouch \"$(dirname \"$0\")/local\"\n");
  ASSERT_EQ(chmod(g.Path("prog.sh").c_str(), 0755), 0);
  // The last two calls, an unknown program and an empty command line, must not stop the game: the
  // exit code is still 0.
  GameRun r = RunIn(g, "",
                    "readfile $0, \"wait.txt\"\nwinexec $0, 1\nfileexist %0, \"waited\"\n"
                    "readfile $1, \"nowait.txt\"\nwinexec $1, 0\nfileexist %1, \"later\"\n"
                    // A program without a folder is found in the game folder.
                    "winexec \"prog.sh\", 1\nfileexist %2, \"local\"\n"
                    "winexec \"no-such-program-anywhere\", 1\n"
                    "winexec \"\", 1");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 1);
  EXPECT_EQ(r.engine->vars.num[1], 0);
  EXPECT_EQ(r.engine->vars.num[2], 1);
  // Shows that the program not waited for did run, and keeps the test folder in place until it has
  // written its file.
  EXPECT_TRUE(WaitForFile(g, "later"));
}

TEST(SystemCommands, OptionSwitches) {
  using Get = std::function<bool(const Engine&)>;
  // Getters instead of member pointers, because the flags do not share one struct: mode_ext sets a
  // field of e.wait, the others set fields of e.switches.
  std::pair<const char*, Get> switches[] = {
      {"usewheel", [](const Engine& e) { return e.switches.useWheel; }},
      {"useescspc", [](const Engine& e) { return e.switches.useEscSpace; }},
      {"ctrlalt", [](const Engine& e) { return e.switches.ctrlAlt; }},
      {"nodv", [](const Engine& e) { return e.switches.noDv; }},
      {"mode_wave_demo", [](const Engine& e) { return e.switches.waveDemo; }},
      {"mode_kanade", [](const Engine& e) { return e.switches.kanade; }},
      {"mode_saya", [](const Engine& e) { return e.switches.saya; }},
      {"mode_ext", [](const Engine& e) { return e.wait.autoModeAvailable; }},
      {"noteraseman", [](const Engine& e) { return e.switches.notEraseMan; }},
      {"windowback", [](const Engine& e) { return e.switches.windowBack; }},
      {"btnnowindowerase", [](const Engine& e) { return e.switches.btnNoWindowErase; }},
  };
  // The baseline: every flag has to be false without its command, or finding it true afterwards
  // would prove nothing.
  GameRun none = RunGame("", "");
  ASSERT_EQ(none.exitCode, 0) << none.errors;
  EXPECT_EQ(none.engine->wait.autoModeTime, 1000);
  for (const auto& [name, get] : switches) {
    EXPECT_FALSE(get(*none.engine)) << name;
    // The switches are given in the define section, each in a game of its own, so that none can
    // set another's flag unnoticed.
    GameRun r = RunGame(name, "");
    ASSERT_EQ(r.exitCode, 0) << name << "\n" << r.errors;
    EXPECT_TRUE(get(*r.engine)) << name;
  }

  // Unlike the switches, this one is run from the start section. Its time is an expression, and
  // 500 differs from the default of 1000 checked above.
  GameRun t = RunGame("", "automode_time 250*2");
  ASSERT_EQ(t.exitCode, 0) << t.errors;
  EXPECT_EQ(t.engine->wait.autoModeTime, 500);
}

}  // namespace
}  // namespace tavrel::test
