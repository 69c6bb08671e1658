// Picture decoder plug-ins: the spi registrations, the GetPicture call and
// the copy of what the plug-in hands over, with honest and lying headers.
// The test plug-in (tests/plugins/test_decoder.c) answers with the header,
// palette and pixels stored in the file it is asked to decode.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/decoder_plugins.h"
#include "graphics/image_loader.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "tests/bytes.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

constexpr uint32_t kNullBlock = 0xFFFFFFFF;

// A BITMAPINFOHEADER of biSize bytes (zeros behind the first 40).
std::string InfoHeader(int32_t w, int32_t h, int bitCount, uint32_t clrUsed = 0, uint32_t biSize = 40) {
  std::string s;
  PutLe32(s, biSize);
  PutLe32(s, static_cast<uint32_t>(w));
  PutLe32(s, static_cast<uint32_t>(h));
  PutLe16(s, 1);
  PutLe16(s, static_cast<uint32_t>(bitCount));
  PutLe32(s, 0);     // biCompression
  PutLe32(s, 1234);  // biSizeImage: kept as the plug-in says
  PutLe32(s, 2835);
  PutLe32(s, 2835);
  PutLe32(s, clrUsed);
  PutLe32(s, 0);
  s.resize(std::max<size_t>(s.size(), biSize), '\0');
  return s;
}

// `count` palette entries with recognisable values.
std::string Palette(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    s += static_cast<char>(i);
    s += static_cast<char>(255 - i);
    s += static_cast<char>(i * 3);
    s += '\0';
  }
  return s;
}

std::string Pixels(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 29 + static_cast<size_t>(seed));
  return s;
}

// A file of the test plug-in's format: the result to return and the two
// blocks to hand over (kNullBlock as a length: a null block).
std::string Tpic(uint32_t result, const std::string* info, const std::string* bits) {
  std::string s = "TPIC";
  PutLe32(s, result);
  for (const std::string* block : {info, bits}) {
    if (block == nullptr) {
      PutLe32(s, kNullBlock);
    } else {
      PutLe32(s, static_cast<uint32_t>(block->size()));
      s += *block;
    }
  }
  return s;
}
std::string Tpic(const std::string& info, const std::string& bits) { return Tpic(0, &info, &bits); }

void CopyLibrary(TestGame& g, const char* from, const std::string& name) {
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(from, &bytes));
  g.Write(name, bytes);
}

// A fresh engine on a game folder that holds the plug-in as "tpic.so",
// registered for the extension "tpc".
class DecoderPlugIn : public ::testing::Test {
 protected:
  DecoderPlugIn() : e(Quiet(), MakeHeadlessPlatform(true)) {
    e.folders.game = PathResolver(game.dir());
    CopyLibrary(game, TAVREL_TEST_DECODER, "tpic.so");
    e.imageLoad.decoderPlugIns.push_back("tpic.dll|tpc");
  }
  static EngineOptions Quiet() {
    EngineOptions o;
    o.headless = true;
    o.virtualTime = true;
    o.errorStream = nullptr;
    return o;
  }
  // Decodes a file of the given content directly.
  bool Decode(const std::string& content, DibSection& out) {
    game.Write("x.tpc", content);
    return DecodeWithPlugIn(e, "tpic.dll", game.Path("x.tpc"), out);
  }
  TestGame game;
  Engine e;
};

TEST_F(DecoderPlugIn, CopiesHeaderPaletteAndPixels) {
  const struct {
    std::string file;
    int32_t w, h, bitCount;
    std::string palette;  // the palette the picture keeps
    std::string bits;     // the pixels as stored, bottom row first
    const char* what;
  } cases[] = {
      {Tpic(InfoHeader(3, 2, 24), Pixels(24, 1)), 3, 2, 24, "", Pixels(24, 1), "24-bit, rows padded to 12 bytes"},
      {Tpic(InfoHeader(5, 2, 8, 2) + Palette(2), Pixels(16, 2)), 5, 2, 8, Palette(2) + std::string(254 * 4, '\0'),
       Pixels(16, 2), "8-bit with two colours used"},
      {Tpic(InfoHeader(4, 1, 8) + Palette(256), Pixels(4, 3)), 4, 1, 8, Palette(256), Pixels(4, 3),
       "8-bit, biClrUsed 0: all 256 entries"},
      {Tpic(InfoHeader(4, 1, 8, 2, 124) + Palette(2), Pixels(4, 4)), 4, 1, 8, Palette(2) + std::string(254 * 4, '\0'),
       Pixels(4, 4), "a 124-byte header: the palette follows it"},
      {Tpic(InfoHeader(2, -3, 24), Pixels(8, 5) + Pixels(8, 6) + Pixels(8, 7)), 2, 3, 24, "",
       Pixels(8, 7) + Pixels(8, 6) + Pixels(8, 5), "top-down rows turned upright"},
  };
  for (const auto& c : cases) {
    DibSection d;
    ASSERT_TRUE(Decode(c.file, d)) << c.what;
    EXPECT_TRUE(d.exists) << c.what;
    EXPECT_EQ(d.width, c.w) << c.what;
    EXPECT_EQ(d.height, c.h) << c.what;
    EXPECT_EQ(d.infoHeader.biHeight, c.h) << c.what;
    EXPECT_EQ(d.BitCount(), c.bitCount) << c.what;
    EXPECT_EQ(d.infoHeader.biSizeImage, 1234u) << c.what;
    EXPECT_EQ(std::string(d.palette.begin(), d.palette.end()), c.palette) << c.what;
    EXPECT_EQ(std::string(d.bits.begin(), d.bits.end()), c.bits) << c.what;
  }
}

TEST_F(DecoderPlugIn, LyingBlocksGiveNoPicture) {
  // The shortfalls are large: malloc may round a block up by a few bytes,
  // and those bytes are the block's to read.
  const std::string header24 = InfoHeader(4, 4, 24);
  const std::string pixels48 = Pixels(48, 0);
  const std::string shortInfo = header24.substr(0, 20);
  const struct {
    std::string file;
    const char* what;
  } cases[] = {
      {Tpic(shortInfo, pixels48), "info block shorter than a header"},
      {Tpic(InfoHeader(4, 4, 24, 0, 12) + std::string(28, '\0'), pixels48), "biSize 12"},
      {Tpic(InfoHeader(4, 4, 24, 0, 40).replace(0, 1, "\xC8"), pixels48), "biSize 200 beyond the block"},
      {Tpic(InfoHeader(4, 4, 8), Pixels(16, 0)), "8-bit without its palette"},
      {Tpic(header24, Pixels(20, 0)), "fewer pixels than the header says"},
      {Tpic(InfoHeader(100000, 100000, 24), Pixels(64, 0)), "100000 x 100000"},
      {Tpic(InfoHeader(0, 4, 24), pixels48), "width 0"},
      {Tpic(InfoHeader(4, INT32_MIN, 24), pixels48), "height INT32_MIN"},
      {Tpic(InfoHeader(4, 4, 7), pixels48), "7 bits a pixel"},
      {Tpic(0, nullptr, &pixels48), "no info block"},
      {Tpic(0, &header24, nullptr), "no pixel block"},
      {Tpic(1, &header24, &pixels48), "the call fails"},
      {"not a picture", "the plug-in cannot read the file"},
  };
  for (const auto& c : cases) {
    DibSection d;
    ASSERT_TRUE(d.Create(2, 2, 24));
    EXPECT_FALSE(Decode(c.file, d)) << c.what;
    EXPECT_FALSE(d.exists) << c.what;
  }
}

TEST_F(DecoderPlugIn, LibraryWithoutGetPictureGivesNoPicture) {
  CopyLibrary(game, TAVREL_TEST_PLUGIN, "other.so");
  game.Write("x.tpc", Tpic(InfoHeader(4, 4, 24), Pixels(48, 0)));
  for (const char* library : {"other.dll", "missing.dll"}) {
    DibSection d;
    EXPECT_FALSE(DecodeWithPlugIn(e, library, game.Path("x.tpc"), d)) << library;
    EXPECT_FALSE(d.exists) << library;
  }
}

TEST_F(DecoderPlugIn, LoadedThroughATag) {
  game.Write("cg/Face.TPC", Tpic(InfoHeader(3, 2, 24), Pixels(24, 9)));
  DibImage image;
  LoadImageTag(e, image, ":c;cg\\face.tpc");
  ASSERT_TRUE(image.HasBitmap());
  EXPECT_EQ(image.dib.width, 3);
  EXPECT_EQ(std::string(image.dib.bits.begin(), image.dib.bits.end()), Pixels(24, 9));
  EXPECT_EQ(image.transMode, kTransCopy);
}

// Games: which registration decodes a file, and what a failure shows.
TEST(DecoderPlugInGames, RegistrationsChooseByExtension) {
  const struct {
    const char* define;
    const char* file;
    const char* caption;  // "" = the picture loads
    const char* message;
  } cases[] = {
      {"spi \"TPIC.DLL|TPC\"", "a.Tpc", "", ""},
      {"spi \"missing.dll|bmx\"\nspi \"tpic.dll|tpc\"", "a.tpc", "", ""},
      {"spi \"missing.dll|tpc\"\nspi \"tpic.dll|tpc\"", "a.tpc", "エラー", "ロード失敗!"},
      {"spi \"tpic.dll|tp\"", "a.tpc", "ロードエラー", "ファイルa.tpcを開けません。"},
      {"spi \"tpic.dll|tpc\"", "fail.tpc", "エラー", "ロード失敗!"},
  };
  const std::string header = InfoHeader(3, 2, 24), pixels = Pixels(24, 0);
  for (const auto& c : cases) {
    TestGame g;
    CopyLibrary(g, TAVREL_TEST_DECODER, "tpic.so");
    g.Write("a.tpc", Tpic(header, pixels));
    g.Write("fail.tpc", Tpic(7, &header, &pixels));
    g.Script(Game(c.define, std::string("grptest \"") + c.file + "\"\nend"));
    GameRun r = g.Run();
    if (*c.caption == '\0') {
      EXPECT_EQ(r.exitCode, 0) << c.define << "\n" << r.errors;
    } else {
      ExpectFatal(r, c.caption, c.message, c.define);
    }
  }
}

TEST(DecoderPlugInGames, FiftyRegistrationsAtMost) {
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "spi \"p" + std::to_string(i) + ".dll|x" + std::to_string(i) + "\"\n";
  EXPECT_EQ(RunGameToEnd(fifty, "").exitCode, 0);
  ExpectFatal(RunGameToEnd(fifty + "spi \"one.dll|more\"", ""), "エラー", "SPI設定が多すぎます。");
}

}  // namespace
}  // namespace tavrel::test
