// grptest: the histogram of neighbouring channel differences in out.txt.
#include <gtest/gtest.h>
#include <string>

#include "core/dib_image.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

TEST(Grptest, HistogramOfASmallPicture) {
  TestGame g;
  // 3 × 2, stored bottom row first; the padding bytes must not count.
  DibSection d;
  ASSERT_TRUE(d.Create(3, 2, 24));
  const uint8_t bits[24] = {10, 20, 30, 10, 25, 30, 0, 0, 0, 0x77, 0x77, 0x77,
                            5,  5,  5,  5,  5,  5,  255, 0, 0, 0x77, 0x77, 0x77};
  ASSERT_EQ(d.bits.size(), sizeof bits);
  std::copy(bits, bits + sizeof bits, d.bits.begin());
  g.Write("p.bmp", d.EncodeBmp());
  g.Script(Game("", "grptest \"p.bmp\"\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // Blue 10 10 0 5 5 255, green 20 25 0 5 5 0, red 30 30 0 5 5 0, each
  // channel from a previous value of 0.
  EXPECT_EQ(g.Read("out.txt"), Sjis("\"p.bmp\" 解析結果\n") +
                                   "-30 = 1\n-25 = 1\n-10 = 1\n-5 = 2\n0 = 5\n5 = 4\n10 = 1\n20 = 1\n30 = 1\n250 = 1\n");
}

TEST(Grptest, AWholeScreenPictureCarriesOverRowEnds) {
  TestGame g;
  // 640 × 480, blue 0 and 255 by turns; the rows are even, so the turns run
  // on across row ends.
  DibSection d;
  ASSERT_TRUE(d.Create(640, 480, 24));
  for (size_t i = 0; i < d.bits.size(); i += 3) d.bits[i] = (i / 3) % 2 ? 255 : 0;
  g.Write("big.bmp", d.EncodeBmp());
  g.Write("out.txt", std::string(5000, 'x'));  // replaced, not appended to
  g.Script(Game("", "grptest \":c;big.bmp\"\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(g.Read("out.txt"), Sjis("\":c;big.bmp\" 解析結果\n") + "-255 = 153599\n0 = 614401\n255 = 153600\n");
}

TEST(Grptest, PicturesThatDoNotLoad) {
  TestGame g;
  g.Script(Game("", "grptest \"nothere.bmp\"\nend"));
  ExpectFatal(g.Run(), "ロードエラー", "ファイルnothere.bmpを開けません。");
  EXPECT_FALSE(g.Exists("out.txt"));
  // Silenced: an empty histogram.
  g.Script(Game("noloaderror", "grptest \"nothere.bmp\"\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(g.Read("out.txt"), Sjis("\"nothere.bmp\" 解析結果\n"));
}

}  // namespace
}  // namespace tavrel::test
