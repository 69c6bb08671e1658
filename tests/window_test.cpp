// The real window path: the tavrel program with SDL's dummy video driver,
// driven by scripted input exactly as a window would be.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

uint32_t U32At(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

TEST_F(WindowTest, ScreenshotOfTheWindowAndConfirmedQuit) {
  struct Case {
    const char* firstLine;
    uint32_t width, height;
  };
  for (const Case& c : {Case{";plain", 640, 480}, Case{";mode800", 800, 600}, Case{";mode320", 320, 240}}) {
    TestGame g;
    g.Script(std::string(c.firstLine) + "\n" + Game("globalon", "caption \"窓\"\nmov %200,1\nwait 100000"));
    g.Write("input.txt", "50 screenshot " + g.Path("shot.bmp") + "\n100 quit\n");
    GameRun r = g.RunProgram({"--virtual-time", "--input", g.Path("input.txt"), g.dir()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string bmp = g.Read("shot.bmp");
    ASSERT_GE(bmp.size(), 54u) << c.firstLine;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(U32At(bmp, 18), c.width);
    EXPECT_EQ(U32At(bmp, 22), c.height);
    EXPECT_EQ(bmp[28], 24);  // bits per pixel
    EXPECT_EQ(bmp.size(), 54u + c.width * 3 * c.height);
    // The quit was an orderly shutdown: the global variables were written.
    EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 1);
  }
}

TEST_F(WindowTest, FatalErrorIsWrittenToStandardErrorToo) {
  TestGame g;
  g.Script(Game("", "nosuchcommand"));
  // The dummy driver cannot show a box; the error still reaches stderr.
  GameRun r = g.RunProgram({"--virtual-time", g.dir()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("不正な命令\"nosuchcommand\"です。"), std::string::npos) << r.errors;
}

}  // namespace
}  // namespace tavrel::test
