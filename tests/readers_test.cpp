// The argument readers, run directly on a one-line script image, and a few
// games that show them through commands.
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "persist/persist.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// An engine whose script image is one line, read by the readers directly.
class ReaderTest : public ::testing::Test {
 protected:
  // Readers take their input from e's script image and position, so no script file has to be run.
  // The engine's game folder is set to the TestGame's directory.
  ReaderTest() : e(EngineOptions{}, MakeHeadlessPlatform(true)) { e.folders.game = PathResolver(game.dir()); }

  // The line in UTF-8, stored as Shift-JIS.
  void Load(const std::string& utf8) { LoadBytes(Sjis(utf8)); }
  // Takes bytes as they are, for lines that are not valid UTF-8 text or are already in Shift-JIS.
  // Tests load line after line into the same engine, so variables, aliases and logs set earlier
  // stay in force for the next line.
  void LoadBytes(const std::string& sjis) { LoadScriptLine(e, sjis); }
  // What is left of the line after the ScriptPos (UTF-8).
  std::string Rest() const {
    // Reads from the position up to the terminating NUL and drops one final line feed, so the
    // tables can give "" for a line read to its end. After the number in "12  ,x" it gives ",x".
    const char* s = e.script.data() + e.pos;
    std::string bytes(s);
    if (!bytes.empty() && bytes.back() == '\n') bytes.pop_back();
    return SjisToUtf8(bytes);
  }
  // "caption|message" of the fatal error that f raises, or "" when none.
  static std::string ErrorOf(const std::function<void()>& f) {
    try {
      f();
    } catch (const FatalError& x) {
      // The text up to the first blank line is the message; the place and excerpt after it are
      // dropped. Without a blank line find gives npos and substr keeps the whole text.
      std::string text = x.text.substr(0, x.text.find("\n\n"));
      return SjisToUtf8(x.caption) + "|" + SjisToUtf8(text);
    }
    return "";
  }
  // Leaves the position behind the term, so a test can check Rest() right after it. A fatal error
  // is not caught here; error cases call ReadString inside ErrorOf instead.
  std::string ReadStringValue(const std::string& line) {
    Load(line);
    StrBuf out;
    ReadString(e, out);
    return SjisToUtf8(std::string(out.view()));
  }
  // The maxima are the highest valid indices, not sizes: {3, 4} declares 4 by 5 elements. The list
  // is closed with -1 behind its last entry.
  void DeclareArray(int32_t number, std::initializer_list<int32_t> maxima) {
    IndexList list;
    for (int32_t m : maxima) list.index[list.count++] = m;
    list.index[list.count] = -1;
    ArrayDeclare(e, number, list);
  }
  // The index entry holds the place the value is about to take, so it must be inserted before the
  // value is pushed. Names are given in lower case, the form in which ReadToken delivers them.
  void NumAlias(const std::string& name, int32_t value) {
    e.vars.numAliasIndex.Insert(name, static_cast<int32_t>(e.vars.numAliasValues.size()));
    e.vars.numAliasValues.push_back(value);
  }
  // Pairs name and value as NumAlias does, but the value is stored unconverted, so the caller
  // passes Shift-JIS for anything beyond ASCII.
  void StrAlias(const std::string& name, const std::string& sjisValue) {
    e.vars.strAliasIndex.Insert(name, static_cast<int32_t>(e.vars.strAliasValues.size()));
    e.vars.strAliasValues.push_back(sjisValue);
  }

  // Declared before e, so it is constructed first and destroyed last.
  TestGame game;
  Engine e;
};

TEST_F(ReaderTest, BlanksAndComma) {
  // SkipBlanks returns the byte it stops at without consuming it, and a line feed stops it. Only
  // SkipBlanksAndNewlines gets past the two line feeds here.
  Load(" \t x");
  EXPECT_EQ(SkipBlanks(e), 'x');
  Load(" \n\t\n x");
  EXPECT_EQ(SkipBlanks(e), '\n');
  SkipBlanksAndNewlines(e);
  EXPECT_EQ(Rest(), "x");

  Load(" \t, \t5");
  ExpectComma(e);
  EXPECT_EQ(Rest(), "5");
  // Another byte, an empty line and a comma on the next line all fail: the search for the comma
  // does not cross a line feed.
  for (const char* line : {"5", "", "\n,"}) {
    Load(line);
    EXPECT_EQ(ErrorOf([&] { ExpectComma(e); }), "構文エラー|コンマが必要なところにコンマが有りません。")
        << line;
  }
}

TEST_F(ReaderTest, TokenLowersAndStopsAtNonNameBytes) {
  struct Case {
    const char* line;
    const char* name;
    char next;
    const char* rest;
  } cases[] = {
      {"  Abc_12 \t x", "abc_12", 'x', "x"},
      {"_X9:", "_x9", ':', ":"},
      {"abcあ", "abc", static_cast<char>(0x82), "あ"},
      {"  1abc", "", '1', "1abc"},  // a digit cannot start a name
      {"*abc", "", '*', "*abc"},
  };
  // The return value is the first byte after the name and its trailing blanks, still unread, which
  // is why Rest() begins with it. An empty name means that no token started there.
  for (const Case& c : cases) {
    Load(c.line);
    Token t;
    EXPECT_EQ(ReadToken(e, t), c.next) << c.line;
    EXPECT_EQ(std::string(t.view()), c.name) << c.line;
    EXPECT_EQ(Rest(), c.rest) << c.line;
  }
}

TEST_F(ReaderTest, TokenOf254CharactersIsTheLongest) {
  // 253 letters and the B make 254, the longest name accepted.
  Load(std::string(253, 'A') + "B ,");
  Token t;
  EXPECT_EQ(ReadToken(e, t), ',');
  EXPECT_EQ(std::string(t.view()), std::string(253, 'a') + "b");

  // The message quotes only the first 255 characters, already lowered, so the final BC does not
  // appear in it.
  Load(std::string(255, 'A') + "BC");
  EXPECT_EQ(ErrorOf([&] { ReadToken(e, t); }), "命令エラー|長すぎるトークンです:" + std::string(255, 'a'));
}

TEST_F(ReaderTest, NumberTerms) {
  e.vars.num[0] = 7;
  // For "%%0": %0 holds 7, so the outer % reads variable 7 and gives 42.
  e.vars.num[7] = 42;
  e.vars.num[5] = -3;
  DeclareArray(1, {3, 4});
  // Elements lie with the last index running fastest. The second dimension has 5 entries (0 to 4),
  // so [2][3] is element 2 * 5 + 3 = 13.
  e.vars.arrays[0].elements[2 * 5 + 3] = 99;
  NumAlias("count", 9);
  struct Case {
    const char* line;
    int32_t value;
    const char* rest;
  } cases[] = {
      {"12  ,x", 12, ",x"},
      {"007", 7, ""},
      {"12abc", 12, "abc"},
      {"-12 ,", -12, ","},
      {"- 12", 0, "12"},  // no blank between '-' and the digits
      {"-x", 0, "x"},
      {"+12", 0, "+12"},  // '+' consumes nothing
      {"2147483647", 2147483647, ""},
      {"2147483648", INT32_MIN, ""},
      {"-2147483648", INT32_MIN, ""},
      {"-2147483649", INT32_MAX, ""},
      {"4294967295", -1, ""},
      {"4294967296", 0, ""},
      {"999999999999999999", static_cast<int32_t>(static_cast<uint32_t>(999999999999999999ull)), ""},
      {"%5 \t, 1", -3, ", 1"},
      {"% 5", -3, ""},
      {"%%0", 42, ""},
      {"?1[2][3] ,", 99, " ,"},  // no blanks skipped after an array element
      {"?1[ 1 + 1 ][ 3 ]", 99, ""},
      {"COUNT ,", 9, ","},
      {"Count", 9, ""},
  };
  // Values beyond 32 bits wrap modulo 2^32 instead of failing: 2147483648 becomes INT32_MIN and
  // 4294967295 becomes -1. Eighteen digits are still accepted.
  for (const Case& c : cases) {
    Load(c.line);
    EXPECT_EQ(ReadNumberTerm(e), c.value) << c.line;
    EXPECT_EQ(Rest(), c.rest) << c.line;
  }
}

TEST_F(ReaderTest, NumberTermErrors) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"1234567890123456789", "構文エラー|数字が長すぎます。:1234567890123456789"},
      {"-0000000000000000000", "構文エラー|数字が長すぎます。:0000000000000000000"},
      {"nosuch", "構文エラー|数字がくるべきところに数字がありません。"},
      {")", "構文エラー|数字がくるべきところに数字がありません。"},
      {"\"5\"", "構文エラー|数字がくるべきところに数字がありません。"},
  };
  // The limit counts digits, not size: nineteen zeros are refused as well. The minus sign is not
  // part of the quoted digits.
  for (const Case& c : cases) {
    Load(c.line);
    EXPECT_EQ(ErrorOf([&] { ReadNumberTerm(e); }), c.error) << c.line;
  }
}

TEST_F(ReaderTest, ArrayReferences) {
  // With two dimensions declared, the cases show the modes: 1 wants exactly two indices, 2 wants
  // one fewer, and both check the maxima. Mode 0 checks only the bracket syntax, so even the
  // undeclared array 9 passes.
  DeclareArray(1, {3, 4});
  struct Case {
    const char* line;
    int mode;
    const char* error;  // "" when the reference is accepted
    int32_t count;
  } cases[] = {
      {"1[3][4]", 1, "", 2},
      {"1 [0][0]", 1, "", 2},
      {"1[2]", 2, "", 1},
      {"1[9][9][9]", 0, "", 3},
      {"9[0]", 0, "", 1},
      {"1[-5][0]", 1, "", 2},  // indices below 0 are left to the element access
      {"1[2]", 1, "エラー|配列の添字指定が間違っています。", 0},
      {"1[2][3]", 2, "エラー|配列の添字指定が間違っています。", 0},
      {"1[2] [3]", 1, "エラー|配列の添字指定が間違っています。", 0},  // brackets must touch
      {"1[-1][0]", 1, "エラー|配列の添字指定が間違っています。", 0},  // -1 ends the list
      {"9[0]", 1, "エラー|配列の添字指定が間違っています。", 0},
      {"9", 1, "エラー|配列の添字指定が間違っています。", 0},
      {"1[4][0]", 1, "エラー|配列の添字が宣言された範囲を超えています（第1次元 最大値3 指定値4）", 0},
      {"1[0][5]", 1, "エラー|配列の添字が宣言された範囲を超えています（第2次元 最大値4 指定値5）", 0},
      {"1[4]", 2, "エラー|配列の添字が宣言された範囲を超えています（第1次元 最大値3 指定値4）", 0},
      {"1[2", 0, "エラー|配列変数指定が間違っています。", 0},
      {"1[2 3]", 0, "エラー|配列変数指定が間違っています。", 0},
  };
  for (const Case& c : cases) {
    Load(c.line);
    IndexList indices;
    // The reference returns the array's number, here the line's first digit. When the reader
    // throws, the inner expectation is skipped and the error text is compared instead.
    std::string error = ErrorOf([&] { EXPECT_EQ(ReadArrayRef(e, c.mode, indices), c.line[0] - '0'); });
    EXPECT_EQ(error, c.error) << c.line << " mode " << c.mode;
    if (error.empty()) {
      EXPECT_EQ(indices.count, c.count) << c.line;
      EXPECT_EQ(Rest(), "") << c.line;
    }
  }
}

TEST_F(ReaderTest, StringTerms) {
  e.vars.str[3] = Sjis("三番");
  // Lets "$%0" resolve to $3, the same variable the plain "$3" names.
  e.vars.num[0] = 3;
  StrAlias("title", Sjis("題名"));
  struct Case {
    const char* line;
    const char* value;
    const char* rest;
  } cases[] = {
      {"\"abc\" \t,x", "abc", ",x"},
      {"\"\"", "", ""},
      {"\"a;b:c*d\"", "a;b:c*d", ""},
      {"\"表ソ能\"", "表ソ能", ""},  // second bytes 0x5C stay as they are
      {"$3 ,", "三番", ","},
      {"$%0", "三番", ""},
      {"$ 3", "三番", ""},
      {"TITLE ,", "題名", ","},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadStringValue(c.line), c.value) << c.line;
    EXPECT_EQ(Rest(), c.rest) << c.line;
  }
}

TEST_F(ReaderTest, StringLiteralOf254BytesIsTheLongest) {
  // 127 two-byte characters.
  std::string kana;
  // Each character is two bytes in Shift-JIS, so 127 of them fill the 254 bytes exactly.
  for (int i = 0; i < 127; ++i) kana += "あ";
  EXPECT_EQ(ReadStringValue("\"" + kana + "\""), kana);
  EXPECT_EQ(ReadStringValue("\"" + std::string(254, 'x') + "\""), std::string(254, 'x'));

  Load("\"" + std::string(300, 'x') + "\"");
  StrBuf out;
  EXPECT_EQ(ErrorOf([&] { ReadString(e, out); }), "構文エラー|文字列が長すぎます。:" + std::string(255, 'x'));
}

TEST_F(ReaderTest, StringTermErrors) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"\"abc", "構文エラー|文字列中に改行が有ります。"},
      {"nosuch", "構文エラー|文字列が来るべきところに文字列がありません。"},
      {"123", "構文エラー|文字列が来るべきところに文字列がありません。"},
      {"(\"a\"\"b\"\"c\"", "エラー|ファイル文字列指定は(\"ファイル名\")という形式です。"},
      {"[*a \"b\"\"c\"", "エラー|ファイル文字列指定は(\"ファイル名\")という形式です。"},
      {"(\"a\")\"b\" nosuch", "構文エラー|文字列が来るべきところに文字列がありません。"},
  };
  for (const Case& c : cases) {
    Load(c.line);
    StrBuf out;
    EXPECT_EQ(ErrorOf([&] { ReadString(e, out); }), c.error) << c.line;
  }
}

// Values that did not come from a literal may be longer than a command's
// string buffer; they are cut to 255 bytes without splitting a character.
TEST_F(ReaderTest, LongValuesAreCutAtACharacterBoundary) {
  std::string kana;
  // 150 characters give 300 bytes. A cut at 255 would halve the 128th character, so $2 keeps 254
  // bytes. In $3 the leading "a" shifts the pairs, and 1 + 2 * 127 = 255 fits exactly.
  for (int i = 0; i < 150; ++i) kana += Sjis("あ");
  e.vars.str[1] = std::string(300, 'x');
  e.vars.str[2] = kana;
  e.vars.str[3] = "a" + kana;
  StrAlias("long", std::string(256, 'y'));
  struct Case {
    const char* line;
    std::string value;
  } cases[] = {
      {"$1", std::string(255, 'x')},
      {"$2", kana.substr(0, 254)},
      {"$3", ("a" + kana).substr(0, 255)},
      {"long", std::string(255, 'y')},
  };
  for (const Case& c : cases) {
    Load(c.line);
    StrBuf out;
    ReadString(e, out);
    EXPECT_EQ(std::string(out.view()), c.value) << c.line;
    // The length leaves out the terminator, which must be present even when the text is cut to the
    // full 255 bytes.
    EXPECT_EQ(out.text[out.length], '\0');
  }
}

TEST_F(ReaderTest, FileLogConditionalComparesLikeTheLog) {
  const char* line = "(\"cg/a.bmp\") \"yes\" \"no\" ,";
  EXPECT_EQ(ReadStringValue(line), "no");
  EXPECT_EQ(Rest(), ",");
  // Logged with a backslash and mixed case, yet found by "cg/a.bmp" and "CG\A.BMP": case and the
  // kind of slash do not matter.
  LogAdd(e.persist.fileLog, "Cg\\A.Bmp");
  EXPECT_EQ(ReadStringValue(line), "yes");
  EXPECT_EQ(Rest(), ",");
  EXPECT_EQ(ReadStringValue("(\"CG\\A.BMP\")\"yes\"\"no\""), "yes");
  EXPECT_EQ(ReadStringValue("(\"cg/b.bmp\")\"yes\"\"no\""), "no");
  // The alternatives are string terms of any form, conditionals included.
  e.vars.str[4] = "four";
  // The alternative not chosen is still read to its end, nested conditional included, which leaves
  // nothing of the line.
  EXPECT_EQ(ReadStringValue("(\"cg/a.bmp\")$4 (\"x\")\"p\"\"q\""), "four");
  EXPECT_EQ(Rest(), "");
  // Now the second alternative counts. Its own file "x" is not in the log, so it yields "q".
  EXPECT_EQ(ReadStringValue("(\"cg/b.bmp\")$4 (\"x\")\"p\"\"q\""), "q");
}

TEST_F(ReaderTest, LabelLogConditional) {
  // Labels are logged without the star, while the conditional names them with it, either bare or
  // as a string.
  LogAdd(e.persist.labelLog, "seen");
  EXPECT_EQ(ReadStringValue("[*Seen]\"yes\"\"no\""), "yes");
  EXPECT_EQ(ReadStringValue("[ \"*SEEN\" ] \"yes\" \"no\""), "yes");
  EXPECT_EQ(ReadStringValue("[*unseen]\"yes\"\"no\""), "no");
}

TEST_F(ReaderTest, Labels) {
  e.vars.str[0] = "*Xyz";
  struct Case {
    const char* line;
    const char* name;
    const char* rest;
  } cases[] = {
      {"*Abc  ,", "abc", ","},
      {"  * abc", "abc", ""},
      {"\"*ABC\" ,", "ABC", ","},  // a string keeps its case
      {"$0", "Xyz", ""},
      {"\"*\"", "", ""},
      {"*1", "", "1"},
  };
  for (const Case& c : cases) {
    Load(c.line);
    StrBuf out;
    ReadLabel(e, out);
    EXPECT_EQ(std::string(out.view()), c.name) << c.line;
    EXPECT_EQ(Rest(), c.rest) << c.line;
  }

  // The alias's value does begin with a star, but a bare name is not looked up as an alias where a
  // label is expected.
  StrAlias("lbl", "*abc");
  struct Bad {
    const char* line;
    const char* error;
  } bad[] = {
      {"\"abc\"", "実行時エラー|ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"},
      {"\"\"", "実行時エラー|ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。"},
      {"abc", "構文エラー|ラベル名が来るべきところにラベル名が来ませんでした。"},
      {"lbl", "構文エラー|ラベル名が来るべきところにラベル名が来ませんでした。"},
      {"(\"a\")\"*b\"\"*c\"", "構文エラー|ラベル名が来るべきところにラベル名が来ませんでした。"},
  };
  for (const Bad& c : bad) {
    Load(c.line);
    StrBuf out;
    EXPECT_EQ(ErrorOf([&] { ReadLabel(e, out); }), c.error) << c.line;
  }
}

TEST_F(ReaderTest, Colors) {
  struct Case {
    const char* digits;
    int32_t value;
  } cases[] = {
      {"ff0000", 0xFF0000}, {"75fe1b", 0x75FE1B}, {"ABCdef", 0xABCDEF}, {"000000", 0}, {"0000ff,", 0xFF},
  };
  // ReadColor gets a pointer to the digits instead of using the script position. It looks at six
  // digits only, so the comma in "0000ff," does no harm.
  for (const Case& c : cases) EXPECT_EQ(ReadColor(e, c.digits), c.value) << c.digits;
  // Blanks and signs, which strtol would let through, are refused like any other byte that is not
  // a hex digit.
  for (const char* digits : {"f00", "f00\n", "12345g", "-12345", " 12345"}) {
    EXPECT_EQ(ErrorOf([&] { ReadColor(e, digits); }),
              "構文エラー|カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。")
        << digits;
  }
}

TEST_F(ReaderTest, NestingDeeperThan256LevelsIsAnError) {
  const std::string tooDeep = "構文エラー|式の入れ子が深すぎます。";
  // Each '%' on a '%' is a level; the innermost variable and its number
  // are read in place.
  Load(std::string(257, '%') + "0");
  // 257 signs make 256 levels, just within the limit; one more sign exceeds it.
  EXPECT_EQ(ErrorOf([&] { ReadNumberTerm(e); }), "");
  Load(std::string(258, '%') + "0");
  EXPECT_EQ(ErrorOf([&] { ReadNumberTerm(e); }), tooDeep);
  // The depth must return to 0 even when the error unwinds through all levels, or the next read
  // would start with part of the limit used up.
  EXPECT_EQ(e.readerDepth, 0);

  std::string nested;
  for (int i = 0; i < 300; ++i) nested += "(";
  Load(nested);
  StrBuf out;
  EXPECT_EQ(ErrorOf([&] { ReadString(e, out); }), tooDeep);
  // Array indices and variables draw on the same limit, and both must give their levels back.
  Load("?0[?0[?0[" + std::string(300, '%') + "0]]]");
  EXPECT_EQ(ErrorOf([&] { ReadNumberTerm(e); }), tooDeep);
  EXPECT_EQ(e.readerDepth, 0);
}

TEST_F(ReaderTest, VariableAccessesAreTracedWhileTheDebugWindowIsOpen) {
  e.vars.num[3] = -4;
  e.vars.str[2] = Sjis("値");
  DeclareArray(5, {2});
  e.vars.arrays[0].elements[1] = 8;
  NumAlias("cnt", 6);
  Load("%3 ?5[1] Cnt $2");
  ReadNumberTerm(e);
  EXPECT_EQ(e.debug.log, "");  // nothing while the window is closed
  e.debug.windowOpen = true;
  // The read with the window closed consumed %3, so the line is started again.
  e.pos = 0;
  for (int i = 0; i < 3; ++i) ReadNumberTerm(e);
  SkipBlanks(e);
  StrBuf out;
  ReadString(e, out);
  // One entry per access, in reading order and in Shift-JIS; the alias appears under its lowered
  // name.
  EXPECT_EQ(SjisToUtf8(e.debug.log),
            "\r\n数字変数%3へアクセス：値-4"
            "\r\n配列変数?5へアクセス：値8"
            "\r\nエイリアスcntへアクセス：値6"
            "\r\n文字列変数$2へアクセス：値\"値\"");
}

// Through commands in a game: the readers' results reach the variables and
// their errors reach the error stream with the place of the error.
TEST(ReadersInGame, CommandsReadTheirArguments) {
  TestGame g;
  // %1 becomes 5 through the alias, so "mov %%1, 2" sets %5. The goto finds *TARGET from "*Target"
  // and jumps over the line that would set %9. Having been reached, the label counts as seen.
  g.Script(Game("numalias Five, 5\nstralias Name, \"名前\"",
                "mov %1, five : mov %%1, 2\n"
                "mov $1, name\n"
                "mov $2, \"*Target\"\n"
                "goto $2\n"
                "mov %9, 1\n"
                "*TARGET\n"
                "mov $3, [*target] \"seen\" \"unseen\"\n"
                "mov $4, [*elsewhere] \"seen\" \"unseen\"\n"
                "end"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[1], 5);
  EXPECT_EQ(r.engine->vars.num[5], 2);
  EXPECT_EQ(r.engine->vars.num[9], 0);
  EXPECT_EQ(r.engine->vars.str[1], Sjis("名前"));
  EXPECT_EQ(r.engine->vars.str[3], "seen");
  EXPECT_EQ(r.engine->vars.str[4], "unseen");
}

TEST(ReadersInGame, ErrorShowsMessageLocationAndExcerpt) {
  TestGame g;
  g.Script(Game("", "mov %1, 1\nmov %2, 2\nmov %3 3\nend"));
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 1);
  // The excerpt shows the lines before the error with "|" and the failing line with ">", cut where
  // reading stopped: behind the blank, where the comma was expected.
  EXPECT_EQ(r.errors,
            "構文エラー\n"
            "コンマが必要なところにコンマが有りません。\n\n"
            "0.txt line:6\n"
            "\n|mov %1, 1\n|mov %2, 2\n>mov %3 \n");
}

}  // namespace
}  // namespace tavrel::test
