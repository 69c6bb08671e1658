// Lookback: the current page and its commits, the commands, and the viewer
// driven by scripted input (wheel, keys, clicks, the page buttons), checked
// on screenshots of what the window showed.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/bmp_file.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "tests/game_runner.h"
#include "tests/golden/golden.h"
#include "text/lookback.h"
#include "text/text_state.h"

namespace tavrel::test {
namespace {

std::unique_ptr<Engine> BareEngine() {
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  return std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
}

void Append(Engine& e, const std::string& bytes) {
  for (char c : bytes) LookbackAppend(e, c);
}

std::vector<std::string> History(const Engine& e) { return {e.lookback.history.begin(), e.lookback.history.end()}; }

TEST(LookbackPages, CommitRules) {
  auto engine = BareEngine();
  Engine& e = *engine;
  Append(e, "ab");
  EXPECT_EQ(LookbackPage(e, 0), "ab");
  LookbackCommit(e);
  LookbackCommit(e);  // nothing new: no second (empty) page
  EXPECT_EQ(History(e), (std::vector<std::string>{"ab"}));
  EXPECT_EQ(LookbackPage(e, 0), "");

  // Not recording: nothing is appended and nothing committed; what the page
  // held before is committed later.
  Append(e, "cd");
  e.lookback.recording = false;
  Append(e, "xx");
  LookbackCommit(e);
  e.lookback.recording = true;
  Append(e, "ef");
  LookbackCommit(e);
  EXPECT_EQ(History(e), (std::vector<std::string>{"ab", "cdef"}));

  // Pages are numbered from the newest; none beyond the count.
  EXPECT_EQ(LookbackPage(e, 1), "cdef");
  EXPECT_EQ(LookbackPage(e, 2), "ab");
  EXPECT_EQ(LookbackPage(e, 3), std::nullopt);
  EXPECT_EQ(LookbackPage(e, -1), std::nullopt);

  // A lower limit trims one page per commit.
  for (const char* page : {"g", "h", "i"}) {
    Append(e, page);
    LookbackCommit(e);
  }
  e.lookback.maxPages = 2;
  Append(e, "j");
  LookbackCommit(e);
  EXPECT_EQ(History(e), (std::vector<std::string>{"cdef", "g", "h", "i", "j"}));
  Append(e, "k");
  LookbackCommit(e);
  EXPECT_EQ(History(e), (std::vector<std::string>{"g", "h", "i", "j", "k"}));

  LookbackClear(e);
  EXPECT_TRUE(e.lookback.history.empty());
  EXPECT_EQ(LookbackPage(e, 0), "");
}

TEST(LookbackPages, PageHoldsAtMost4999Bytes) {
  auto engine = BareEngine();
  Engine& e = *engine;
  Append(e, std::string(4998, 'a'));
  LookbackCommit(e);
  Append(e, std::string(4998, 'b') + "cde");
  EXPECT_EQ(*LookbackPage(e, 0), std::string(4998, 'b') + "c");
  // A dropped byte still makes the page uncommitted.
  LookbackCommit(e);
  EXPECT_TRUE(e.lookback.pageCommitted);
  e.lookback.page = std::string(4999, 'z');
  LookbackAppend(e, 'y');
  EXPECT_FALSE(e.lookback.pageCommitted);
  EXPECT_EQ(e.lookback.page.size(), 4999u);
}

TEST(LookbackPages, NothingToViewReturnsZero) {
  auto engine = BareEngine();
  EXPECT_EQ(LookbackView(*engine), 0);
}

// Printing, page waits and the commands together, read back with getlog
// and gettext.
TEST(LookbackCommands, PagesAsPrinted) {
  struct Case {
    const char* what;
    const char* define;
    const char* start;
    std::vector<std::string> expected;  // $0, $1, …
  } cases[] = {
      {"maxkaisoupage 2 keeps the last two pages", "maxkaisoupage 2",
       "あ\\\nい\\\nう\\\nえ\\\nお\\\ngetlog $0, 1\ngetlog $1, 2\ngetlog $2, 3", {"お", "え", ""}},
      {"two page waits in a row commit one page", "",
       "あ\\\n\\\nい\\\ngetlog $0, 1\ngetlog $1, 2\ngetlog $2, 3", {"い", "あ", ""}},
      {"text under lookbackoff is missing; the page is still committed", "",
       "あ\nlookbackoff\nい\\\nlookbackon\nう\\\ngetlog $0, 1\ngetlog $1, 2", {"あ\nう", ""}},
      {"gettext drops the line feeds, getlog 0 keeps them", "",
       "あい\nうえ\ngettext $0\ngetlog $1, 0\ntextcommit\ngetlog $2, 1\ngettext $3",
       {"あいうえ", "あい\nうえ\n", "あい\nうえ\n", ""}},
      {"lookbackflush and setwindow empty the history, setwindow3 does not", "",
       "あ\\\nlookbackflush\ngetlog $0, 1\nい\\\n"
       "setwindow3 21,16,23,16,26,26,0,2,0,1,1,#999999,0,0,639,479\ngetlog $1, 1\n"
       "setwindow 21,16,23,16,26,26,0,2,0,1,1,#999999,0,0,639,479\ngetlog $2, 1",
       {"", "い", ""}},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Script(Game(c.define, std::string("textspeed 0\n") + c.start + "\nend"));
    EngineOptions options;
    options.autoClickMs = 5;
    GameRun r = g.Run(options);
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(SjisToUtf8(r.engine->vars.str[i]), c.expected[i]) << c.what << ": $" << i;
    }
  }
}

TEST(LookbackCommands, Settings) {
  TestGame g;
  g.Script(Game("lookbackcolor #102030\nrlookback\nlookbacksp 5, 998\nmaxkaisoupage 3", "end"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const Engine& e = *r.engine;
  EXPECT_EQ(e.lookback.color, (Rgb8{0x10, 0x20, 0x30}));
  EXPECT_EQ(e.wait.rmenuMode, -1);
  EXPECT_EQ(e.lookback.upSprite, 5);
  EXPECT_EQ(e.lookback.downSprite, 998);
  EXPECT_EQ(e.lookback.maxPages, 3);
}

TEST(LookbackCommands, Errors) {
  struct Case {
    const char* define;
    const char* start;
    const char* caption;
    const char* message;
  } cases[] = {
      {"lookbackcolor ff0000", "", "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。"},
      {"lookbackcolor $0", "", "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。"},
      {"", "gettext %0", "構文エラー", "gettextの引数は文字変数です。"},
      {"lookbacksp 1, 1000", "", "エラー", "スプライト番号1000は範囲外です（0～999）。"},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd(c.define, c.start);
    ExpectFatal(r, c.caption, c.message, std::string(c.define) + c.start);
  }
}

// ---------------------------------------------------------------------------
// The viewer.

// A screenshot taken by scripted input.
struct Shot {
  DibSection dib;
  bool Load(const std::string& path) { return LoadBmpFile(dib, path); }
  uint32_t At(int32_t x, int32_t y) const { return dib.PixelRgb(x, y); }
  // How many cells of the first text row (from column 0) hold a pixel of
  // the colour, nearly: the page shown, when page k has k characters.
  int CellsIn(uint32_t rgb) const {
    int cells = 0;
    for (int32_t c = 0; c < 23; ++c) {
      bool lit = false;
      for (int32_t y = 16; y < 16 + 26 && !lit; ++y) {
        for (int32_t x = 21 + 26 * c; x < 21 + 26 * c + 26 && !lit; ++x) lit = Near(At(x, y), rgb);
      }
      if (!lit) break;
      ++cells;
    }
    return cells;
  }
  static bool Near(uint32_t a, uint32_t b) {
    for (int s : {0, 8, 16}) {
      int d = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
      if (d < -40 || d > 40) return false;
    }
    return true;
  }
};

constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;

// Pages of 1 … 5 black squares, oldest first, then one square on the
// current page and a click wait.
std::string FivePages(const std::string& define) {
  std::string start = "textspeed 0\n";
  for (int k = 1; k <= 5; ++k) {
    for (int i = 0; i < k; ++i) start += "■";
    start += "\ntextclear\n";
  }
  return Game("lookbackcolor #ff0000\n" + define, start + "■@\nmov %0, 1\nend");
}

TEST(LookbackViewer, KeysAndWheelTurnPages) {
  TestGame g;
  g.Script(FivePages(""));
  const std::string input =
      "100 wheel 120\n150 screenshot a.bmp\n"  // page 1: the newest, five squares
      "200 key PageUp\n250 screenshot b.bmp\n"
      "300 key Up\n350 screenshot c.bmp\n"
      "400 wheel 120\n450 screenshot d.bmp\n"
      "500 wheel -120\n550 screenshot e.bmp\n"
      "600 keydown Down\n700 keyup Down\n750 screenshot f.bmp\n"          // held 100 ms: one page
      "800 keydown PageUp\n1100 keyup PageUp\n1120 screenshot g.bmp\n"  // at 800, 925, 1050
      "1150 key PageUp\n1170 screenshot h.bmp\n"                         // the oldest: nothing
      "1200 key Down\n1250 screenshot i.bmp\n"
      "1500 keydown PageDown\n1900 keyup PageDown\n"  // 3, 2, 1, then it leaves from page 1
      "2000 screenshot j.bmp\n"                       // the window with its own text again
      "2100 click 10 10\n";
  GameRun r = g.Run({}, input);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 1);
  const struct {
    const char* file;
    int redCells;
  } shots[] = {{"a.bmp", 5}, {"b.bmp", 4}, {"c.bmp", 3}, {"d.bmp", 2}, {"e.bmp", 3},
               {"f.bmp", 4}, {"g.bmp", 1}, {"h.bmp", 1}, {"i.bmp", 2}};
  for (const auto& s : shots) {
    Shot shot;
    ASSERT_TRUE(shot.Load(g.Path(s.file))) << s.file;
    EXPECT_EQ(shot.CellsIn(kRed), s.redCells) << s.file;
    EXPECT_EQ(shot.CellsIn(kWhite), 0) << s.file << ": the window's own text is not drawn";
  }
  Shot after;
  ASSERT_TRUE(after.Load(g.Path("j.bmp")));
  EXPECT_EQ(after.CellsIn(kRed), 0);
  EXPECT_EQ(after.CellsIn(kWhite), 1);
  EXPECT_FALSE(r.engine->text.lookbackViewing);
}

// Four button pictures in solid colours, opaque.
void WriteButtons(TestGame& g) {
  const uint32_t colours[4] = {0x00C000, 0x0000C0, 0xC0C000, 0x00C0C0};
  const char* names[4] = {"uon.bmp", "uoff.bmp", "don.bmp", "doff.bmp"};
  for (int i = 0; i < 4; ++i) {
    DibImage im;
    ASSERT_TRUE(im.CreateSurface(20, 20));
    im.FillRect(0, 0, 20, 20, (colours[i] & 0xFF) << 16 | (colours[i] & 0xFF00) | colours[i] >> 16);
    g.Write(names[i], im.dib.EncodeBmp());
  }
}
const char* kButtons = "lookbackbutton \":c;uon.bmp\", \":c;uoff.bmp\", \":c;don.bmp\", \":c;doff.bmp\"";
constexpr uint32_t kUpHovered = 0x00C000, kUpNormal = 0x0000C0, kDownHovered = 0xC0C000, kDownNormal = 0x00C0C0;

TEST(LookbackViewer, PageButtonsClicksAndLeaving) {
  TestGame g;
  WriteButtons(g);
  g.Script(FivePages(kButtons));
  const std::string input =
      "100 wheel 120\n150 screenshot a.bmp\n"    // page 1: only the up button
      "200 move 630 10\n250 screenshot b.bmp\n"  // hovered
      "300 click 630 10\n350 screenshot c.bmp\n"  // page 2: both buttons, up still hovered
      "400 move 630 470\n450 screenshot d.bmp\n"
      "500 click 630 470\n550 screenshot e.bmp\n"  // back to page 1: no down button
      "600 click 630 470\n650 screenshot f.bmp\n"  // where the down button was: leaves
      "700 wheel 120\n750 rclick 300 300\n800 screenshot g.bmp\n"
      "900 wheel 120\n950 key Escape\n1000 screenshot h.bmp\n"
      "1100 wheel 120\n1150 screenshot i.bmp\n1200 key Return\n1250 screenshot j.bmp\n"  // Return: a click elsewhere
      "1500 click 10 10\n";
  GameRun r = g.Run({}, input);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 1);
  auto load = [&](const char* name) {
    Shot s;
    EXPECT_TRUE(s.Load(g.Path(name))) << name;
    return s;
  };
  const uint32_t none = 0;  // black: the scene behind the window
  const struct {
    const char* file;
    int redCells;
    uint32_t up, down;
  } shots[] = {
      {"a.bmp", 5, kUpNormal, none},         {"b.bmp", 5, kUpHovered, none},
      {"c.bmp", 4, kUpHovered, kDownNormal}, {"d.bmp", 4, kUpNormal, kDownHovered},
      {"e.bmp", 5, kUpNormal, none},         {"i.bmp", 5, kUpNormal, none},
  };
  for (const auto& s : shots) {
    Shot shot = load(s.file);
    if (!shot.dib.exists) continue;
    EXPECT_EQ(shot.CellsIn(kRed), s.redCells) << s.file;
    EXPECT_TRUE(Shot::Near(shot.At(630, 10), s.up)) << s.file << std::hex << " " << shot.At(630, 10);
    EXPECT_TRUE(Shot::Near(shot.At(630, 470), s.down)) << s.file << std::hex << " " << shot.At(630, 470);
  }
  for (const char* left : {"f.bmp", "g.bmp", "h.bmp", "j.bmp"}) {
    Shot shot = load(left);
    if (!shot.dib.exists) continue;
    EXPECT_EQ(shot.CellsIn(kRed), 0) << left;
    EXPECT_EQ(shot.CellsIn(kWhite), 1) << left;
    EXPECT_TRUE(Shot::Near(shot.At(630, 10), none)) << left << ": the buttons are gone";
  }
}

// The page buttons as two sprites: shown with cell 1 when hovered, hidden
// when their page does not exist, hidden again when the viewer closes.
TEST(LookbackViewer, SpriteButtons) {
  TestGame g;
  WriteButtons(g);
  // Two cells: normal (left), hovered (right).
  DibImage im;
  ASSERT_TRUE(im.CreateSurface(40, 20));
  im.FillRect(0, 0, 20, 20, 0x0000C0);   // red
  im.FillRect(20, 0, 40, 20, 0x00C000);  // green
  g.Write("sp.bmp", im.dib.EncodeBmp());
  std::string script = FivePages("lookbacksp 10, 11");
  script.insert(script.find("textspeed"),
                "lsph 10, \":c/2,0,3;sp.bmp\", 600, 0\nlsph 11, \":c/2,0,3;sp.bmp\", 600, 460\n");
  g.Script(script);
  const std::string input =
      "100 wheel 120\n150 screenshot a.bmp\n"
      "200 move 605 5\n250 screenshot b.bmp\n"
      "300 click 605 5\n350 screenshot c.bmp\n"
      "400 key PageDown\n450 key PageDown\n500 screenshot d.bmp\n"
      "600 click 10 10\n";
  GameRun r = g.Run({}, input);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // Within the window the sprites lie under its filter: only the hue is
  // compared ('r' normal, 'g' hovered, 0 hidden).
  auto hue = [](uint32_t rgb) {
    const uint32_t red = rgb >> 16 & 0xFF, green = rgb >> 8 & 0xFF;
    return red > 0x40 && green < 0x20 ? 'r' : green > 0x40 && red < 0x20 ? 'g' : rgb == 0 ? 0 : '?';
  };
  const struct {
    const char* file;
    char up, down;
  } shots[] = {{"a.bmp", 'r', 0}, {"b.bmp", 'g', 0}, {"c.bmp", 'g', 'r'}, {"d.bmp", 0, 0}};
  for (const auto& s : shots) {
    Shot shot;
    ASSERT_TRUE(shot.Load(g.Path(s.file))) << s.file;
    EXPECT_EQ(hue(shot.At(605, 5)), s.up) << s.file << std::hex << " " << shot.At(605, 5);
    EXPECT_EQ(hue(shot.At(605, 465)), s.down) << s.file << std::hex << " " << shot.At(605, 465);
  }
  EXPECT_FALSE(r.engine->scene.sprites[10].visible);
  EXPECT_FALSE(r.engine->scene.sprites[11].visible);
}

// Under rlookback the right click of a click wait opens the viewer, and a
// right click leaves it again; a quit inside the viewer ends the game.
TEST(LookbackViewer, RightClickOpensItAndQuitEndsIt) {
  TestGame g;
  g.Script(FivePages("rlookback"));
  GameRun r = g.Run({}, "100 rclick 300 300\n150 screenshot a.bmp\n200 rclick 300 300\n250 screenshot b.bmp\n"
                        "300 wheel 120\n400 quit\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], 0) << "the click wait never ended";
  Shot a, b;
  ASSERT_TRUE(a.Load(g.Path("a.bmp")));
  ASSERT_TRUE(b.Load(g.Path("b.bmp")));
  EXPECT_EQ(a.CellsIn(kRed), 5);
  EXPECT_EQ(b.CellsIn(kRed), 0);
  EXPECT_EQ(b.CellsIn(kWhite), 1);
}

// The viewer lays a page out as printing did: in the lookback colour equal
// to the text colour, the window shows the same pixels, ruby and all.
TEST(LookbackViewer, PageLooksAsPrinted) {
  for (const char* direction : {"", "tateyoko 1\n"}) {
    TestGame g;
    g.Script(Game("lookbackcolor #ffffff",
                  std::string("textspeed 0\n") + direction +
                      "rubyon\n(漢字/かんじ)の読み\n二行目、(仮名/かな)@\ntextclear\nあ@\nend"));
    // The first click wait shows the printed page (instant printing shows
    // the whole window at the wait).
    const std::string input = "500 screenshot printed.bmp\n1000 click 1 1\n1500 wheel 120\n"
                              "1600 screenshot viewed.bmp\n1700 click 300 300\n1800 click 1 1\n";
    GameRun r = g.Run({}, input);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    Shot printed, viewed;
    ASSERT_TRUE(printed.Load(g.Path("printed.bmp")));
    ASSERT_TRUE(viewed.Load(g.Path("viewed.bmp")));
    // The whole screen but the corners, where the page buttons stand.
    int differences = 0, lit = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 600; ++x) {
        differences += printed.At(x, y) != viewed.At(x, y);
        lit += viewed.At(x, y) != 0;
      }
    }
    EXPECT_EQ(differences, 0) << (*direction ? "vertical" : "horizontal");
    EXPECT_GT(lit, 500) << "the page is drawn";
  }
}

// The viewer over a smaller window on a coloured background, with its
// buttons (the down button hovered) and a page of two lines with ruby, in
// both writing directions, pixel for pixel.
TEST(LookbackViewer, Golden) {
  struct Case {
    const char* golden;
    const char* window;
  } cases[] = {
      {"lookback_horizontal.bmp", "setwindow 40,40,20,8,26,26,0,2,0,1,1,#a0a0a0,20,20,600,300"},
      {"lookback_vertical.bmp", "setwindow 40,30,10,12,26,26,2,0,0,1,1,#a0a0a0,20,20,600,400\ntateyoko 1"},
  };
  for (const Case& c : cases) {
    TestGame g;
    WriteButtons(g);
    g.Script(Game(std::string("lookbackcolor #ffc040\n") + kButtons,
                  std::string("bg #305080, 1\n") + c.window +
                      "\nrubyon\n(漢字/かんじ)の読み\n二行目です\\\nあ\\\nい@\nend"));
    // Page waits, the viewer from the wheel, the older page, the pointer
    // on the down button.
    const std::string input = "100 click 1 1\n200 click 1 1\n300 wheel 120\n350 key PageUp\n400 move 590 290\n"
                              "450 screenshot v.bmp\n500 click 300 450\n600 click 1 1\n";
    GameRun r = g.Run({}, input);
    ASSERT_EQ(r.exitCode, 0) << c.golden << "\n" << r.errors;
    ExpectGolden(c.golden, g.Read("v.bmp"));
  }
}

}  // namespace
}  // namespace tavrel::test
