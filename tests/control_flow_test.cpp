// Control flow: jumps, subroutines and user commands, relative jumps,
// loops and conditions, run as small games.
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "persist/persist.h"
#include "persist/persist_state.h"
#include "platform/text_encoding.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

struct NumCase {
  const char* define;
  std::string start;  // `end` is appended on a line of its own
  std::vector<std::pair<int, int32_t>> expect;  // variable, value
};

void CheckNumCases(const std::vector<NumCase>& cases) {
  for (const NumCase& c : cases) {
    GameRun r = RunGame(c.define, c.start + "\nend");
    ASSERT_EQ(r.exitCode, 0) << c.start << "\n" << r.errors;
    for (auto [n, value] : c.expect) EXPECT_EQ(r.engine->vars.num[n], value) << c.start << "\n-> %" << n;
  }
}

struct FatalCase {
  const char* define;
  const char* start;
  const char* caption;
  const char* message;
};

void CheckFatalCases(const std::vector<FatalCase>& cases) {
  for (const FatalCase& c : cases) {
    ExpectFatal(RunGame(c.define, std::string(c.start) + "\nend"), c.caption, c.message, c.start);
  }
}

TEST(ControlFlow, GotoGosubReturn) {
  CheckNumCases({
      {"", "goto *a\nmov %0, 1\n*a\nmov %1, 1", {{0, 0}, {1, 1}}},
      // The return continues after the label argument, on the same line.
      {"", "gosub *s : mov %1, 2\ngoto *e\n*s\nmov %0, 1\nreturn\n*e", {{0, 1}, {1, 2}}},
      {"", "mov $0, \"*s\" : gosub $0 : inc %1\ngoto *e\n*s\ninc %0\nreturn\n*e", {{0, 1}, {1, 1}}},
      // noreturn forgets the caller and goes on in the routine.
      {"", "gosub *s\nmov %0, 1\n*s\nnoreturn\nmov %1, 1", {{0, 0}, {1, 1}}},
  });
  CheckFatalCases({
      {"", "return", "スタックエラー", "returnとgosub文が正しく対応していません。"},
      {"", "noreturn", "スタックエラー", "noreturnとgosub文が正しく対応していません。"},
      {"", "for %0 = 1 to 2 : return", "スタックエラー", "returnとgosub文が正しく対応していません。"},
      {"", "for %0 = 1 to 2 : noreturn", "スタックエラー", "noreturnとgosub文が正しく対応していません。"},
      {"", "goto *nowhere", "ラベルエラー", "ラベル*nowhereは存在しません"},
  });
}

// return and noreturn inside a loop of a routine drop the loop frames.
TEST(ControlFlow, LeavingARoutineFromInsideALoop) {
  GameRun r = RunGame("",
                      "gosub *s : mov %9, 1\n"
                      "gosub *t\n"
                      "*s\nfor %1 = 1 to 5 : for %2 = 1 to 5\nif %1 = 3 return\nnext : next\nreturn\n"
                      "*t\nfor %3 = 1 to 3\nnoreturn\nend");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[1], 3);
  EXPECT_EQ(r.engine->vars.num[9], 1);
  EXPECT_EQ(r.engine->stack.depth, 0);
}

// The 1,000th nested gosub succeeds, the next one overflows the stack; a
// for loop needs four free entries.
TEST(ControlFlow, StackLimits) {
  auto nest = [](int levels, const char* last) {
    return "mov %1, " + std::to_string(levels) + "\ngosub *rec\n*rec\ninc %0\nif %0 < %1 gosub *rec\n" + last +
           "\nend";
  };
  GameRun ok = RunGame("", nest(1000, ""));
  ASSERT_EQ(ok.exitCode, 0) << ok.errors;
  EXPECT_EQ(ok.engine->stack.depth, 1000);
  ExpectFatal(RunGame("", nest(1001, "")), "スタックエラー", "gosub文のせいでスタックが溢れました。", "gosub");
  GameRun loop = RunGame("", nest(996, "for %2 = 1 to 2"));
  ASSERT_EQ(loop.exitCode, 0) << loop.errors;
  EXPECT_EQ(loop.engine->stack.depth, 1000);
  ExpectFatal(RunGame("", nest(997, "for %2 = 1 to 2")), "スタックエラー", "for文のせいでスタックが溢れました。",
              "for");
}

// getparam reads the caller's arguments: values, labels, variable numbers.
TEST(ControlFlow, UserCommandArguments) {
  GameRun r = RunGame("defsub greet\ndefsub jump",
                      "mov %7, 70 : mov $3, \"三\"\n"
                      "greet \"太郎\", 2 + 3, %7, $3, *there : mov %8, 1\n"
                      "jump 1, 2\n"
                      "end\n"
                      "*greet\ngetparam $0, %0, i%1, s%2, $1\nreturn\n"
                      "*jump\nfor %9 = 1 to 1\ngetparam %10\nnext\nreturn");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const Engine& e = *r.engine;
  EXPECT_EQ(SjisToUtf8(e.vars.str[0]), "太郎");
  EXPECT_EQ(e.vars.num[0], 5);
  EXPECT_EQ(e.vars.num[1], 7);
  EXPECT_EQ(e.vars.num[2], 3);
  EXPECT_EQ(e.vars.str[1], "*there");
  EXPECT_EQ(e.vars.num[8], 1);
  // Read from inside a loop of the routine; the unread argument runs as a
  // statement after the return: text.
  EXPECT_EQ(e.vars.num[10], 1);
  EXPECT_EQ(r.transcript, ", 2\n");
}

TEST(ControlFlow, UserCommandErrors) {
  const char* body = "\nend\n*cmd\n";
  auto game = [&](const char* call, const char* getparam) {
    return RunGame("defsub cmd", std::string(call) + body + getparam + "\nreturn");
  };
  struct Case {
    const char* call;
    const char* getparam;
    const char* caption;
    const char* message;
  } cases[] = {
      {"cmd 1", "getparam x%0", "エラー", "getparam指定が間違っています。"},
      {"cmd 1", "getparam i0", "エラー", "getparam指定が間違っています。"},
      {"cmd 1", "getparam s 0", "エラー", "getparam指定が間違っています。"},
      {"cmd 5", "getparam i%0", "エラー", "数字変数があるべきところで数字変数がありません"},
      {"cmd \"a\"", "getparam s%0", "エラー", "文字変数があるべきところで数字変数がありません"},
      {"cmd 1", "getparam %0, %1", "構文エラー", "コンマが必要なところにコンマが有りません。"},
      {"cmd 1 2", "getparam %0, %1", "構文エラー", "コンマが必要なところにコンマが有りません。"},
  };
  for (const Case& c : cases) ExpectFatal(game(c.call, c.getparam), c.caption, c.message, c.getparam);
  ExpectFatal(RunGame("defsub _cmd", "end"), "エラー", "defsubサブルーチンの一文字目に_は使えません。", "defsub _");
}

TEST(ControlFlow, RelativeJumps) {
  CheckNumCases({
      {"", "jumpf : mov %0, 1 ~ mov %1, 1", {{0, 0}, {1, 1}}},
      {"", "jumpf\nmov %0, 1\n~mov %1, 1", {{0, 0}, {1, 1}}},
      {"", "~inc %0 : if %0 < 3 jumpb", {{0, 3}}},
      {"", "mov %0, 0\n~\ninc %0\nif %0 < 4 jumpb\n", {{0, 4}}},
      // skip n continues n lines further: skip 3 leaves out two lines.
      {"", "skip 3\nmov %0, 1\nmov %1, 1\nmov %2, 1", {{0, 0}, {1, 0}, {2, 1}}},
      {"", "skip 1 : mov %0, 1\nmov %1, 1", {{0, 0}, {1, 1}}},
      {"", "skip 0 : mov %0, 1", {{0, 1}}},
      // skip -1 continues at the start of the previous line.
      {"", "inc %0\nif %0 < 3 skip -1", {{0, 3}}},
      {"", "inc %0\nmov %1, %0\nif %0 < 3 skip -2 : inc %2", {{0, 3}, {1, 3}, {2, 0}}},
  });
  CheckFatalCases({
      {"", "jumpf", "エラー", "jumpf命令が~を見つけられませんでした。"},
      {"", "jumpb", "エラー", "jumpb命令が~を見つけられませんでした。"},
      {"", "skip 1000", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"},
      // Three lines back is the first line of the script: out of reach.
      {"", "skip -3", "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"},
  });
}

TEST(ControlFlow, Tablegoto) {
  const char* labels = "\nend\n*a\nmov %0, 1\nend\n*b\nmov %0, 2\nend\n*c\nmov %0, 3\nend";
  const std::pair<const char*, int32_t> cases[] = {{"0", 1}, {"-5", 1}, {"1", 2}, {"1 + 1", 3}};
  for (auto [n, label] : cases) {
    GameRun r = RunGame("", std::string("tablegoto ") + n + ", *a, *b, *c" + labels);
    ASSERT_EQ(r.exitCode, 0) << n << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[0], label) << n;
  }
  ExpectFatal(RunGame("", std::string("tablegoto 3, *a, *b, *c") + labels), "構文エラー",
              "コンマが必要なところにコンマが有りません。", "past the list");
}

TEST(ControlFlow, ForLoops) {
  CheckNumCases({
      {"", "for %1 = 1 to 3 : inc %0 : next", {{0, 3}, {1, 4}}},
      {"", "for %1 = 3 to 1 step -1\ninc %0\nnext", {{0, 3}, {1, 0}}},
      {"", "for %1 = 0 to 10 step 5 : inc %0 : next", {{0, 3}, {1, 15}}},
      {"", "for %1 = 1 to 3 : for %2 = 1 to 2 : inc %0 : next : next", {{0, 6}}},
      // The limit is read after the variable got its start value.
      {"", "mov %1, 10 : for %1 = 2 to %1 * 2 : inc %0 : next", {{0, 3}}},
      // A loop that runs zero times continues after the first next.
      {"", "for %1 = 5 to 1 : mov %2, 1 : next : mov %3, 1", {{1, 5}, {2, 0}, {3, 1}}},
      {"", "for %1 = 5 to 1\n; next\nmov %2, 1\nnext : mov %3, 1", {{2, 0}, {3, 1}}},
      // step 0 loops until break; break continues after the next.
      {"", "for %1 = 1 to 0 step 0 : inc %0 : if %0 = 5 break\nnext : mov %2, 1", {{0, 5}, {1, 1}, {2, 1}}},
      {"", "for %1 = 1 to 9 : if %1 = 4 break *out\nnext\nmov %9, 1\n*out", {{1, 4}, {9, 0}}},
      // The variable keeps its limits.
      {"intlimit 1, 0, 7", "for %1 = 0 to 100 step 3 : inc %0 : if %0 = 10 break\nnext", {{0, 10}, {1, 7}}},
  });
  GameRun out = RunGame("", "for %1 = 1 to 9 : if %1 = 4 break *out\nnext\n*out\nend");
  EXPECT_EQ(out.engine->stack.depth, 0);
}

// A zero-trip loop does not count nested loops: it ends at the inner next,
// so the outer next then has no loop.
TEST(ControlFlow, ZeroTripLoopEndsAtTheFirstNext) {
  GameRun r = RunGame("",
                      "for %1 = 5 to 1\nmov %2, 1\nfor %3 = 1 to 2\ninc %4\nnext\nmov %5, 1\nnext\nend");
  ExpectFatal(r, "スタックエラー", "next文とfor文が正しく対応していません。", "outer next");
  EXPECT_EQ(r.engine->vars.num[2], 0);
  EXPECT_EQ(r.engine->vars.num[4], 0);
  EXPECT_EQ(r.engine->vars.num[5], 1);
}

TEST(ControlFlow, ForErrors) {
  const char* form = "for文の書式が違います。for %変数番号=数字 to 数字 (step 数字)です。";
  CheckFatalCases({
      {"", "for 1 = 1 to 3", "構文エラー", form},
      {"", "for %1 1 to 3", "構文エラー", form},
      {"", "for %1 = 1 til 3", "構文エラー", form},
      {"", "for %1 = 1 to 3 stride 2", "構文エラー", form},
      {"", "next", "スタックエラー", "next文とfor文が正しく対応していません。"},
      {"", "gosub *s\n*s\nnext", "スタックエラー", "next文とfor文が正しく対応していません。"},
      {"", "break", "スタックエラー", "break文とfor文が正しく対応していません。"},
      {"", "gosub *s\n*s\nbreak", "スタックエラー", "break文とfor文が正しく対応していません。"},
  });
}

// The condition forms, each run with if (the rest of the line runs when it
// holds) and with notif (when it does not).
TEST(ControlFlow, Conditions) {
  struct Case {
    const char* condition;
    bool holds;
  } cases[] = {
      {"%1 = 1", true},         {"%1 == 1", true},      {"%1 != 1", false},        {"%1 <> 2", true},
      {"%1 < 2", true},         {"%1 < 1", false},      {"%1 <= 1", true},         {"%1 > 1", false},
      {"%1 >= 1", true},        {"%1 + 1 = %2", true},  {"$0 == \"abc\"", true},   {"$0 = \"abd\"", false},
      {"$0 > \"abb\"", true},   {"$0 < \"abd\"", true}, {"\"b\" > $0", true},     {"$0 != \"ab\"", true},
      {"\"あ\" > \"z\"", true},  // bytes compare unsigned
      {"lchk *seen", true},     {"lchk *unseen", false},
      // A '!' without '=' compares nothing: the first condition stays false.
      {"%1 ! 1", false},
  };
  for (const Case& c : cases) {
    for (bool notif : {false, true}) {
      std::string line = std::string(notif ? "notif " : "if ") + c.condition + " mov %0, 1 : mov %3, 1";
      GameRun r = RunGame("", "mov %1, 1 : mov %2, 2 : mov $0, \"abc\"\ngoto *seen\n*unseen\n*seen\n" + line +
                                  "\nmov %4, 1\nend");
      ASSERT_EQ(r.exitCode, 0) << line << "\n" << r.errors;
      int32_t runs = c.holds != notif ? 1 : 0;
      EXPECT_EQ(r.engine->vars.num[0], runs) << line;
      EXPECT_EQ(r.engine->vars.num[3], runs) << line;
      EXPECT_EQ(r.engine->vars.num[4], 1) << line;
    }
  }
}

// if runs the line when every condition holds, notif when none does; the
// conditions after the deciding one are not read.
TEST(ControlFlow, ConditionLists) {
  const std::string set = "mov %1, 1 : mov %2, 2\n";
  CheckNumCases({
      {"", set + "if %1 = 1 && %2 = 2 mov %0, 1", {{0, 1}}},
      {"", set + "if %1 = 1 && %2 = 3 mov %0, 1", {{0, 0}}},
      {"", set + "if %1 = 1 & %2 = 2 & %2 > %1 mov %0, 1", {{0, 1}}},
      {"", set + "if %1 = 0 && %99999 = 0 mov %0, 1", {{0, 0}}},
      {"", set + "if %1 = 1 && %2 ! 5 mov %0, 1", {{0, 1}}},
      {"", set + "notif %1 = 1 && %2 = 2 mov %0, 1", {{0, 0}}},
      {"", set + "notif %1 = 9 && %2 = 2 mov %0, 1", {{0, 0}}},
      {"", set + "notif %1 = 9 && %2 = 9 mov %0, 1", {{0, 1}}},
      {"", set + "notif %1 = 1 && %99999 = 0 mov %0, 1", {{0, 0}}},
  });
}

// fchk asks the file log, which filelog reads from its file.
TEST(ControlFlow, FileLogCondition) {
  TestGame g;
  NameLog log;
  LogAdd(log, "cg/ev01.bmp");
  g.Write("Tavrflog.dat", EncodeLogFile(log));
  g.Script(Game("filelog", "if fchk \"CG\\EV01.BMP\" mov %0, 1\nif fchk \"cg/ev02.bmp\" mov %1, 1\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 1);
  EXPECT_EQ(r.engine->vars.num[1], 0);
}

TEST(ControlFlow, ConditionErrors) {
  CheckFatalCases({
      {"", "if foo = 1 mov %0, 1", "エラー", "if条件式が間違っています。"},
      {"", "if len = 1 mov %0, 1", "エラー", "if条件式が間違っています。"},
      {"", "if %0 # 1 mov %0, 1", "エラー", "if条件式が間違っています。"},
      {"", "if \"a\" mov %0, 1", "エラー", "if条件式が間違っています。"},
      {"if fchk \"a.bmp\" mov %0, 1", "", "エラー", "fchk条件式は、定義ブロックでは使えません。"},
      {"if lchk *start mov %0, 1", "", "エラー", "lchk条件式は、定義ブロックでは使えません。"},
  });
}

}  // namespace
}  // namespace tavrel::test
