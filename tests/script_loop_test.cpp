// The statement loop: statements, separators and comments, command or text,
// the building of TextChunks, the pretextgosub call, and the requests the
// loop honours between statements.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/labels.h"
#include "interp/script_image.h"
#include "interp/script_loop.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "sound/lines.h"
#include "tests/game_runner.h"
#include "text/text_state.h"

namespace tavrel::test {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) lf = text.size();
    out.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
  return out;
}

// A script run in a bare engine, for states that no command sets yet (the
// line page modes, zenkakko, the reset requests, the debug window): the
// define phase, then `prepare`, then the game phase from *start (or where
// `prepare` puts the ScriptPos).
struct DirectRun {
  std::unique_ptr<Engine> engine;
  std::string transcript;  // UTF-8, one TextChunk a line
  std::string boxes;       // message boxes (UTF-8)
  std::string error;       // caption and message of a fatal error (UTF-8)
};

std::string Drain(FILE* f, char*& buffer, size_t& size) {
  std::fclose(f);
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}

DirectRun RunDirect(const std::string& script, const std::function<void(Engine&)>& prepare) {
  TestGame g;
  DirectRun run;
  char* boxBuffer = nullptr;
  size_t boxSize = 0;
  FILE* boxes = open_memstream(&boxBuffer, &boxSize);
  EngineOptions options;
  options.gameDir = g.dir();
  options.headless = options.virtualTime = true;
  options.errorStream = boxes;
  run.engine = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
  Engine& e = *run.engine;
  e.folders.game = e.folders.save = PathResolver(g.dir());
  std::string image = Utf8ToSjis(script);
  e.script.bytes.assign(image.begin(), image.end());
  e.script.bytes.push_back(0);
  e.script.length = static_cast<int32_t>(image.size());
  e.script.fileEnds[kScriptFileCount - 1] = 0xFFFFFF;
  ScriptImageChanged(e);
  char* textBuffer = nullptr;
  size_t textSize = 0;
  e.transcript = open_memstream(&textBuffer, &textSize);
  try {
    BuildLabelTable(e);
    ScriptLoop(e, true);
    GotoLabel(e, "start");
    // Text goes to a window of 600 × 40 one-pixel cells and waits are
    // answered at once: these runs look only at the transcript.
    TextState& t = e.text;
    t.textX = t.textY = 0;
    t.columns = 600;
    t.rows = 40;
    t.fontWidth = t.fontHeight = t.pitchX = t.pitchY = 1;
    t.speed = 0;
    t.windowRight = 639;
    t.windowBottom = 479;
    e.options.autoClickMs = 0;
    prepare(e);
    ScriptLoop(e, false);
  } catch (const EngineExit&) {
  } catch (const FatalError& f) {
    run.error = SjisToUtf8(f.caption) + "\n" + SjisToUtf8(f.text);
  }
  run.transcript = Drain(e.transcript, textBuffer, textSize);
  e.transcript = nullptr;
  run.boxes = Drain(boxes, boxBuffer, boxSize);
  e.options.errorStream = nullptr;
  return run;
}

// These tests look at what reaches the transcript. Their text goes to a
// window of 600 × 40 one-pixel cells, so that long lines fit, and their
// click and page waits are answered at once.
const char* const kWideWindow = "setwindow 0,0,600,40,1,1,0,0,0,0,0,#ffffff,0,0,639,479\n";

GameRun RunTextGame(const std::string& define, const std::string& start) {
  TestGame g;
  g.Script(Game(define, kWideWindow + start));
  EngineOptions o;
  o.autoClickMs = 0;
  return g.Run(std::move(o));
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(ScriptLoop, SeparatorsCommentsAndLabelLines) {
  GameRun r = RunGame("",
                      "mov %0, 1 : mov %1, 2 :\n"
                      "; mov %2, 3\n"
                      "MoV %3, 4 ; a comment after a command\n"
                      "~mov %4, 5~\t~\n"
                      "*here mov %5, 6\n"
                      "*there\n"
                      "if lchk *here mov %6, 1\n"
                      "if lchk *there mov %7, 1\n"
                      "end");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t expected[] = {1, 2, 0, 4, 5, 6, 1, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r.engine->vars.num[i], expected[i]) << "%" << i;
  EXPECT_EQ(r.transcript, "");
}

// A statement is a command exactly when it starts with an ASCII letter or
// '_'; every other start is text. Blanks before a statement are skipped,
// blanks inside the text are kept.
TEST(ScriptLoop, TextStatements) {
  GameRun r = RunTextGame("",
                      "こんにちは\n"
                      "  字 下げ\n"
                      "123abc\n"
                      "!s10速く\n"
                      "#ff0000赤\n"
                      "@\n"
                      "\\\n"
                      "`quoted\n"
                      "ｱｲｳ\n"
                      "mov %0, 1:あ\n"
                      "end");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.transcript,
            "こんにちは\n字 下げ\n123abc\n!s10速く\n#ff0000赤\n@\n\\\n`quoted\nｱｲｳ\nあ\n");
}

TEST(ScriptLoop, TextSubstitution) {
  GameRun r = RunGame("dim ?3[4]",
                      "mov %0, -12 : mov %1, 0 : mov %2, 2147483647 : mov %3, -2147483647 : dec %3\n"
                      "mov ?3[2], 705 : mov $0, \"太郎\" : mov %4, 2\n"
                      "値は%0と%1\n"
                      "%2\n"
                      "%3\n"
                      "?3[%4]個\n"
                      "$0さん、%%4\n"
                      "!s%4速さ!d%0\n"
                      "end");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(Lines(r.transcript), (std::vector<std::string>{
                                     "値は－１２と０",
                                     "２１４７４８３６４７",
                                     "－２１４７４８３６４８",
                                     "７０５個",
                                     "太郎さん、２１４７４８３６４７",
                                     "!s%4速さ!d%0",
                                 }));
}

TEST(ScriptLoop, FatalStatements) {
  ExpectFatal(RunGame("あ", "end"), "定義ブロックエラー", "*defineブロックには、表示文はおけません。", "define text");
  ExpectFatal(RunGame("", "mov %0, 1"), "スクリプトエラー", "ファイルの終端に達しました。", "end of script");
  ExpectFatal(RunGame("", "; last line"), "スクリプトエラー", "ファイルの終端に達しました。", "comment at the end");
}

// The define phase ends with the command that ran `game`: the rest of its
// line is not run.
TEST(ScriptLoop, DefinePhaseEndsAtGame) {
  TestGame g;
  g.Script("*define\ngame : mov %300, 5\n*start\nend\n");
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[300], 0);
}

// With textgosub on, "@" and "\" end a chunk; the trail bytes 0x40 and 0x5C
// of double-byte characters (表 ソ ァ　) do not.
TEST(ScriptLoop, TextGosubEndsChunksAtWaits) {
  GameRun r = RunGame("textgosub *tg", "あ@い\\う\n表ソァ　@残り\nend\n*tg\nreturn");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(Lines(r.transcript), (std::vector<std::string>{"あ@", "い\\", "う", "表ソァ　@", "残り"}));
}

// A line longer than a TextChunk is printed as several chunks, each but the
// last ending with '/'; nothing is lost, and inline controls and rubies are
// not cut apart.
TEST(ScriptLoop, LongLinesAreSplitIntoChunks) {
  struct Case {
    const char* what;
    std::string line;
    std::string whole;    // must appear whole in one chunk
    std::string printed;  // when it differs from the line
  } cases[] = {
      {"plain", Repeat("あ", 600), "", ""},
      {"control at the cut", Repeat("あ", 247) + "!s10い" + Repeat("う", 10), "!s10い", ""},
      {"ruby at the cut", Repeat("あ", 246) + "(漢字/かんじ)" + Repeat("う", 10), "(漢字/かんじ)", ""},
      {"single bytes", Repeat("12", 400), "", ""},
      {"substituted", "$0$0$0$0$0", "", Repeat("え", 5 * 127)},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game("", kWideWindow + ("mov $0, \"" + Repeat("え", 127) + "\"\n") + c.line + "\nend"));
    EngineOptions o;
    o.autoClickMs = 0;
    GameRun r = g.Run(std::move(o));
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    std::vector<std::string> chunks = Lines(r.transcript);
    ASSERT_GE(chunks.size(), 2u) << c.what;
    std::string joined;
    bool wholeSeen = c.whole.empty();
    for (size_t i = 0; i < chunks.size(); ++i) {
      std::string sjis = Sjis(chunks[i]);
      EXPECT_LE(sjis.size(), 499u) << c.what;
      if (i + 1 < chunks.size()) {
        ASSERT_EQ(sjis.back(), '/') << c.what << " chunk " << i;
        sjis.pop_back();
      }
      wholeSeen = wholeSeen || chunks[i].find(c.whole) != std::string::npos;
      joined += sjis;
    }
    EXPECT_EQ(joined, Sjis(c.printed.empty() ? c.line : c.printed)) << c.what;
    EXPECT_TRUE(wholeSeen) << c.what << " cut apart:\n" << r.transcript;
  }
}

// pretextgosub calls its routine once before each text line; the line is
// printed when the routine returns. Text that does not start a line is not
// preceded by a call.
TEST(ScriptLoop, PretextGosubOncePerLine) {
  GameRun r = RunGame("pretextgosub *pre", "あ\nい\nmov %1, 1:う\nend\n*pre\ninc %0\nreturn");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 2);
  EXPECT_EQ(r.transcript, "あ\nい\nう\n");
}

// A line that starts with a tag calls the routine, which reads the tag with
// gettag; its return prints the text after the tag.
TEST(ScriptLoop, PretextGosubTags) {
  struct Case {
    const char* line;
    const char* name;
    int32_t number;
    const char* printed;
  } cases[] = {
      {"[Taro/3]こんにちは", "Taro", 3, "こんにちは"},
      {"[[花子/12]]こんにちは", "花子", 12, "こんにちは"},
      {"[ 次郎 / 4 ]やあ", "次郎 ", 4, "やあ"},
      {"[名前]だけ", "名前", 0, "だけ"},
      {"タグなし", "", 0, "タグなし"},
  };
  for (const Case& c : cases) {
    GameRun r = RunGame("pretextgosub *pre",
                        std::string("mov $0, \"x\" : mov %0, 9\n") + c.line +
                            "\nend\n*pre\ngettag $0, %0\ninc %1\nreturn");
    ASSERT_EQ(r.exitCode, 0) << c.line << "\n" << r.errors;
    EXPECT_EQ(SjisToUtf8(r.engine->vars.str[0]), c.name) << c.line;
    EXPECT_EQ(r.engine->vars.num[0], c.number) << c.line;
    EXPECT_EQ(r.engine->vars.num[1], 1) << c.line;
    EXPECT_EQ(r.transcript, std::string(c.printed) + "\n") << c.line;
  }
  // A string variable keeps the first 255 bytes of a longer item.
  GameRun longName = RunGame("pretextgosub *pre", "[" + Repeat("名", 150) + "/7]後\nend\n*pre\ngettag $0, %0\nreturn");
  ASSERT_EQ(longName.exitCode, 0) << longName.errors;
  EXPECT_EQ(SjisToUtf8(longName.engine->vars.str[0]), Repeat("名", 127));
  EXPECT_EQ(longName.engine->vars.num[0], 7);
  EXPECT_EQ(longName.transcript, "後\n");
  ExpectFatal(RunGame("pretextgosub *pre", "[a]b\nend\n*pre\ngettag #1\nreturn"), "エラー",
              "gettag指定が間違っています。", "bad gettag target");
  // After the tag the statement rules hold again: a letter starts a command.
  GameRun hello = RunGame("pretextgosub *pre", "[Taro/3]Hello\nend\n*pre\ngettag $0, %0\nreturn");
  ExpectFatal(hello, "構文エラー", "不正な命令\"hello\"です。", "letters after a tag");
  EXPECT_EQ(SjisToUtf8(hello.engine->vars.str[0]), "Taro");
}

// With zenkakko, 【name】 at a line start is rewritten in the image to
// [[name]] before the routine runs, so a second visit sees the rewritten
// form. Without a closing 】 only the opening pair is rewritten.
TEST(ScriptLoop, ZenkakkoTags) {
  auto zenkakko = [](Engine& e) { e.text.zenkakko = true; };
  DirectRun r = RunDirect(
      "*define\npretextgosub *pre\ngame\n*start\n"
      "【太郎】こんにちは\ninc %1\nif %1 < 2 skip -2\nend\n"
      "*pre\ngettag $0\ninc %0\nreturn\n",
      zenkakko);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.engine->vars.num[0], 2);
  EXPECT_EQ(SjisToUtf8(r.engine->vars.str[0]), "太郎");
  EXPECT_EQ(r.transcript, "こんにちは\nこんにちは\n");
  std::string image(r.engine->script.data(), static_cast<size_t>(r.engine->script.length));
  EXPECT_NE(image.find(Utf8ToSjis("\n[[太郎]]こんにちは\n")), std::string::npos);

  DirectRun open = RunDirect("*define\npretextgosub *pre\ngame\n*start\n【太郎こんにちは\n*pre\nend\n", zenkakko);
  ASSERT_EQ(open.error, "");
  std::string openImage(open.engine->script.data(), static_cast<size_t>(open.engine->script.length));
  EXPECT_EQ(SjisToUtf8(openImage), "*define\npretextgosub *pre\ngame\n*start\n[[太郎こんにちは\n*pre\nend\n");
}

// linepage appends a page wait to every text line; linepage2 a click wait,
// or a page wait in the last PageMargin rows. A chunk that textgosub ended
// at a wait gets no mark.
TEST(ScriptLoop, LinePageMarks) {
  struct Case {
    const char* what;
    bool linePage, linePage2, textGosub;
    int32_t row;
    const char* printed;
  } cases[] = {
      {"linepage", true, false, false, 0, "あ\\\n"},
      {"linepage2 above the margin", false, true, false, 13, "あ@\n"},
      {"linepage2 in the margin", false, true, false, 14, "あ\\\n"},
      {"both", true, true, false, 0, "あ\\@\n"},
      {"textgosub", true, false, true, 0, "あ@\nい\\\n"},
  };
  for (const Case& c : cases) {
    DirectRun r = RunDirect(std::string("*define\n") + (c.textGosub ? "textgosub *tg\n" : "") +
                                "game\n*start\n" + (c.textGosub ? "あ@い\n" : "あ\n") + "end\n*tg\nreturn\n",
                            [&](Engine& e) {
                              e.text.linePage = c.linePage;
                              e.text.linePage2 = c.linePage2;
                              e.text.pageMargin = 2;
                              e.text.rows = 16;
                              e.text.curRow = c.row;
                            });
    ASSERT_EQ(r.error, "") << c.what;
    EXPECT_EQ(r.transcript, c.printed) << c.what;
  }
  // The marks fit after the longest chunk.
  DirectRun r = RunDirect("*define\ngame\n*start\n" + Repeat("あ", 300) + "\nend\n", [](Engine& e) {
    e.text.linePage = e.text.linePage2 = true;
  });
  ASSERT_EQ(r.error, "");
  std::vector<std::string> chunks = Lines(r.transcript);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1], Repeat("あ", 300 - 248) + "\\@");
}

// The menu reset runs before the next statement; the system-menu reset
// replaces the next command, and follows a text statement.
TEST(ScriptLoop, ResetRequests) {
  const std::string script =
      "*define\ngame\n*start\n開始\nend\n"
      "*cmd\ngoto *elsewhere\n"
      "*text\n途中\nend\n"
      "*elsewhere\n他\nend\n";
  struct Case {
    const char* what;
    const char* label;
    bool menu, sysMenu;
    const char* printed;
  } cases[] = {
      {"menu reset", "cmd", true, false, "開始\n"},
      {"system-menu reset before a command", "cmd", false, true, "開始\n"},
      {"system-menu reset after a text", "text", false, true, "途中\n開始\n"},
  };
  for (const Case& c : cases) {
    DirectRun r = RunDirect(script, [&](Engine& e) {
      GotoLabel(e, c.label);
      e.flags.menuResetRequest = c.menu;
      e.flags.sysMenuResetRequest = c.sysMenu;
    });
    ASSERT_EQ(r.error, "") << c.what;
    EXPECT_EQ(r.transcript, c.printed) << c.what;
    EXPECT_FALSE(r.engine->flags.menuResetRequest || r.engine->flags.sysMenuResetRequest) << c.what;
  }
}

// A system-menu reset asked for while a long line is printed ends the line.
TEST(ScriptLoop, ResetStopsALongLine) {
  DirectRun r = RunDirect("*define\ngame\n*start\nend\n*long\n" + Repeat("あ", 600) + "\n", [](Engine& e) {
    GotoLabel(e, "long");
    // The flag is read after each chunk; set before the line, it ends it
    // after the first.
    e.flags.sysMenuResetRequest = true;
  });
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(Lines(r.transcript).size(), 1u);
  EXPECT_EQ(Lines(r.transcript)[0], Repeat("あ", 248) + "/");
}

// texec finishes the wait a textgosub routine stands in for: after a page
// wait the text cursor goes home. Outside such a routine it does nothing.
// A return after a right-click routine broke into a wait prints the wait
// again.
TEST(ScriptLoop, TextRoutineHandOver) {
  struct Case {
    const char* what;
    bool inTextGosub;
    int32_t waitKind;
    int32_t col, row;
  } texecCases[] = {
      {"after a page wait", true, 1, 0, 0},
      {"after a click wait", true, 0, 5, 3},
      {"outside a text routine", false, 1, 5, 3},
  };
  for (const Case& c : texecCases) {
    DirectRun r = RunDirect("*define\ngame\n*start\ntexec\nend\n", [&](Engine& e) {
      e.text.inTextGosub = c.inTextGosub;
      e.text.textGosubWaitKind = c.waitKind;
      e.text.curCol = 5;
      e.text.curRow = 3;
    });
    ASSERT_EQ(r.error, "") << c.what;
    EXPECT_FALSE(r.engine->text.inTextGosub) << c.what;
    EXPECT_EQ(r.engine->text.curCol, c.col) << c.what;
    EXPECT_EQ(r.engine->text.curRow, c.row) << c.what;
  }
  const std::pair<int32_t, const char*> waits[] = {{0, "@\n"}, {1, "\\\n"}, {2, ""}};
  for (const auto& [waitKind, printed] : waits) {
    const int32_t kind = waitKind;
    DirectRun r = RunDirect("*define\ngame\n*start\ngosub *r\nend\n*r\nreturn\n", [&](Engine& e) {
      e.wait.waitBroken = true;
      e.wait.lastWaitKind = kind;
    });
    ASSERT_EQ(r.error, "") << kind;
    EXPECT_EQ(r.transcript, printed) << kind;
    EXPECT_FALSE(r.engine->wait.waitBroken) << kind;
  }
}

// With the debug window in step mode, a message box follows every command.
TEST(ScriptLoop, StepModeBoxAfterEachCommand) {
  DirectRun r = RunDirect("*define\ngame\n*start\nmov %0, 1 : mov %1, 2\nあ\nend\n", [](Engine& e) {
    e.debug.windowOpen = e.debug.stepMode = true;
  });
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.boxes, "ステップ実行\nステップ実行中\nステップ実行\nステップ実行中\n");
}

// Unread statements end skip mode while read-text-only skipping is on.
TEST(ScriptLoop, UnreadStatementEndsSkipMode) {
  struct Case {
    const char* what;
    bool kidokuMode;
    bool allRead;
    bool skipAfter;
  } cases[] = {
      {"unread", true, false, false},
      {"all read", true, true, true},
      {"kidokumode off", false, false, true},
  };
  for (const Case& c : cases) {
    // The bitmap covers whole bytes: the comment keeps `end` inside it.
    DirectRun r = RunDirect("*define\nkidokuskip\ngame\n*start\nmov %0, 1\nend\n; padding\n", [&](Engine& e) {
      if (c.allRead) std::fill(e.persist.readFlags.bits.begin(), e.persist.readFlags.bits.end(), 0xFF);
      e.persist.kidokuMode = c.kidokuMode;
      e.wait.skipMode = true;
    });
    ASSERT_EQ(r.error, "") << c.what;
    EXPECT_EQ(r.engine->wait.skipMode, c.skipAfter) << c.what;
    EXPECT_TRUE(r.engine->persist.readFlags.IsRead(r.engine->labels.entries.back().position)) << c.what;
  }
}

}  // namespace
}  // namespace tavrel::test
