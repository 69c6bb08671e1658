// Start-up, the engine loop (define phase, game, restart, reset) and the
// ways a run ends.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/window_proc.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "tests/game_runner.h"
#include "wait/message_pump.h"

namespace tavrel::test {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) {
      old_ = old;
      had_ = true;
    }
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(EngineLoop, DefinePhaseRunsFirstAndTheGameStartsClean) {
  TestGame g;
  // *define need not come first; the game's reset clears the define block's
  // locals and keeps its globals.
  g.Script("*start\n値%0と%200\nend\n*define\nmov %0,7\nmov %200,8\ngame\n");
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.transcript, "値０と８\n");
  EXPECT_TRUE(r.engine->app.shown);
}

TEST(EngineLoop, DefineresetRestartsFromTheScriptFiles) {
  TestGame g;
  g.Script(Game("", "labelexist %0,*fromone\nif %0 == 0 goto *second\n一回目\nmov %200,5\n"
                    "fileremove \"1.txt\"\ndefinereset\n*second\n二回目%200\nend"));
  g.Script("*fromone\n", "1.txt");
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // The second start read the script without 1.txt, and the globals again
  // from gloval.sav (there is none).
  EXPECT_EQ(r.transcript, "一回目\n二回目０\n");
  EXPECT_TRUE(r.engine->flags.restarted);
}

TEST(EngineLoop, SwitchesOfTheDefineBlockOutliveARestart) {
  TestGame g;
  // globalon and errorsave are given only on the first start.
  g.Script(Game("fileexist %0,\"again\"\nif %0 == 0 globalon : errorsave",
                "fileexist %0,\"again\"\nif %0 == 0 filecreate \"again\" : definereset\nmov %200,4\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  ASSERT_TRUE(r.engine->flags.restarted);
  EXPECT_TRUE(r.engine->debug.errorSave);
  EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 4);
}

TEST(EngineLoop, DefineresetInTheDefineBlockRunsItAgain) {
  // The only way out of a define block that always restarts is the timeout
  // (here a statement budget), so that budget ends the run.
  TestGame g;
  g.Script(Game("definereset", "到達\nend"));
  EngineOptions options;
  options.statementBudget = 200;
  GameRun r = g.Run(options);
  EXPECT_EQ(r.exitCode, kExitTimeout);
  EXPECT_EQ(r.transcript, "");
  EXPECT_TRUE(r.engine->flags.restarted);
}

TEST(EngineLoop, ResetGoesBackToStart) {
  TestGame g;
  g.Script(Game("", "回%200%0\nif %200 == 1 end\nmov %0,3 : mov %200,1 : reset"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.transcript, "回００\n回１０\n");
}

TEST(EngineLoop, WaysToEnd) {
  struct Case {
    std::string start, input;
    int exitCode;
    std::string errors;
  };
  Case cases[] = {
      // `end` and a scripted quit (a confirmed close) ask nothing.
      {"end", "", 0, ""},
      {"wait 100000", "500 quit", 0, ""},
      {"bad", "", 1, "構文エラー\n不正な命令\"bad\"です。\n\n0.txt line:6\n\n|*start\n|mov %200,1\n>bad\n"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("globalon", "mov %200,1\n" + c.start));
    GameRun r = g.Run({}, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.start;
    EXPECT_EQ(r.errors, c.errors) << c.start;
    // Each is an orderly shutdown.
    EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 1) << c.start;
  }
}

TEST(EngineLoop, InputTimesCountFromTheGamePhase) {
  TestGame g;
  g.Script(Game("wait 1000", "wait 100000"));
  GameRun r = g.Run({}, "500 quit");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // The define block's 1,000 ms, the 500 ms pause when the window is shown,
  // then 500 ms of the game.
  EXPECT_GE(r.engine->clock().NowMs(), 2000u);
  EXPECT_LE(r.engine->clock().NowMs(), 2002u);
}

class AnswerNo final : public Dialogs {
 public:
  BoxAnswer ShowMessageBox(std::string_view caption, std::string_view text, BoxButtons, BoxIcon, bool) override {
    shown += std::string(caption) + "\n" + std::string(text) + "\n";
    return BoxAnswer::kNo;
  }
  void ShowFatalError(std::string_view, std::string_view) override {}
  std::string shown;
};

TEST(CloseBox, AsksBeforeQuitting) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = open_memstream(&buffer, &size);
  {
    EngineOptions options;
    options.errorStream = errors;
    Engine e(std::move(options), MakeHeadlessPlatform(true));
    StartMaintenanceTimer(e);
    try {
      WindowProc(e, Message{MsgKind::kClose});
      ADD_FAILURE() << "the close was not confirmed";
    } catch (const EngineExit& x) {
      EXPECT_EQ(x.code, 0);
    }
    EXPECT_TRUE(e.flags.quit);
  }
  std::fclose(errors);
  // Headless, the question is written out and answered Yes.
  EXPECT_EQ(std::string(buffer, size), "終了確認\n終了しますか？\n");
  std::free(buffer);

  // Answered No: the game goes on with the maintenance tick running again.
  Platform p = MakeHeadlessPlatform(true);
  auto dialogs = std::make_unique<AnswerNo>();
  AnswerNo* seen = dialogs.get();
  p.dialogs = std::move(dialogs);
  Engine e({}, std::move(p));
  StartMaintenanceTimer(e);
  EXPECT_NO_THROW(WindowProc(e, Message{MsgKind::kClose}));
  EXPECT_EQ(seen->shown, "終了確認\n終了しますか？\n");
  EXPECT_FALSE(e.flags.quit);
  EXPECT_TRUE(e.pump.tickRunning);
}

TEST(StartUp, ASecondCopyIsRefused) {
  TestGame g;
  g.Script(Game("globalon", "mov %200,1\nend"));
  int fd = open(g.dir().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.errors, "起動エラー\n同時に二つ実行しないでください\n");
  EXPECT_FALSE(g.Exists("gloval.sav")) << "nothing else runs";
  close(fd);
  // Once the other copy is gone the game starts.
  EXPECT_EQ(g.Run().exitCode, 0);
}

TEST(StartUp, TemporaryFolder) {
  TestGame g;
  g.Script(Game("", "end"));
  {
    ScopedEnv env("TMPDIR", g.Path("missing/deeper"));
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.errors, "起動エラー\n一時フォルダを作成できません。\n");
  }
  // Made under TMPDIR and removed with its content at exit.
  MakeFolders(g.Path("tmp"));
  ScopedEnv env("TMPDIR", g.Path("tmp"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_TRUE(r.engine->folders.tempDir.empty());
  EXPECT_EQ(rmdir(g.Path("tmp").c_str()), 0) << "the temporary folder was left behind";
}

// Makes a folder read-only for as long as it lives, even for root (through
// the immutable attribute where plain permissions do not bind).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const std::string& path) : path_(path) {
    chmod(path.c_str(), 0555);
    if (access(path.c_str(), W_OK) != 0) return;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      immutable_ = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (fd >= 0) close(fd);
  }
  ~ReadOnlyFolder() {
    if (immutable_) {
      int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY);
      int flags = 0;
      if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ioctl(fd, FS_IOC_SETFLAGS, &flags);
      }
      if (fd >= 0) close(fd);
    }
    chmod(path_.c_str(), 0755);
  }
  bool ok() const { return access(path_.c_str(), W_OK) != 0; }

 private:
  std::string path_;
  bool immutable_ = false;
};

TEST(StartUp, ReadOnlyGameFolderSavesInTheUsersDataFolder) {
  TestGame g, home;
  g.Script(Game("globalon", "mov %200,3\nend"));
  ScopedEnv env("XDG_DATA_HOME", home.dir());
  ReadOnlyFolder readOnly(g.dir());
  if (!readOnly.ok()) GTEST_SKIP() << "cannot make a folder read-only here";
  EngineOptions options;
  options.transcriptPath = home.Path("transcript");
  GameRun r = g.Run(options);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  std::string name = g.dir().substr(g.dir().find_last_of('/') + 1);
  EXPECT_EQ(GlobalNumber(home.Read("tavrel/" + name + "/gloval.sav"), 200), 3);
}

TEST(StartUp, ConfigTxtAndDebugMarker) {
  struct Case {
    std::string config;  // empty: no config.txt
    bool trace;
    bool cdFadeOff, debugMode;
  };
  std::string longLine(255, 'x');
  Case cases[] = {
      {"", false, false, false},
      {"cdfadeoff\n", false, true, false},
      {"other\r\ncdfadeoffXYZ", true, true, true},
      {" cdfadeoff\nCDFADEOFF\ncdfadeof\n", false, false, false},
      // Lines are read 255 characters at a time: the rest of a longer line
      // reads as a line of its own.
      {longLine + "cdfadeoff\n", false, true, false},
      {longLine.substr(1) + "cdfadeoff\n", false, false, false},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("", "end"));
    if (!c.config.empty()) g.Write("CONFIG.TXT", c.config);
    if (c.trace) g.Write("trace.862", "");
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->app.cdFadeOff, c.cdFadeOff) << c.config;
    EXPECT_EQ(r.engine->app.debugMode, c.debugMode) << c.config;
  }
}

TEST(StartUp, ScreenModeSizesTheScreen) {
  struct Case {
    std::string firstLine;
    int w, h;
  };
  for (const Case& c : {Case{"", 640, 480}, Case{";mode800", 800, 600}, Case{";mode400", 400, 300},
                        Case{";mode320", 320, 240}, Case{" ;mode800", 640, 480}}) {
    TestGame g;
    g.Script(c.firstLine + "\n" + Game("", "end"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->graphics->screen.dib.width, c.w) << c.firstLine;
    EXPECT_EQ(r.engine->graphics->screen.dib.height, c.h) << c.firstLine;
    EXPECT_EQ(r.engine->graphics->screen.dib.bits.size(), static_cast<size_t>(c.w * 3 * c.h)) << c.firstLine;
  }
}

}  // namespace
}  // namespace tavrel::test
