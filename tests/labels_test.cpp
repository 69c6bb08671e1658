// The label table: which lines make labels, where a jump lands, and the
// errors of duplicates, too many labels and missing labels.
#include <gtest/gtest.h>
#include <string>

#include "interp/interp_state.h"
#include "persist/persist.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// The first two lines of the error stream: caption and message.
std::string CaptionAndMessage(const std::string& errors) {
  size_t first = errors.find('\n');
  if (first == std::string::npos) return errors;
  size_t second = errors.find('\n', first + 1);
  return errors.substr(0, second);
}

TEST(Labels, WhichLinesMakeLabels) {
  TestGame g;
  g.Script(Game("",
                "  \t*Indented\n"
                "*   spaced\n"
                "*first *Second*third\n"
                "; *comment\n"
                "mov %0, 1 : *aftercolon\n"
                "あ*intext\n"
                "\n"
                "*\n"
                "labelexist %1, *indented\n"
                "labelexist %2, *SPACED\n"
                "labelexist %3, *first\n"
                "labelexist %4, *second\n"
                "labelexist %5, \"*Third\"\n"
                "labelexist %6, *comment\n"
                "labelexist %7, *aftercolon\n"
                "labelexist %8, *intext\n"
                "labelexist %9, *nosuch\n"
                "end"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t* v = r.engine->vars.num;
  EXPECT_EQ((std::vector<int32_t>{v[1], v[2], v[3], v[4], v[5]}), (std::vector<int32_t>{1, 1, 1, 1, 1}));
  EXPECT_EQ((std::vector<int32_t>{v[6], v[7], v[8], v[9]}), (std::vector<int32_t>{0, 0, 0, 0}));
  // Script order, lower case; a lone '*' is a label with an empty name.
  std::vector<std::string> names;
  for (const Label& l : r.engine->labels.entries) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"define", "start", "indented", "spaced", "first", "second", "third", ""}));
}

TEST(Labels, JumpsLandAfterTheLabel) {
  TestGame g;
  // A label with a command on its line runs that command first; labels on
  // one line fall through to each other; any case finds a label.
  g.Script(Game("",
                "goto *ONE\n"
                "mov %9, 1\n"
                "*one mov %1, 1 : goto *b\n"
                "*a *B mov %2, %2 + 1\n"
                "if %2 = 1 goto \"*A\"\n"
                "*Last   \n"
                "goto *tail"));
  // A label alone on the last line of a file continues with the next file.
  g.Script("mov %8, 0\n*tail", "1.txt");
  g.Script("mov %3, 3\nend", "2.txt");
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t* v = r.engine->vars.num;
  EXPECT_EQ(v[9], 0);
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[2], 2);
  EXPECT_EQ(v[3], 3);
  // The position after a label skips its blanks and one LF.
  const char* image = r.engine->script.data();
  for (const Label& l : r.engine->labels.entries) {
    if (l.name == "last") {
      EXPECT_EQ(std::string(image + l.position, 10), "goto *tail");
    }
  }
}

TEST(Labels, DuplicatesAreReportedInScriptOrder) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"*define\n*x\n*y\n*Y\n*X\n", "エラー\nラベル*yの多重定義です。"},
      {"*define\n*x\n*y\n*X\n*y\n", "エラー\nラベル*xの多重定義です。"},
      {"*define *DEFINE\n", "エラー\nラベル*defineの多重定義です。"},
      {"*define\n*\n*\n", "エラー\nラベル*の多重定義です。"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(c.script);
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 1) << c.script;
    EXPECT_EQ(CaptionAndMessage(r.errors), c.error) << c.script;
  }
  // The error names the duplicate's line, before any statement ran.
  TestGame g;
  g.Script("*define\nmov %0, 1\n*a\n");
  g.Script("\n\n*A\n", "1.txt");
  GameRun r = g.Run();
  EXPECT_EQ(r.errors, "エラー\nラベル*aの多重定義です。\n\n1.txt line:3\n\n|\n|\n>*A\n");
  EXPECT_EQ(r.engine->vars.num[0], 0);
}

TEST(Labels, TenThousandLabelsAreTheLimit) {
  std::string labels;
  for (int i = 0; i < 9998; ++i) labels += "*l" + std::to_string(i) + "\n";
  {
    TestGame g;
    g.Script(Game("", "end\n" + labels));
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.engine->labels.entries.size(), 10000u);
  }
  {
    TestGame g;
    g.Script(Game("", "end\n" + labels + "*one_more\n"));
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(CaptionAndMessage(r.errors), "エラー\nラベルが5000を超えました。");
  }
  {
    // A duplicate in 10,001st place is reported as a duplicate.
    TestGame g;
    g.Script(Game("", "end\n" + labels + "*L5\n"));
    GameRun r = g.Run();
    EXPECT_EQ(CaptionAndMessage(r.errors), "エラー\nラベル*l5の多重定義です。");
  }
}

TEST(Labels, MissingLabels) {
  struct Case {
    const char* start;
    const char* error;
  } cases[] = {
      {"goto \"*NoSuch\"", "ラベルエラー\nラベル*NoSuchは存在しません"},
      {"goto *NoSuch", "ラベルエラー\nラベル*nosuchは存在しません"},  // read lowered
      {"mov $0, \"*Gone\" : gosub $0", "ラベルエラー\nラベル*Goneは存在しません"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("", c.start));
    GameRun r = g.Run();
    EXPECT_EQ(r.exitCode, 1) << c.start;
    EXPECT_EQ(CaptionAndMessage(r.errors), c.error) << c.start;
  }
  // No *start: the game phase cannot begin.
  TestGame g;
  g.Script("*define\ngame\n");
  GameRun r = g.Run();
  EXPECT_EQ(CaptionAndMessage(r.errors), "ラベルエラー\nラベル*startは存在しません");
}

TEST(Labels, JumpsAreLogged) {
  TestGame g;
  g.Script(Game("", "goto *Next\n*next\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_TRUE(LogContains(r.engine->persist.labelLog, "next"));
  EXPECT_TRUE(LogContains(r.engine->persist.labelLog, "START"));
}

}  // namespace
}  // namespace tavrel::test
