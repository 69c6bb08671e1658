// String building, conversion, comparison and splitting, run as small games.
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "interp/interp_state.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// Runs `start` and compares $0 (Shift-JIS) with the expected UTF-8 text.
void ExpectString0(const std::string& start, const std::string& expectedUtf8) {
  GameRun r = RunGameToEnd("", start);
  ASSERT_EQ(r.exitCode, 0) << start << "\n" << r.errors;
  EXPECT_EQ(r.engine->vars.str[0], Sjis(expectedUtf8)) << start;
}

TEST(StringCommands, BuildingStrings) {
  std::pair<const char*, const char*> cases[] = {
      {"itoa $0, -2147483648", "-2147483648"},
      {"itoa $0, 12*3", "36"},
      {"itoa2 $0, -305", "－３０５"},
      {"itoa2 $0, 7", "７"},
      {"add $0, \"abc\"", "abc"},
      {"mov $0, \"ab\"\nadd $0, $0\nadd $0, $0", "abababab"},
      // Start and length count bytes.
      {"mid $0, \"abcdef\", 2, 3", "cde"},
      {"mid $0, \"abcdef\", 4, 100", "ef"},
      {"mid $0, \"日本語\", 2, 4", "本語"},
      {"mov $0, \"x\"\nmid $0, \"abcdef\", 6, 3", ""},
      {"mov $0, \"x\"\nmid $0, \"abcdef\", 10, 3", ""},
      {"mid $0, \"abcdef\", -2, 3", "abc"},
      {"mov $0, \"x\"\nmid $0, \"abcdef\", 1, -1", ""},
      {"mid $0, \"abcdef\", 1, 0", ""},
      {"mov $0, \"x\"\ngetlog $0, 0", ""},
  };
  for (const auto& [start, expected] : cases) ExpectString0(start, expected);

  // A byte cut from the middle of a two-byte character.
  GameRun r = RunGameToEnd("", "mid $0, \"日本\", 1, 2");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.str[0], Sjis("日本").substr(1, 2));
}

TEST(StringCommands, AppendingHasNoLimitOfItsOwn) {
  std::string chunk(200, 'a');
  GameRun r = RunGameToEnd("", "mov $0, \"" + chunk + "\"\nadd $0, $0\nlen %0, $0");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.str[0].size(), 400u);
  EXPECT_EQ(r.engine->vars.num[0], 255);  // read again through the 256-byte buffer
}

TEST(StringCommands, NumbersFromStrings) {
  struct Case {
    const char* start;
    int32_t expected;
  } cases[] = {
      {"atoi %0, \"  -12ab\"", -12},
      {"atoi %0, \"+7\"", 7},
      {"atoi %0, \"abc\"", 0},
      {"atoi %0, \"\"", 0},
      {"atoi %0, \"99999999999\"", INT32_MAX},
      {"len %0, \"日本a\"", 5},
      {"len %0, \"\"", 0},
      {"cmp %0, \"abc\", \"abc\"", 0},
      {"cmp %0, \"abc\", \"abd\"", -1},
      {"cmp %0, \"abc\", \"ab\"", 1},
      // Bytes compare unsigned: the lead byte of あ sorts after 'z'.
      {"cmp %0, \"あ\", \"z\"", 1},
      {"cmp %0, \"z\", \"あ\"", -1},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd("", c.start);
    ASSERT_EQ(r.exitCode, 0) << c.start << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.expected) << c.start;
  }
}

TEST(StringCommands, Split) {
  GameRun r = RunGameToEnd("",
                      "split \"a,bc,d\", \",\", $0, %0, $1\n"
                      // Targets beyond the pieces are emptied; a piece reads as a number.
                      "mov $3, \"old\"\nmov %2, 9\n"
                      "split \"12;x\", \";\", %1, $2, $3, %2\n"
                      // The separator byte inside a two-byte character (the full-width
                      // space ends in '@') does not cut it.
                      "split \"ア　イ@ウ\", \"@\", $4, $5");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const VarStore& v = r.engine->vars;
  EXPECT_EQ(v.str[0], "a");
  EXPECT_EQ(v.num[0], 0);
  EXPECT_EQ(v.str[1], "d");
  EXPECT_EQ(v.num[1], 12);
  EXPECT_EQ(v.str[2], "x");
  EXPECT_EQ(v.str[3], "");
  EXPECT_EQ(v.num[2], 0);
  EXPECT_EQ(v.str[4], Sjis("ア　イ"));
  EXPECT_EQ(v.str[5], Sjis("ウ"));
}

TEST(StringCommands, Errors) {
  struct Case {
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"split \"a,b\", \",,\", $0", "エラー", "splitの分割文字は一文字です"},
      {"split \"a,b\", \"\", $0", "エラー", "splitの分割文字は一文字です"},
      {"split \"a,b\", \"、\", $0", "エラー", "splitの分割文字は一文字です"},
      {"split \"a,b\", \",\", $0, ?0[0]", "エラー", "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）"},
      {"itoa %0, 1", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"itoa2 %0, 1", "構文エラー", "itoaの第一引数は文字変数です。"},
      {"atoi $0, \"1\"", "構文エラー", "atoiの第一引数は数字変数です。"},
      {"len $0, \"1\"", "構文エラー", "lenの第一引数は数字変数です。"},
      {"cmp $0, \"1\", \"2\"", "構文エラー", "cmpの第一引数は数字変数です。"},
      {"mid %0, \"1\", 0, 1", "構文エラー", "midの第一引数は文字変数です。"},
      {"getret 0", "構文エラー", "getretの第一引数は数字／文字変数／配列です。"},
      {"getlog %0, 0", "構文エラー", "gettextの引数は文字変数です。"},
  };
  for (const Case& c : cases) ExpectFatal(RunGameToEnd("dim ?0[1]", c.start), c.caption, c.message, c.start);
}

}  // namespace
}  // namespace tavrel::test
