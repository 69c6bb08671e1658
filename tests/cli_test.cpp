// The tavrel program's command line, run as a separate process.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tests/bytes.h"
#include "tests/game_runner.h"

// Runs the built program on small game folders and judges it from outside: by its exit code, its
// standard error and the files it leaves. RunProgram does this for most tests; the signal test
// spawns the process itself, because it needs the process id while the game is still running, and
// passes environ on as the child's environment. Scripts that set %200 under globalon leave a trace
// in gloval.sav, which shows whether the script ran and whether the shutdown saved its data.
extern char** environ;

namespace tavrel::test {
namespace {

TEST(CommandLine, HelpAndVersionRunNoGame) {
  for (const char* option : {"--help", "--version"}) {
    TestGame g;
    g.Script(Game("globalon", "mov %200,1\nend"));
    GameRun r = g.RunProgram({option, "--headless", g.dir()});
    EXPECT_EQ(r.exitCode, 0) << option << "\n" << r.errors;
    // With globalon, a run of this script would leave gloval.sav behind, so its absence shows that
    // the option ended the program before the game started.
    EXPECT_FALSE(g.Exists("gloval.sav")) << option;
  }
}

TEST(CommandLine, ExitCodes) {
  struct Case {
    std::string what;
    std::string start;
    std::vector<std::string> args;  // GAME is replaced by the game folder
    int exitCode;
  };
  Case cases[] = {
      {"end", "end", {"--headless", "--virtual-time", "GAME"}, 0},
      {"every run option", "end",
       {"--headless", "--virtual-time", "--auto-click", "100", "--timeout", "20", "--transcript", "GAME/t.txt",
        "--save-dir", "GAME/s", "--input", "GAME/good.txt", "GAME"},
       0},
      {"fatal error", "bad", {"--headless", "--virtual-time", "GAME"}, 1},
      {"unknown option", "end", {"--headless", "--no-such-option", "GAME"}, 2},
      {"missing game folder", "end", {"--headless", "GAME/nowhere"}, 2},
      {"two game folders", "end", {"--headless", "GAME", "GAME"}, 2},
      {"missing input file", "end", {"--headless", "--input", "GAME/none.txt", "GAME"}, 2},
      {"bad input file", "end", {"--headless", "--input", "GAME/bad.txt", "GAME"}, 2},
      {"timeout of 0", "end", {"--headless", "--timeout", "0", "GAME"}, 2},
      {"negative auto-click", "end", {"--headless", "--auto-click", "-1", "GAME"}, 2},
      {"timeout: endless loop", "*loop\ngoto *loop", {"--headless", "--timeout", "0.3", "GAME"}, 3},
      {"timeout: long wait", "wait 100000", {"--headless", "--timeout", "0.3", "GAME"}, 3},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("", c.start));
    // This line lacks the second coordinate that click needs, which makes the whole input file a
    // command line error (2); good.txt differs only in having it.
    g.Write("bad.txt", "10 click 1\n");
    g.Write("good.txt", "10 click 1 2\n");
    std::vector<std::string> args;
    for (std::string a : c.args) {
      // Only the prefix is replaced, so "GAME/t.txt" becomes a path inside this case's own folder,
      // while options and numbers pass through unchanged.
      if (a.starts_with("GAME")) a = g.dir() + a.substr(4);
      args.push_back(a);
    }
    auto before = std::chrono::steady_clock::now();
    GameRun r = g.RunProgram(args);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what << "\n" << r.errors;
    if (c.exitCode == 2) {
      EXPECT_FALSE(r.errors.empty()) << c.what;
    }
    // The limit is loose, since the time includes starting the process, but still far below the
    // 100 s of the long wait. These cases run without --virtual-time, where such a wait really
    // takes its time.
    if (c.exitCode == 3) {
      EXPECT_LT(seconds, 3.0) << c.what;
    }
  }
}

// A folder that holds no script source is refused before anything runs;
// any one numbered file or container is enough.
TEST(CommandLine, AFolderWithoutAScriptIsRefused) {
  struct Case {
    std::string file;  // empty: an empty folder; ending in '/': a folder
    int exitCode;
  } cases[] = {
      {"", 2},
      {"readme.txt", 2},
      {"100.txt", 2},
      {"010.txt", 2},
      {"0.txt/", 2},
      {"5.txt", 0},
      {"09.TXT", 0},
      // An empty container: found, and then it has no *define.
      {"tavrmain.dat", 1},
      {"TAVRMAIN.ZAT", 1},
  };
  for (const Case& c : cases) {
    TestGame g;
    // Writing a file "x" below the name creates a folder called 0.txt, which must not count as a
    // script.
    if (c.file.ends_with('/')) {
      g.Write(c.file + "x", "");
    } else if (!c.file.empty()) {
      // Containers are written empty, so they pass the folder check and fail later with 1 instead
      // of 2.
      g.Script(c.file.starts_with("tavrmain") || c.file.starts_with("TAVRMAIN") ? "" : Game("", "end"), c.file);
    }
    GameRun r = g.RunProgram({"--headless", "--virtual-time", g.dir()});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.file << "\n" << r.errors;
    if (c.exitCode == 2) {
      EXPECT_EQ(r.errors, "tavrel: no script in the folder " + g.dir() +
                              " (looked for 0.txt … 99.txt, 00.txt … 09.txt, tavrmain.zat or tavrmain.dat)\n")
          << c.file;
    }
  }
}

TEST(CommandLine, FatalErrorReportOnStandardError) {
  TestGame g;
  g.Script(Game("", "mov %0,1\nmov %1,2\nmov %2,3 : bad %0"));
  GameRun r = g.RunProgram({"--headless", "--virtual-time", g.dir()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.errors, "構文エラー\n不正な命令\"bad\"です。\n\n0.txt line:6\n\n|mov %0,1\n|mov %1,2\n>mov %2,3 : bad \n");
}

TEST(CommandLine, TranscriptAppends) {
  TestGame g;
  g.Script(Game("", "あ%0\nend"));
  const std::string transcript = g.Path("out/t.txt");
  g.Write("out/t.txt", "前\n");
  for (int i = 0; i < 2; ++i) {
    GameRun r = g.RunProgram({"--headless", "--virtual-time", "--transcript", transcript, g.dir()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
  }
  // The line written beforehand survives and each run adds its own. The unset %0 prints as a
  // full-width zero.
  EXPECT_EQ(g.Read("out/t.txt"), "前\nあ０\nあ０\n");
  // A transcript that cannot be written is a bad command line.
  GameRun r = g.RunProgram({"--headless", "--transcript", g.Path("no/such/folder/t.txt"), g.dir()});
  EXPECT_EQ(r.exitCode, 2);
}

TEST(CommandLine, SaveDirHoldsThePersistentData) {
  TestGame g;
  g.Script(Game("globalon\nlabellog\nkidokuskip", "add %200,1\nend"));
  const std::string saves = g.Path("saves/deeper");
  // Each run adds 1 to %200, so the total is 2 only if the second run loaded what the first one
  // saved; a run starting afresh would leave 1.
  for (int i = 0; i < 2; ++i) {
    GameRun r = g.RunProgram({"--headless", "--virtual-time", "--save-dir", saves, g.dir()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
  }
  // Read back from there on the second run.
  EXPECT_EQ(GlobalNumber(g.Read("saves/deeper/gloval.sav"), 200), 2);
  EXPECT_TRUE(g.Exists("saves/deeper/Tavrllog.dat"));
  EXPECT_TRUE(g.Exists("saves/deeper/kidoku.dat"));
  for (const char* name : {"gloval.sav", "Tavrllog.dat", "kidoku.dat"}) EXPECT_FALSE(g.Exists(name)) << name;
}

TEST(CommandLine, ScriptedInputAndScreenshot) {
  TestGame g;
  g.Script(Game("globalon", "mov %200,1\nwait 100000"));
  g.Write("input.txt",
          "# every action once\n"
          "10 move 5 5\n20 click 10 20\n30 rclick 1 1\n40 wheel 2\n50 key A\n60 keydown Left Ctrl\n"
          "70 keyup Left Ctrl\n80 screenshot " +
              g.Path("shot.bmp") + "\n90 quit\n");
  GameRun r = g.RunProgram({"--headless", "--virtual-time", "--input", g.Path("input.txt"), g.dir()});
  // The script would wait 100 s, so a prompt exit code 0 comes from the quit at 90 ms, which still
  // saves %200.
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.errors, "");
  EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 1);

  // A 24-bit bottom-up BMP of the screen: 640 x 480 and black for now.
  std::string bmp = g.Read("shot.bmp");
  // A count of bytes, not of pixels: a row of 640 * 3 = 1920 bytes is already a multiple of 4 and
  // needs no padding, giving 921,600 in all.
  const uint32_t pixels = 640 * 3 * 480;
  ASSERT_EQ(bmp.size(), 54 + pixels);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(GetLe32(bmp, 2), 54 + pixels);
  // The pixel data follows a 14-byte file header and a 40-byte info header.
  EXPECT_EQ(GetLe32(bmp, 10), 54u);
  EXPECT_EQ(GetLe32(bmp, 14), 40u);
  EXPECT_EQ(GetLe32(bmp, 18), 640u);
  EXPECT_EQ(GetLe32(bmp, 22), 480u);
  EXPECT_EQ(GetLe16(bmp, 26), 1);
  EXPECT_EQ(GetLe16(bmp, 28), 24);
  EXPECT_EQ(GetLe32(bmp, 30), 0u);
  EXPECT_EQ(GetLe32(bmp, 34), 0u);  // biSizeImage, left 0 as bitmaps are written
  EXPECT_EQ(bmp.find_first_not_of('\0', 54), std::string::npos);
}

// SIGTERM, SIGINT and SIGHUP end a run with the normal shutdown and the
// exit code 128 + the signal number: in real time during a long wait, and
// in virtual time during a loop that waits over and over.
TEST(CommandLine, SignalsEndTheRunWithTheNormalShutdown) {
  struct Case {
    int signal;
    bool virtualTime;
    const char* loop;
  } cases[] = {
      {SIGTERM, false, "wait 100000"},
      {SIGINT, false, "wait 100000"},
      {SIGHUP, false, "wait 100000"},
      {SIGTERM, true, "*again\nwait 10\ngoto *again"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("globalon", std::string("mov %200,1\n開始\n") + c.loop));
    std::vector<std::string> args = {TAVREL_BINARY, "--headless", "--transcript", g.Path("t.txt")};
    if (c.virtualTime) args.push_back("--virtual-time");
    args.push_back(g.dir());
    std::vector<char*> argv;
    // argv points into the strings held by args, so args must not change from here until the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    // The game has printed its line: it is past the start-up and waiting.
    for (int i = 0; i < 400 && g.Read("t.txt").empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    // The polling above gives up after 400 * 25 ms = 10 s; a game that never got going shows up
    // here as an empty transcript.
    EXPECT_EQ(g.Read("t.txt"), "開始\n") << c.signal;
    kill(pid, c.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A process killed by the signal's default action would not count as exited, so this proves
    // that the program caught the signal. SIGTERM (15), for example, must then give 143.
    ASSERT_TRUE(WIFEXITED(status)) << c.signal;
    EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
    EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 1) << c.signal;
  }
}

TEST(CommandLine, ASecondCopyIsRefused) {
  TestGame g;
  g.Script(Game("", "end"));
  int fd = open(g.dir().c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The lock belongs to this open file description, so the program's own attempt on the folder
  // conflicts with it. The descriptor has to stay open until RunProgram returns, since closing it
  // releases the lock.
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  GameRun r = g.RunProgram({"--headless", "--virtual-time", g.dir()});
  close(fd);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.errors, "起動エラー\n同時に二つ実行しないでください\n");
}

}  // namespace
}  // namespace tavrel::test
