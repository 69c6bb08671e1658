// Arrays, numeric limits, aliases and the local/global border, run as small
// games.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "interp/interp_state.h"
#include "interp/varstore.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// Builds long runs of dimension brackets, so that a case can sit exactly at or just past the limit
// of 20 dimensions.
std::string Repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// A declared maximum is itself a usable index, so a dimension with maximum m holds m + 1 elements:
// [2][4] gives 3 × 5 = 15 and [1][2][3] gives 2 × 3 × 4 = 24. A bare dim and dim with [0] both
// hold one element and differ only in the number of dimensions, 0 against 1.
TEST(VarStore, ArrayShapes) {
  struct Case {
    std::string define;
    size_t elements;
    int32_t dims;
  };
  const Case cases[] = {
      {"dim ?3[2][4]", 15, 2},
      {"dim ?3", 1, 0},
      {"dim ?3[0]", 1, 1},
      {"dim ?3[1][2][3]", 24, 3},
      // The maxima are expressions.
      {"numalias n, 4\ndim ?3[n-2][n]", 15, 2},
      // -1 ends the list of maxima, so it declares no dimension.
      {"dim ?3[-1][5]", 1, 0},
      {"dim ?3" + Repeat("[1]", 20), size_t{1} << 20, 20},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd(c.define, "");
    // A failed ASSERT leaves the whole test, so the cases after it do not run; a failed EXPECT
    // lets the loop go on.
    ASSERT_EQ(r.exitCode, 0) << c.define << "\n" << r.errors;
    const ArrayRecord* a = FindArray(*r.engine, 3);
    ASSERT_NE(a, nullptr) << c.define;
    EXPECT_EQ(a->elements.size(), c.elements) << c.define;
    EXPECT_EQ(a->dims, c.dims) << c.define;
  }
}

// The last index moves fastest. With maxima [2][4] the strides are 5 and 1, with [1][2][3] they
// are 12, 4 and 1. An array number may be negative, as ?-5 shows.
TEST(VarStore, ArrayElementsAreRowMajor) {
  GameRun r = RunGameToEnd("dim ?3[2][4]\ndim ?-5[1][2][3]\ndim ?4",
                      "mov ?3[1][2], 9\nmov ?3[2][4], 8\nmov ?3[0][1], 7\n"
                      "mov ?-5[1][2][3], 1\nmov ?-5[1][0][1], 2\nmov ?-5[0][1][0], 3\n"
                      "mov ?4, 6\nmov %0, ?3[1][2] + ?4");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const ArrayRecord* a = FindArray(*r.engine, 3);
  const ArrayRecord* b = FindArray(*r.engine, -5);
  ASSERT_TRUE(a && b);
  // The whole vector is compared, so a write that lands on a wrong element fails the test as well
  // as one that is lost.
  std::vector<int32_t> expectA(15, 0);
  expectA[7] = 9;   // 1 × 5 + 2
  expectA[14] = 8;  // the last element
  expectA[1] = 7;
  EXPECT_EQ(a->elements, expectA);
  std::vector<int32_t> expectB(24, 0);
  expectB[23] = 1;  // 1 × 12 + 2 × 4 + 3
  expectB[13] = 2;  // 1 × 12 + 0 + 1
  expectB[4] = 3;   // 0 + 1 × 4 + 0
  EXPECT_EQ(b->elements, expectB);
  // The elements are also read back by the script itself: ?3[1][2] is 9 and the dimensionless ?4
  // is 6.
  EXPECT_EQ(r.engine->vars.num[0], 15);
}

TEST(VarStore, ArrayErrors) {
  // The index cases append the dimension counted from 1, its declared maximum and the index given:
  // ?3[3][0] on [2][4] reports dimension 1, maximum 2, index 3.
  const std::string range = "配列の添字が宣言された範囲を超えています";
  struct Case {
    std::string define;
    std::string start;
    std::string message;
  };
  // The two size cases differ in kind: 65536 × 1025 is 67,174,400 elements, while 2147483647 + 1
  // already exceeds a signed 32-bit integer. The case with 21 dimensions uses [0] throughout,
  // which would need a single element, so only the number of dimensions can refuse it.
  const Case cases[] = {
      {"dim 3[2]", "", "Dim文の第一引数は~数字です。"},
      {"dim ?1[2]\ndim ?1", "", "配列変数の二重宣言です。"},
      {"dim ?1[-2]", "", "配列の大きさが間違っています（第1次元 最大値-2）。"},
      {"dim ?1[3][-5]", "", "配列の大きさが間違っています（第2次元 最大値-5）。"},
      {"dim ?1[65535][1024]", "", "配列が大きすぎます。"},
      {"dim ?1[2147483647]", "", "配列が大きすぎます。"},
      {"dim ?1" + Repeat("[0]", 21), "", "配列の次元が多すぎます（最大20）。"},
      // Indices below 0 are refused by the store; -1 ends the index list.
      {"dim ?3[2][4]", "mov %0, ?3[-2][0]", range + "（第1次元 最大値2 指定値-2）"},
      {"dim ?3[2][4]", "mov ?3[0][-3], 1", range + "（第2次元 最大値4 指定値-3）"},
      {"dim ?3[2][4]", "mov %0, ?3[3][0]", range + "（第1次元 最大値2 指定値3）"},
      {"dim ?3[2][4]", "mov %0, ?3[-1][0]", "配列の添字指定が間違っています。"},
      {"dim ?3[2][4]", "mov %0, ?3[1]", "配列の添字指定が間違っています。"},
      {"dim ?3[2][4]", "mov %0, ?9[0]", "配列の添字指定が間違っています。"},
  };
  for (const Case& c : cases) {
    ExpectFatal(RunGameToEnd(c.define, c.start), "エラー", c.message, c.define + " / " + c.start);
  }
}

// The limit counts arrays and not their numbers: the numbers go up in threes to 4095 × 3 = 12285,
// and that last array is still usable.
TEST(VarStore, AtMost4096Arrays) {
  std::string dims;
  for (int i = 0; i < 4096; ++i) dims += "dim ?" + std::to_string(i * 3) + "\n";
  GameRun ok = RunGameToEnd(dims, "mov ?12285, 4\nmov %0, ?12285");
  ASSERT_EQ(ok.exitCode, 0) << ok.errors;
  EXPECT_EQ(ok.engine->vars.num[0], 4);
  // 1 is not a multiple of 3, so this array is new and meets the limit, not the error for a double
  // declaration.
  ExpectFatal(RunGameToEnd(dims + "dim ?1", ""), "エラー", "配列変数が多すぎます（最大4096）。", "4097 arrays");
}

TEST(VarStore, IntLimits) {
  struct Case {
    std::string define;
    std::string start;
    int32_t value;  // of variable 5
  };
  // With limits 50 and 10, the value 30 is first lowered to 10 and then raised to 50. In the last
  // case mov3 writes 0, 50 and 50 to variables 4, 5 and 6, and variable 5 ends at its own limit of
  // 10.
  const Case cases[] = {
      {"intlimit 5, 0, 100", "mov %5, 150", 100},
      {"intlimit 5, 0, 100", "mov %5, -20", 0},
      {"intlimit 5, 0, 100", "mov %5, 100", 100},
      // An upper limit of -1 disables the lower limit too.
      {"intlimit 5, 0, -1", "mov %5, -20", -20},
      // The upper limit is applied first, so a lower limit above it wins.
      {"intlimit 5, 50, 10", "mov %5, 30", 50},
      {"intlimit 5, 50, 10", "mov %5, 5", 50},
      // A later intlimit replaces the limits, and -1 removes them.
      {"intlimit 5, 0, 100\nintlimit 5, 0, 10", "mov %5, 50", 10},
      {"intlimit 5, 0, 100\nintlimit 5, 0, -1", "mov %5, 150", 150},
      // The number is a term (an alias here); the limits are expressions.
      {"numalias v, 5\nnumalias lim, 10\nintlimit v, -lim, lim*2", "mov %5, -30", -10},
      // Writing any variable clamps every limited one.
      {"intlimit 5, 0, 10", "mov %5, 3\nadd %5, 20", 10},
      {"intlimit 5, 0, 10\nintlimit 6, 0, 1", "mov3 %4, 0, 50, 50", 10},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd(c.define, c.start);
    ASSERT_EQ(r.exitCode, 0) << c.define << " / " << c.start << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[5], c.value) << c.define << " / " << c.start;
  }

  // intlimit clamps nothing at once; the next write of any variable does.
  GameRun r = RunGameToEnd("mov %300, 150\nintlimit 300, 0, 100", "mov %1, %300\nmov %2, %300");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // The first mov reads variable 300 while it still holds 150; its write to variable 1 then clamps
  // 300 to 100, which is what the second mov reads.
  EXPECT_EQ(r.engine->vars.num[1], 150);
  EXPECT_EQ(r.engine->vars.num[2], 100);

  ExpectFatal(RunGameToEnd("intlimit 4096, 0, 1", ""), "エラー", "変数番号4096は範囲外です（0～4095）。", "intlimit 4096");
}

// The range check covers reads and writes, numeric and string variables, and a number that comes
// from another variable, as with %%0 when variable 0 holds 5000.
TEST(VarStore, VariableNumbersOutsideTheStore) {
  struct Case {
    const char* start;
    const char* message;
  };
  const Case cases[] = {
      {"mov %4096, 1", "変数番号4096は範囲外です（0～4095）。"},
      {"mov %0, %-1", "変数番号-1は範囲外です（0～4095）。"},
      {"mov %0, 5000\nmov %1, %%0", "変数番号5000は範囲外です（0～4095）。"},
      {"mov $4096, \"a\"", "変数番号4096は範囲外です（0～4095）。"},
      {"mov $0, $-7", "変数番号-7は範囲外です（0～4095）。"},
  };
  for (const Case& c : cases) ExpectFatal(RunGameToEnd("", c.start), "エラー", c.message, c.start);
  GameRun r = RunGameToEnd("", "mov %4095, 3\nmov $4095, \"z\"\nmov %0, %4095");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 3);
}

// Alias names ignore case, both where they are defined and where they are used. Numeric and string
// aliases are looked up apart, so the kind of value expected decides which one a shared name
// means.
TEST(VarStore, Aliases) {
  GameRun r = RunGameToEnd(
      "NUMALIAS Foo, 5\nStrAlias BaR, \"名前\"\n"
      // One name may be a numeric and a string alias at once.
      "numalias same, 3\nstralias same, \"s\"\n"
      // Values are taken when the alias is defined.
      "numalias a, foo*2+1\nmov %300, 7\nnumalias c, %300\nmov %300, 9\n"
      "mov $300, \"p\"\nstralias t, $300\nmov $300, \"q\"",
      "mov %0, FOO + foo\nmov $0, bAr\nmov %1, same\nmov $1, same\nmov %2, a\nmov %3, c\nmov $2, t");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const VarStore& v = r.engine->vars;
  EXPECT_EQ(v.num[0], 10);
  EXPECT_EQ(v.str[0], Sjis("名前"));
  EXPECT_EQ(v.num[1], 3);
  EXPECT_EQ(v.str[1], "s");
  // foo is 5 when a is defined, so a is 5 × 2 + 1.
  EXPECT_EQ(v.num[2], 11);
  // c took the 7 that variable 300 held at its definition; the later 9 does not reach it.
  EXPECT_EQ(v.num[3], 7);
  EXPECT_EQ(v.str[2], "p");

  struct Case {
    const char* define;
    const char* message;
  };
  const Case errors[] = {
      {"numalias Foo, 1\nnumalias foo, 2", "数字エイリアスfooが二重定義されています。"},
      {"stralias X1, \"a\"\nstralias x1, \"b\"", "文字列エイリアスx1が二重定義されています。"},
  };
  for (const Case& c : errors) ExpectFatal(RunGameToEnd(c.define, ""), "エラー", c.message, c.define);
}

// Both kinds are filled to 10000 in one game, which shows that they are counted separately. The
// refusals need a run each, because the first fatal error ends the game.
TEST(VarStore, AtMost10000AliasesOfEachKind) {
  std::string nums, strs;
  for (int i = 0; i < 10000; ++i) {
    nums += "numalias n" + std::to_string(i) + ", " + std::to_string(i) + "\n";
    strs += "stralias s" + std::to_string(i) + ", \"v" + std::to_string(i) + "\"\n";
  }
  GameRun ok = RunGameToEnd(nums + strs, "mov %0, n9999\nmov $0, s9999");
  ASSERT_EQ(ok.exitCode, 0) << ok.errors;
  EXPECT_EQ(ok.engine->vars.num[0], 9999);
  EXPECT_EQ(ok.engine->vars.str[0], "v9999");
  ExpectFatal(RunGameToEnd(nums + "numalias extra, 1", ""), "エラー", "数字エイリアスが多すぎます。", "numalias");
  ExpectFatal(RunGameToEnd(strs + "stralias extra, \"e\"", ""), "エラー", "文字列エイリアスが多すぎます。", "stralias");
}

// A reset clears the variables below the border and keeps the others,
// arrays, limits and aliases. The first pass sets everything and resets.
TEST(VarStore, ResetKeepsGlobalsAndDeclarations) {
  struct Case {
    std::string firstLine;
    // The lowest variable number that survives a reset.
    int border;
  };
  // The border is set by a ;value line at the very top of the script, which is why that text goes
  // in front of the Game block; without it the border is 200.
  const Case cases[] = {{"", 200}, {";value300\n", 300}, {";value0\n", 0}};
  for (const Case& c : cases) {
    const std::string below = std::to_string(c.border - 1), at = std::to_string(c.border);
    TestGame g;
    // Variable 4001 lies above each border tried, so it survives the reset and sends the second
    // pass to *after; if it were cleared, the script would reset again without end. With border 0
    // there is no variable below it, and number -1 would be a fatal error, so those writes are
    // left out.
    g.Script(c.firstLine +
             Game("dim ?1[2]\nintlimit 4000, 0, 10\nnumalias k, 4",
                  "if %4001 == 1 goto *after\n"
                  "mov %4001, 1\nmov ?1[2], 8\nmov %4000, 50\n" +
                      (c.border > 0 ? "mov %" + below + ", 5\nmov $" + below + ", \"x\"\n" : std::string()) +
                      "mov %" + at + ", 6\nmov $" + at + ", \"y\"\nreset\n"
                      "*after\nmov %4002, ?1[2] + k\nmov %4000, 50\nend"));
    GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << c.border << "\n" << r.errors;
    const VarStore& v = r.engine->vars;
    EXPECT_EQ(v.globalBorder, c.border);
    if (c.border > 0) {
      EXPECT_EQ(v.num[c.border - 1], 0) << c.border;
      EXPECT_EQ(v.str[c.border - 1], "") << c.border;
    }
    EXPECT_EQ(v.num[c.border], 6) << c.border;
    EXPECT_EQ(v.str[c.border], "y") << c.border;
    // The array element kept its 8 and the alias k still means 4.
    EXPECT_EQ(v.num[4002], 12) << c.border;
    // The 50 is written again after the reset, so a result of 10 shows that the limit is still in
    // force.
    EXPECT_EQ(v.num[4000], 10) << c.border;
  }
}

}  // namespace
}  // namespace tavrel::test
