// Assignment, arithmetic, limits, random numbers and trigonometry, run as
// small games.
#include <gtest/gtest.h>
#include <set>
#include <utility>
#include <vector>

#include "commands/command_state.h"
#include "interp/interp_state.h"
#include "interp/varstore.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

const ArrayRecord& Array(const GameRun& r, int32_t number) {
  const ArrayRecord* a = FindArray(*r.engine, number);
  EXPECT_NE(a, nullptr);
  static const ArrayRecord none;
  return a ? *a : none;
}

struct NumCase {
  const char* define;
  const char* start;
  std::vector<std::pair<int, int32_t>> expect;  // variable, value
};

void CheckNumCases(const std::vector<NumCase>& cases) {
  for (const NumCase& c : cases) {
    GameRun r = RunGameToEnd(c.define, c.start);
    ASSERT_EQ(r.exitCode, 0) << c.start << "\n" << r.errors;
    for (auto [n, value] : c.expect) EXPECT_EQ(r.engine->vars.num[n], value) << c.start << " -> %" << n;
  }
}

TEST(Arithmetic, AssignmentAndArithmetic) {
  CheckNumCases({
      {"", "mov %0, 2+3*4", {{0, 14}}},
      // The target number is itself a term: %%1 is the variable that %1 names.
      {"", "mov %1, 5\nmov %%1, 3", {{5, 3}}},
      {"intlimit 5, 0, 2", "mov %5, 3", {{5, 2}}},
      {"", "mov4 %10, 1, 2, 3, 4", {{9, 0}, {10, 1}, {11, 2}, {12, 3}, {13, 4}, {14, 0}}},
      {"", "mov10 %20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10", {{20, 1}, {29, 10}, {30, 0}}},
      // Each value sees the writes before it; the limits run once, at the end.
      {"intlimit 10, 0, 2", "mov4 %10, 5, %10, 0, 0", {{10, 2}, {11, 5}}},
      {"", "mov %0, 2147483647\nadd %0, 1", {{0, INT32_MIN}}},
      {"", "mov %0, 10\nsub %0, 15", {{0, -5}}},
      {"", "mov %0, 65536\nmul %0, 65537", {{0, 65536}}},
      {"", "mov %0, -7\ndiv %0, 2\nmov %1, 7\ndiv %1, -2", {{0, -3}, {1, -3}}},
      {"", "mov %0, -7\nmod %0, 3\nmov %1, 7\nmod %1, -3", {{0, -1}, {1, 1}}},
      {"", "mov %0, -2147483648\ndiv %0, -1\nmov %1, -2147483648\nmod %1, -1", {{0, INT32_MIN}, {1, 0}}},
      {"", "inc %0\ninc %0\ndec %1\nmov %2, -2147483648\ndec %2", {{0, 2}, {1, -1}, {2, INT32_MAX}}},
  });
}

TEST(Arithmetic, ArrayAndStringTargets) {
  GameRun r = RunGameToEnd("dim ?0[2][3]\ndim ?1[1][1][3]",
                      "mov ?0[1][2], 9\nmov $3, \"abc\"\nmovl ?0[2], 5, 6, 7, 8\nmovl ?1[1][0], -1, -2, -3, -4");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const ArrayRecord& a = Array(r, 0);
  ASSERT_EQ(a.elements.size(), 12u);
  EXPECT_EQ(a.elements[1 * 4 + 2], 9);
  EXPECT_EQ(std::vector<int32_t>(a.elements.begin() + 8, a.elements.end()), (std::vector<int32_t>{5, 6, 7, 8}));
  const ArrayRecord& b = Array(r, 1);
  ASSERT_EQ(b.elements.size(), 16u);
  EXPECT_EQ(std::vector<int32_t>(b.elements.begin() + 8, b.elements.begin() + 12),
            (std::vector<int32_t>{-1, -2, -3, -4}));
  EXPECT_EQ(r.engine->vars.str[3], "abc");
}

TEST(Arithmetic, MovlTakesAnyNumberOfValues) {
  std::string values;
  for (int i = 0; i < 600; ++i) values += ", " + std::to_string(i * 3);
  GameRun r = RunGameToEnd("dim ?7[599]", "movl ?7" + values);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const ArrayRecord& a = Array(r, 7);
  ASSERT_EQ(a.elements.size(), 600u);
  EXPECT_EQ(a.elements[0], 0);
  EXPECT_EQ(a.elements[599], 1797);
}

TEST(Arithmetic, MovlErrors) {
  struct Case {
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"movl %0, 1, 2", "エラー", "movlの第一引数は?数字です。"},
      // As many indices as dimensions, where one fewer is wanted.
      {"movl ?0[1][1], 1, 2", "エラー", "配列の添字指定が間違っています。"},
      {"movl ?0[1], 1, 2", "構文エラー", "コンマが必要なところにコンマが有りません。"},
  };
  for (const Case& c : cases) ExpectFatal(RunGameToEnd("dim ?0[2][2]", c.start), c.caption, c.message, c.start);
}

// The limits clamp every limited variable, so a command that applies them
// also clamps %5, which atoi (no limits) has pushed past its upper limit.
TEST(Arithmetic, LimitsRunExactlyAfterTheCommandsThatApplyThem) {
  struct Case {
    const char* command;
    bool limits;
  } cases[] = {
      {"mov %6, 1", true},
      {"mov4 %6, 1, 1, 1, 1", true},
      {"add %6, 1", true},
      {"sub %6, 1", true},
      {"mul %6, 1", true},
      {"div %6, 1", true},
      {"mod %6, 1", true},
      {"inc %6", true},
      {"dec %6", true},
      {"rnd %6, 10", true},
      {"rnd2 %6, 1, 2", true},
      {"sin %6, 0", true},
      {"getversion %6", true},
      {"getret %6", true},
      {"mov ?0[0], 1", false},
      {"movl ?0, 1, 2", false},
      {"getret ?0[0]", false},
      {"add $0, \"a\"", false},
      {"atoi %6, \"3\"", false},
      {"len %6, \"abc\"", false},
      {"cmp %6, \"a\", \"b\"", false},
      {"split \"1,2\", \",\", %6, %7", false},
      {"date %6, %7, %8", false},
      {"time %6, %7, %8", false},
      {"savetime 1, %6, %7, %8, %9", false},
      {"fileexist %6, \"0.txt\"", false},
      {"labelexist %6, *start", false},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd("intlimit 5, 0, 2\ndim ?0[1]", std::string("atoi %5, \"7\"\n") + c.command);
    ASSERT_EQ(r.exitCode, 0) << c.command << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[5], c.limits ? 2 : 7) << c.command;
  }
}

TEST(Arithmetic, DivisionByZeroStops) {
  ExpectFatal(RunGameToEnd("", "mov %0, 5\ndiv %0, 0"), "０除算エラー", "０で除算しました。", "div");
  ExpectFatal(RunGameToEnd("", "mov %1, 3\nmod %0, %1-3"), "０除算エラー", "０で剰余演算しました。", "mod");
}

TEST(Arithmetic, WrongTargetMessages) {
  std::vector<std::pair<std::string, std::string>> cases = {
      {"mov 5, 1", "movの第一引数は数字／文字変数／配列です。"},
      {"add ?0[0], 1", "addの第一引数は数字／文字変数です。"},
      {"inc $0", "incの引数は数字変数です。"},
      {"dec 0", "decの引数は数字変数です。"},
      {"rnd2 $0, 1, 2", "rnd2の第一引数は数字変数です。"},
  };
  for (int k = 3; k <= 10; ++k) {
    std::string name = "mov" + std::to_string(k);
    cases.emplace_back(name + " $0, 1", name + "の第一引数は数字変数です。");
  }
  for (const char* name : {"sub", "mul", "div", "mod", "rnd", "sin", "cos", "tan"}) {
    cases.emplace_back(std::string(name) + " $0, 1", std::string(name) + "の第一引数は数字変数です。");
  }
  for (const auto& [start, message] : cases) ExpectFatal(RunGameToEnd("dim ?0[1]", start), "構文エラー", message, start);
}

TEST(Arithmetic, Trigonometry) {
  struct Case {
    const char* function;
    int32_t degrees, expected;
  } cases[] = {
      {"sin", 90, 1000},   {"cos", 90, 0},     {"tan", 135, -1000}, {"sin", 30, 500},  {"cos", 60, 500},
      {"tan", 45, 1000},   {"sin", -30, -500}, {"cos", 180, -1000},
      // 34.8995 and -34.8995 round away from zero.
      {"sin", 2, 35},      {"sin", -2, -35},
      // The degree factor is 3.1415927 / 180: a hundred thousand turns are
      // not quite whole.
      {"sin", 36000000, 9},
  };
  for (const Case& c : cases) {
    std::string line = std::string(c.function) + " %0, " + std::to_string(c.degrees);
    GameRun r = RunGameToEnd("", line);
    ASSERT_EQ(r.exitCode, 0) << line << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], c.expected) << line;
  }
}

TEST(Random, DrawsStayInTheirRanges) {
  GameRun r = RunGameToEnd("dim ?0[299]\ndim ?1[299]\ndim ?2[299]",
                      "for %1 = 0 to 299\n"
                      "rnd2 %2, 1, 6\nmov ?0[%1], %2\n"
                      "rnd %2, 3\nmov ?1[%1], %2\n"
                      "rnd %2, -4\nmov ?2[%1], %2\n"
                      "next\n"
                      "rnd %10, 0\nrnd2 %11, 5, 4\nrnd2 %12, -3, -3");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  struct Range {
    int array;
    int32_t low, high;
  } ranges[] = {{0, 1, 6}, {1, 0, 2}, {2, 0, 3}};
  for (const Range& range : ranges) {
    std::set<int32_t> seen(Array(r, range.array).elements.begin(), Array(r, range.array).elements.end());
    EXPECT_EQ(*seen.begin(), range.low) << "array " << range.array;
    EXPECT_EQ(*seen.rbegin(), range.high) << "array " << range.array;
    EXPECT_EQ(seen.size(), static_cast<size_t>(range.high - range.low + 1)) << "array " << range.array;
  }
  EXPECT_EQ(r.engine->vars.num[10], 0);  // no range
  EXPECT_EQ(r.engine->vars.num[11], 5);  // an empty range gives its start
  EXPECT_EQ(r.engine->vars.num[12], -3);
}

TEST(Random, ClassicGeneratorRepeatsInVirtualTime) {
  ScriptRandom random;
  random.Seed(1);
  std::vector<int32_t> draws;
  for (int i = 0; i < 5; ++i) draws.push_back(random.Draw());
  EXPECT_EQ(draws, (std::vector<int32_t>{41, 18467, 6334, 26500, 19169}));

  std::string game = "rnd %0, 32768\nrnd %1, 32768\nrnd %2, 32768";
  GameRun a = RunGameToEnd("", game), b = RunGameToEnd("", game);
  ASSERT_EQ(a.exitCode, 0) << a.errors;
  for (int n = 0; n < 3; ++n) EXPECT_EQ(a.engine->vars.num[n], b.engine->vars.num[n]) << n;
}

}  // namespace
}  // namespace tavrel::test
