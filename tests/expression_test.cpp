// ReadExpression called directly on small script images: values, where the
// read position ends, and the fatal errors.
#include <climits>
#include <gtest/gtest.h>
#include <string>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"
#include "interp/script_image.h"
#include "interp/varstore.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

EngineOptions QuietOptions() {
  EngineOptions o;
  o.headless = true;
  o.virtualTime = true;
  o.errorStream = nullptr;
  return o;
}

// An engine with a few variables, an array and numeric aliases that the
// expressions below use.
class ExprEngine {
 public:
  ExprEngine() : e(QuietOptions(), MakeHeadlessPlatform(true)) {
    e.vars.num[1] = INT32_MIN;
    e.vars.num[2] = -1;
    e.vars.num[3] = 3;
    IndexList maxima;
    maxima.index[maxima.count++] = 3;
    maxima.index[maxima.count] = -1;
    ArrayDeclare(e, 1, maxima);
    for (int i = 0; i < 4; ++i) e.vars.arrays[0].elements[static_cast<size_t>(i)] = 10 * (i + 1);
    AddAlias("modx", 5);
    AddAlias("max", 9);
    AddAlias("mod", 4);
  }

  void AddAlias(std::string_view name, int32_t value) {
    e.vars.numAliasIndex.Insert(name, static_cast<int32_t>(e.vars.numAliasValues.size()));
    e.vars.numAliasValues.push_back(value);
  }

  // Puts `utf8` (as Shift-JIS) into the script image and reads from offset 0.
  int32_t Eval(const std::string& utf8) {
    std::string s = Sjis(utf8);
    e.script.bytes.assign(s.begin(), s.end());
    e.script.bytes.push_back('\0');
    e.script.length = static_cast<int32_t>(s.size());
    e.pos = 0;
    ScriptImageChanged(e);
    return ReadExpression(e);
  }

  Engine e;
};

TEST(Expression, Values) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"7 mod 3", 1},
      // The unary minus is 0 minus the whole multiplicative term after it.
      {"-7 mod 3", -1},
      {"7/2", 3},
      {"-7/2", -3},
      {"7*-2", -2},
      {"7*(-2)", -14},
      {"2*-3*4", -12},
      {"10-(-3)", 13},
      {"10--3", 7},
      {"10 - -3*2", 4},
      {"-(2+3)*2", -10},
      {"2 MOD 3", 2},
      {"8 MoD\t3", 2},
      // A mod at the end of a line takes its right operand from the next one.
      {"7 mod\n3", 1},
      {"1-2-3", -4},
      {"100/10/5", 2},
      {"2*3+4*5", 26},
      {"8-2*3-1", 1},
      {"2*(3+4)*5", 70},
      {"((1+2)*(3+4))", 21},
      {"((2))", 2},
      // The end of the script ends the expression without the parenthesis check.
      {"(1+2", 3},
      // Signed 32-bit wrap-around.
      {"2147483647+1", INT32_MIN},
      {"65536*65536", 0},
      {"-2147483648", INT32_MIN},
      {"%1/%2", INT32_MIN},
      {"%1 mod %2", 0},
      {"(-2147483648)/(-1)", INT32_MIN},
      {"(-7) mod 3", -1},
      {"7 mod (-3)", 1},
      // Terms of every kind, and array indices that are expressions themselves.
      {"%3*%%3", 9},
      {"?1[1+1]*2+?1[0]", 70},
      {"(1+?1[(1)+%3-2])*2", 62},
      {"?1[?1[0]/10+1] mod 7", 2},
      // Names that start with the word mod are ordinary terms, and so is a
      // bare mod that is not followed by a blank.
      {"modx+max", 14},
      {"2 mod max", 2},
      {"max mod 4", 1},
      {"modx mod max", 5},
      {"1+mod", 5},
  };
  for (const Case& c : cases) {
    ExprEngine x;
    EXPECT_EQ(x.Eval(c.text), c.value) << c.text;
  }
}

TEST(Expression, EndsAtTheFirstByteAfterIt) {
  struct Case {
    const char* text;
    int32_t end;  // offset of the ScriptPos afterwards
  };
  const Case cases[] = {
      {"%3 , 5", 3},     // the blanks after a term are consumed
      {"1 + 2\t]", 6},   // an array index stops at its bracket
      {"(1)*2:mov", 5},  // a statement separator
      {"4\n5", 1},       // a line end
      {"3 modx", 2},     // a name after a value is not part of it
      {"1 mod\n2 x", 8},
  };
  for (const Case& c : cases) {
    ExprEngine x;
    x.Eval(c.text);
    EXPECT_EQ(x.e.pos, c.end) << c.text;
  }
}

TEST(Expression, Errors) {
  const std::string wrong = "式が間違っています";
  const std::string parens = "式のカッコの対応が間違っています";
  struct Case {
    const char* text;
    std::string caption;
    std::string message;
  };
  const Case cases[] = {
      {"* 3", "エラー", wrong},
      {"+3", "エラー", wrong},
      {"mod 3", "エラー", wrong},
      {"3 * * 2", "エラー", wrong},
      {"3 mod / 2", "エラー", wrong},
      {"3 +", "エラー", wrong},
      {"-", "エラー", wrong},
      {"", "エラー", wrong},
      {"()", "エラー", wrong},
      {"(1+)", "エラー", wrong},
      // A stray ')' where the expression ends at the end of the script.
      {"1)", "エラー", wrong},
      {"1)+(2", "エラー", wrong},
      {"(1+2, 3", "エラー", parens},
      {"1+2), 3", "エラー", parens},
      {"((1)\n", "エラー", parens},
      // A parenthesis leaves the value flag as it was, so a term after a
      // value ends the expression inside the group.
      {"2(3)", "エラー", parens},
      // An operator followed by something that is no term.
      {"1+, 2", "構文エラー", "数字がくるべきところに数字がありません。"},
      {"1 +\n2", "構文エラー", "数字がくるべきところに数字がありません。"},
      // Division by zero; 7/-2 divides by the 0 that the unary minus leaves.
      {"7/0", "０除算エラー", "０で除算しました。"},
      {"7/-2", "０除算エラー", "０で除算しました。"},
      {"7/(3-3)", "０除算エラー", "０で除算しました。"},
      {"7 mod 0", "０除算エラー", "０で剰余演算しました。"},
      {"7 mod -3", "０除算エラー", "０で剰余演算しました。"},
      {"%1 mod (%2+1)", "０除算エラー", "０で剰余演算しました。"},
  };
  for (const Case& c : cases) {
    ExprEngine x;
    try {
      int32_t value = x.Eval(c.text);
      ADD_FAILURE() << c.text << " gave " << value;
    } catch (const FatalError& f) {
      EXPECT_EQ(SjisToUtf8(f.caption), c.caption) << c.text;
      EXPECT_EQ(SjisToUtf8(f.text.substr(0, f.text.find("\n\n"))), c.message) << c.text;
    }
  }
}

TEST(Expression, ScratchListsAreReusedAndLeftEmpty) {
  ExprEngine x;
  const char* text = "(1+?1[(1)+%3-2])*2 - 3 mod (2+?1[?1[0]/10])";
  int32_t first = x.Eval(text);
  const ExprToken* tokens = x.e.expr.tokens.data();
  const ExprToken* postfix = x.e.expr.postfix.data();
  const int32_t* values = x.e.expr.values.data();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(x.Eval(text), first);
  // Once grown, the lists are not reallocated, and every call takes its
  // tokens back off the shared list.
  EXPECT_EQ(x.e.expr.tokens.data(), tokens);
  EXPECT_EQ(x.e.expr.postfix.data(), postfix);
  EXPECT_EQ(x.e.expr.values.data(), values);
  EXPECT_TRUE(x.e.expr.tokens.empty());
  // A fatal error inside a nested index leaves no tokens behind either.
  EXPECT_THROW(x.Eval("1+(2*?1[3 mod 0])"), FatalError);
  EXPECT_TRUE(x.e.expr.tokens.empty());
  EXPECT_EQ(x.e.readerDepth, 0);
  EXPECT_EQ(x.Eval(text), first);
}

// Expressions as command arguments: a comma after a variable term ends the
// expression, and an unbalanced parenthesis before a comma is fatal.
TEST(Expression, InCommandArguments) {
  TestGame g;
  g.Script(Game("", "mov %3, 4\nmov3 %4, %3 , 5, 6\nmov %1, 2 mod\n3\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[4], 4);
  EXPECT_EQ(r.engine->vars.num[5], 5);
  EXPECT_EQ(r.engine->vars.num[6], 6);
  EXPECT_EQ(r.engine->vars.num[1], 2);

  TestGame bad;
  bad.Script(Game("", "mov %0, (1+2, 3\nend"));
  GameRun b = bad.Run();
  EXPECT_EQ(b.exitCode, 1);
  EXPECT_EQ(b.errors.substr(0, b.errors.find("\n\n")), "エラー\n式のカッコの対応が間違っています") << b.errors;
}

// Expressions read again in a loop are computed from what was remembered of
// them: the values must follow the variables, a zero divisor met on a later
// round is still the error, and tracing still sees every access.
TEST(Expression, ReadAgainInALoop) {
  TestGame g;
  g.Script(Game("", "for %1=1 to 6\nadd %2,%1*%1\nadd %3,%1 mod 4\nadd %4,-%1\nadd %5,10-%1\nnext\n"
                    "for %1=3 to 0 step -1\nmov %6,12/%1\nnext"));
  GameRun r = g.Run();
  EXPECT_EQ(r.engine->vars.num[2], 1 + 4 + 9 + 16 + 25 + 36);
  EXPECT_EQ(r.engine->vars.num[3], 1 + 2 + 3 + 0 + 1 + 2);
  EXPECT_EQ(r.engine->vars.num[4], -21);
  EXPECT_EQ(r.engine->vars.num[5], 60 - 21);
  EXPECT_EQ(r.engine->vars.num[6], 12);  // 12/1 before 12/0
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("０で除算しました。"), std::string::npos) << r.errors;

  ExprEngine x;
  x.e.vars.num[7] = 5;
  EXPECT_EQ(x.Eval("%7+1"), 6);
  x.e.vars.num[7] = 9;
  x.e.pos = 0;
  EXPECT_EQ(ReadExpression(x.e), 10);
  x.e.debug.windowOpen = true;
  x.e.pos = 0;
  EXPECT_EQ(ReadExpression(x.e), 10);
  EXPECT_NE(x.e.debug.log.find(Sjis("数字変数%7へアクセス：値9")), std::string::npos);
}

}  // namespace
}  // namespace tavrel::test
