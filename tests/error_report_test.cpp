// The fatal error report (message, location line, excerpt), what a run
// leaves behind after one, and the author's debugging aids.
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

#include "core/engine.h"
#include "debug/debug_state.h"
#include "debug/debug_window.h"
#include "debug/show_error.h"
#include "interp/container_keys.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "interp/script_loop.h"
#include "platform/text_encoding.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// The whole error stream of a run that ended in a fatal error.
void ExpectReport(const GameRun& r, const std::string& expectedUtf8, const std::string& what) {
  EXPECT_EQ(r.exitCode, 1) << what;
  EXPECT_EQ(r.errors, expectedUtf8) << what;
}

TEST(ErrorReport, LocationAndExcerpt) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // name, UTF-8 content
    std::string expected;
  };
  const std::string head = "構文エラー\n不正な命令\"bad\"です。\n\n";
  Case cases[] = {
      // No script at all: the image is the 100 separators, the position 0,
      // and there is no 0.txt.
      {"no script", {}, "ラベルエラー\nラベル*defineは存在しません\n\n00.txt line:1\n\n"},
      // No LF before the position: the excerpt is the line so far, unmarked.
      {"first line", {{"0.txt", "*define bad\ngame\n"}}, head + "0.txt line:1\n*define bad\n"},
      // One LF before: from offset 0, then '>' and the current line.
      {"second line", {{"0.txt", "*define\nbad 1,2\n"}}, head + "0.txt line:2\n*define\n>bad \n"},
      // Deep in a file: the LF three lines up starts the excerpt, each earlier
      // line is introduced by '|', the current one by '>' and cut where
      // reading stopped.
      {"deep",
       {{"0.txt", "*define\ngame\n*start\nmov %0,1\nmov %1,2\nmov %2,3 : bad %0 : end\n"}},
       head + "0.txt line:6\n\n|mov %0,1\n|mov %1,2\n>mov %2,3 : bad \n"},
      // The excerpt runs back over the separators of the empty files 1 and 2.
      {"03.txt",
       {{"0.txt", "*define\ngame\n*start\ngoto *three\n"}, {"03.txt", "*three\nbad\n"}},
       head + "03.txt line:2\n\n|\n|*three\n>bad\n"},
      {"3.txt",
       {{"0.txt", "*define\ngame\n*start\ngoto *three\n"}, {"3.txt", "*three\nbad\n"}},
       head + "3.txt line:2\n\n|\n|*three\n>bad\n"},
      {"line 12 of 3.txt",
       {{"0.txt", "*define\ngame\n*start\ngoto *three\n"},
        {"3.txt", "*three\n;2\n;3\n;4\n;5\n;6\n;7\n;8\n;9\n;10\n;11\nbad\n"}},
       head + "3.txt line:12\n\n|;10\n|;11\n>bad\n"},
  };
  for (const Case& c : cases) {
    TestGame g;
    for (const auto& [name, content] : c.files) g.Script(content, name);
    ExpectReport(g.Run(), c.expected, c.what);
  }
}

TEST(ErrorReport, ContainerModeNamesFile99) {
  // From offset 99 on the location counts in file 99, which has no 99.txt;
  // lines count from the line that holds offset 99.
  std::string script = ";" + std::string(120, 'x') + "\n*define\ngame\n*start\nmov %0,1\nbad\n";
  std::string bytes;
  for (char c : script) bytes += static_cast<char>(static_cast<uint8_t>(c) ^ kDatContainerKey);
  TestGame g;
  g.Write("tavrmain.dat", bytes);
  ExpectReport(g.Run(), "構文エラー\n不正な命令\"bad\"です。\n\n099.txt line:6\n\n|*start\n|mov %0,1\n>bad\n",
               "container");
}

TEST(ErrorReport, LongExcerptKeepsItsEndAtACharacterBoundary) {
  // Two lines of 500 two-byte characters: the excerpt is 2,009 bytes with
  // "bad" and 2,010 with "badx"; the first cut falls between characters,
  // the second inside one, which is then dropped whole. The long lines are
  // skipped, not printed: they would not fit in the text window.
  std::string line;
  for (int i = 0; i < 500; ++i) line += "あ";
  for (auto [name, drop] : {std::pair<std::string, size_t>{"bad", 10}, {"badx", 12}}) {
    TestGame g;
    g.Script(Game("", "skip 3\n" + line + "\n" + line + "\n" + name));
    GameRun r = g.Run();
    std::string excerpt = "\n|" + Sjis(line) + "\n|" + Sjis(line) + "\n>" + name;
    std::string kept = excerpt.substr(drop);
    ASSERT_LE(kept.size(), 1999u);
    ExpectReport(r, "構文エラー\n不正な命令\"" + name + "\"です。\n\n0.txt line:7\n" + SjisToUtf8(kept) + "\n", name);
  }
}

TEST(ErrorReport, PersistentDataAreWrittenAfterAnError) {
  TestGame g;
  g.Script(Game("globalon\nlabellog\nkidokuskip", "mov %200,5\nmov $201,\"残る\"\nmov %0,1/0"));
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.errors.substr(0, r.errors.find('\n')), "０除算エラー") << r.errors;
  std::string gloval = g.Read("gloval.sav");
  EXPECT_EQ(GlobalNumber(gloval, 200), 5);
  EXPECT_EQ(GlobalString(gloval, 201), "残る");
  EXPECT_TRUE(g.Exists("kidoku.dat"));
  EXPECT_TRUE(g.Exists("Tavrllog.dat"));
}

TEST(ErrorReport, ErrorSaveStillReportsTheError) {
  TestGame g;
  g.Script(Game("errorsave", "bad"));
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.engine->debug.errorSave);
  EXPECT_NE(r.errors.find("0.txt line:5\n"), std::string::npos) << r.errors;
}

TEST(ErrorReport, ShowErrorFFormatsInShiftJis) {
  TestGame g;
  g.Script(Game("", "mov %0,1"));
  GameRun r = g.Run();
  Engine& e = *r.engine;
  try {
    ShowErrorF(e, "エラー", "%s と %d", Sjis("名前").c_str(), -3);
    FAIL() << "ShowErrorF returned";
  } catch (const FatalError& f) {
    EXPECT_EQ(f.caption, Sjis("エラー"));
    EXPECT_EQ(f.text.substr(0, f.text.find("\n\n")), Sjis("名前 と -3"));
  }
}

// A finished run's engine, with its script and labels still loaded, and a
// fresh error stream, for calling the debugging aids directly.
struct Probe {
  TestGame g;
  GameRun r;
  char* buffer = nullptr;
  size_t size = 0;
  FILE* errors = nullptr;

  explicit Probe(const std::string& script, const std::string& extraFile = "", const std::string& extraName = "") {
    g.Script(script);
    if (!extraFile.empty()) g.Script(extraFile, extraName);
    r = g.Run();
    errors = open_memstream(&buffer, &size);
    r.engine->options.errorStream = errors;
  }
  ~Probe() {
    std::fclose(errors);
    std::free(buffer);
  }
  Engine& e() { return *r.engine; }
  std::string Errors() {
    std::fflush(errors);
    return std::string(buffer, size);
  }
};

TEST(DebugAids, StepAndTraceTexts) {
  Probe p(Game("numalias cnt,3\ndim ?1[2]", "mov %0,-5 : mov $0,\"文字\" : mov ?1[1],9\nend"),
          "*probe\n;first\n  mov %0,cnt,?1[1],$0 ; rest\n", "03.txt");
  ASSERT_EQ(p.r.exitCode, 0) << p.r.errors;
  Engine& e = p.e();
  e.debug.windowOpen = true;
  GotoLabel(e, "probe");
  SkipBlanksAndNewlines(e);
  while (e.script.data()[e.pos] != 'm') ++e.pos;
  Token name;
  ReadToken(e, name);
  // The step text always names "%d.txt", even for a script read from 03.txt.
  DebugStep(e, name.text);
  EXPECT_EQ(SjisToUtf8(e.debug.log), "3.txt line:3 命令:mov\r\n>   mov %0,cnt,?1[1],$0 ; rest");
  ReadNumberTerm(e);
  ExpectComma(e);
  ReadNumberTerm(e);
  ExpectComma(e);
  ReadNumberTerm(e);
  ExpectComma(e);
  StrBuf s;
  ReadString(e, s);
  EXPECT_EQ(SjisToUtf8(e.debug.log),
            "3.txt line:3 命令:mov\r\n>   mov %0,cnt,?1[1],$0 ; rest"
            "\r\n数字変数%0へアクセス：値-5"
            "\r\nエイリアスcntへアクセス：値3"
            "\r\n配列変数?1へアクセス：値9"
            "\r\n文字列変数$0へアクセス：値\"文字\"");

  // Without the window nothing is traced.
  e.debug.windowOpen = false;
  e.debug.log.clear();
  GotoLabel(e, "probe");
  while (e.script.data()[e.pos] != '%') ++e.pos;
  ReadNumberTerm(e);
  EXPECT_EQ(e.debug.log, "");
}

TEST(DebugAids, TraceLogStaysWithinItsBuffer) {
  Probe p(Game("", "end"));
  Engine& e = p.e();
  e.debug.windowOpen = true;
  GotoLabel(e, "start");
  DebugStep(e, "end");
  const std::string first = e.debug.log;
  for (int i = 0; i < 100; ++i) DebugTrace(e, Sjis("数字変数%") + std::to_string(i) + Sjis("へアクセス：値0"));
  const std::string& log = e.debug.log;
  EXPECT_LT(log.size(), kDebugLogSize);
  // Whole lines are dropped from the front: the newest line is the last,
  // and the log starts with a whole line.
  EXPECT_TRUE(log.ends_with(Sjis("数字変数%99へアクセス：値0"))) << SjisToUtf8(log);
  EXPECT_EQ(log.find(first), std::string::npos);
  EXPECT_TRUE(log.starts_with(Sjis("数字変数%"))) << SjisToUtf8(log);

  // A single line longer than the buffer keeps its end, cut between
  // characters.
  std::string wide;
  for (int i = 0; i < 700; ++i) wide += Sjis("漢");
  DebugTrace(e, wide);
  EXPECT_LT(e.debug.log.size(), kDebugLogSize);
  EXPECT_EQ(e.debug.log.size() % 2, 0u);
  EXPECT_TRUE(wide.ends_with(e.debug.log));
}

TEST(DebugAids, StepModeStopsAfterEachCommand) {
  Probe p(Game("", "end\n*probe\nmov %0,1 : mov %1,2\nend"));
  Engine& e = p.e();
  e.debug.windowOpen = true;
  e.debug.stepMode = true;
  e.flags.quit = false;
  GotoLabel(e, "probe");
  EXPECT_THROW(ScriptLoop(e, false), EngineExit);
  // Two commands on one line, then `end`, which leaves before its box.
  EXPECT_EQ(p.Errors(), "ステップ実行\nステップ実行中\nステップ実行\nステップ実行中\n");
}

TEST(DebugAids, Chkdbg) {
  for (bool marker : {false, true}) {
    TestGame g;
    // Define-phase results survive the game's reset only in globals.
    g.Script(Game("mov %200,201\nchkdbg %%200", "end"));
    if (marker) g.Write("70283057", "");
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // The number after '%' is read with the number reader: %%200 names %201.
    EXPECT_EQ(r.engine->vars.num[201], marker ? 1 : 0);
  }
  TestGame g;
  g.Script(Game("chkdbg $1", "end"));
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.errors.starts_with("構文エラー\nchkdbgの第一引数は数字変数です。\n\n0.txt line:2\n")) << r.errors;
}

TEST(DebugAids, TestfuncShowsTheCdDrive) {
  TestGame g;
  g.Script(Game("", "testfunc\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0);
  // The default drive: an empty text.
  EXPECT_EQ(r.errors, "testfunc:\n\n");
}

}  // namespace
}  // namespace tavrel::test
