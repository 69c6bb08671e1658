// JPEG pictures: the decoder on its own, compared pixel for pixel with
// TurboJPEG's own decode of the same bytes, its refusal of broken files, and
// JPEG files loaded through image tags (with jpegmode's retry).
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <turbojpeg.h>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/image_loader.h"
#include "platform/files/path_resolver.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// A w × h picture, top row first, 3 bytes a pixel in the order blue, green,
// red: red at the top fading to blue at the bottom, with fine stripes so
// that every block has detail.
std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* q = &p[(static_cast<size_t>(y) * w + x) * 3];
      const int fade = h > 1 ? y * 255 / (h - 1) : 0;
      q[0] = static_cast<uint8_t>(fade);
      q[1] = static_cast<uint8_t>((x * 7 + y * 3) % 4 == 0 ? 160 : 40);
      q[2] = static_cast<uint8_t>(255 - fade);
    }
  }
  return p;
}

// The pattern compressed; `pixelFormat` TJPF_CMYK makes a four-component
// file from the same bytes taken four at a time.
std::string Compress(int w, int h, int subsampling, int flags = 0, int pixelFormat = TJPF_BGR) {
  std::vector<uint8_t> pixels = Pattern(w, h);
  pixels.resize(static_cast<size_t>(w) * h * 4, 0x55);
  tjhandle c = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  int rc = tjCompress2(c, pixels.data(), w, 0, h, pixelFormat, &jpeg, &size, subsampling, 85, flags);
  std::string out = rc == 0 ? std::string(reinterpret_cast<char*>(jpeg), size) : std::string();
  tjFree(jpeg);
  tjDestroy(c);
  EXPECT_EQ(rc, 0) << "compressing the test picture";
  return out;
}

// TurboJPEG's own decode: top row first, rows unpadded, blue-green-red.
std::vector<uint8_t> Reference(const std::string& jpeg, int w, int h) {
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
  tjhandle d = tjInitDecompress();
  // Files with a harmless warning decode fully and report -1 all the same.
  tjDecompress2(d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), out.data(), w, 0, h, TJPF_BGR,
                0);
  tjDestroy(d);
  return out;
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The picture holds exactly the reference pixels, row for row, upright,
// with zero padding at the end of each row.
void ExpectReferencePixels(const DibSection& d, const std::string& jpeg, int w, int h, const std::string& what) {
  ASSERT_TRUE(d.exists) << what;
  ASSERT_EQ(d.width, w) << what;
  ASSERT_EQ(d.height, h) << what;
  ASSERT_EQ(d.BitCount(), 24) << what;
  EXPECT_EQ(d.infoHeader.biHeight, h) << what;
  const std::vector<uint8_t> ref = Reference(jpeg, w, h);
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = d.Row(y);
    ASSERT_EQ(std::memcmp(row, &ref[static_cast<size_t>(y) * rowBytes], rowBytes), 0) << what << ": row " << y;
    for (size_t pad = rowBytes; pad < d.Stride(); ++pad) ASSERT_EQ(row[pad], 0) << what << ": padding of row " << y;
  }
}

// The offset of the first marker `code` after the start marker.
size_t MarkerAt(const std::string& jpeg, uint8_t code, size_t from = 2) {
  for (size_t i = from; i + 1 < jpeg.size(); ++i) {
    if (static_cast<uint8_t>(jpeg[i]) == 0xFF && static_cast<uint8_t>(jpeg[i + 1]) == code) return i;
  }
  return std::string::npos;
}

// A progressive file whose first scan is repeated until it has 601 scans:
// a file that takes the decoder ever longer the more scans it has.
std::string ManyScans() {
  const std::string jpeg = Compress(16, 16, TJSAMP_444, TJFLAG_PROGRESSIVE);
  const size_t first = MarkerAt(jpeg, 0xDA), second = MarkerAt(jpeg, 0xDA, first + 2);
  EXPECT_NE(second, std::string::npos);
  std::string out = jpeg.substr(0, first);
  for (int i = 0; i < 600; ++i) out += jpeg.substr(first, second - first);
  return out + jpeg.substr(first);
}

TEST(JpegDecode, MatchesTurboJpegPixelForPixel) {
  struct Case {
    int w, h, subsampling, flags;
    const char* what;
  };
  const Case cases[] = {
      {1, 1, TJSAMP_444, 0, "one pixel"},
      {13, 7, TJSAMP_420, 0, "odd size, padded rows, 4:2:0"},
      {64, 48, TJSAMP_422, 0, "4:2:2"},
      {33, 17, TJSAMP_GRAY, 0, "grey"},
      {40, 30, TJSAMP_420, TJFLAG_PROGRESSIVE, "progressive"},
  };
  for (const Case& c : cases) {
    const std::string jpeg = Compress(c.w, c.h, c.subsampling, c.flags);
    DibSection d;
    ASSERT_TRUE(DecodeJpeg(Bytes(jpeg), jpeg.size(), d)) << c.what;
    ExpectReferencePixels(d, jpeg, c.w, c.h, c.what);
  }
}

TEST(JpegDecode, StrayBytesBeforeAMarkerStillGiveThePicture) {
  // Padding before the end marker: the decoder warns but has every pixel.
  std::string jpeg = Compress(24, 16, TJSAMP_420);
  ASSERT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
  jpeg.insert(jpeg.size() - 2, "\x11\x11\x11\x11\x11");
  DibSection d;
  ASSERT_TRUE(DecodeJpeg(Bytes(jpeg), jpeg.size(), d));
  ExpectReferencePixels(d, jpeg, 24, 16, "stray bytes");
}

TEST(JpegDecode, RefusesWhatIsNoCompletePicture) {
  const std::string jpeg = Compress(20, 12, TJSAMP_420);
  std::string garbage(300, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>(i * 131 + 7);
  // A frame header that claims 65000 × 65000, far beyond the picture limit
  // (each side legal for JPEG).
  std::string huge = jpeg;
  const size_t sof = MarkerAt(huge, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  huge.replace(sof + 5, 4, "\xFD\xE8\xFD\xE8");
  const struct {
    std::string bytes;
    const char* what;
  } cases[] = {
      {"", "nothing"},
      {garbage, "garbage"},
      {"BM\x36\x00\x00\x00", "a bitmap"},
      {"\xFF\xD8", "start marker only"},
      {huge, "65000 x 65000"},
      {Compress(16, 8, TJSAMP_444, 0, TJPF_CMYK), "CMYK"},
      {ManyScans(), "601 scans"},
  };
  for (const auto& c : cases) {
    DibSection d;
    ASSERT_TRUE(d.Create(4, 4, 24));
    EXPECT_FALSE(DecodeJpeg(Bytes(c.bytes), c.bytes.size(), d)) << c.what;
    EXPECT_FALSE(d.exists) << c.what << ": the previous picture is gone";
  }
  // Every cut of a good file, in its headers, its data or just before its
  // end marker.
  for (size_t n = 0; n < jpeg.size(); ++n) {
    DibSection d;
    EXPECT_FALSE(DecodeJpeg(Bytes(jpeg), n, d)) << "cut after " << n << " of " << jpeg.size() << " bytes";
    EXPECT_FALSE(d.exists);
  }
  DibSection none;
  EXPECT_FALSE(DecodeJpeg(nullptr, 0, none));
}

// Picture loading with a fresh engine on a game folder.
class JpegLoad : public ::testing::Test {
 protected:
  JpegLoad() : e(Quiet(), MakeHeadlessPlatform(true)) { e.folders.game = PathResolver(game.dir()); }
  static EngineOptions Quiet() {
    EngineOptions o;
    o.headless = true;
    o.virtualTime = true;
    o.errorStream = nullptr;
    return o;
  }
  // LoadImageTag, with a fatal error shown as the test's failure.
  void Load(DibImage& image, const std::string& tag) {
    try {
      LoadImageTag(e, image, tag);
    } catch (const FatalError& x) {
      ADD_FAILURE() << tag << ": " << SjisToUtf8(x.caption) << "\n" << SjisToUtf8(x.text);
    }
  }
  TestGame game;
  Engine e;
};

TEST_F(JpegLoad, TagsNameJpegFilesOnDisk) {
  const std::string jpeg = Compress(30, 20, TJSAMP_444);
  game.Write("pic.jpg", jpeg);
  game.Write("Pic2.JPEG", jpeg);
  const struct {
    const char* tag;
    int32_t transMode;
  } cases[] = {{"pic.jpg", kTransTopLeft}, {":c;PIC2.jpeg", kTransCopy}};
  for (const auto& c : cases) {
    DibImage image;
    Load(image, c.tag);
    ExpectReferencePixels(image.dib, jpeg, 30, 20, c.tag);
    EXPECT_EQ(image.transMode, c.transMode) << c.tag;
    EXPECT_EQ(image.tag, c.tag);
    // Red at the top, blue at the bottom: the picture stands upright.
    const uint32_t top = image.dib.PixelRgb(0, 0), bottom = image.dib.PixelRgb(0, 19);
    EXPECT_GT(top >> 16 & 0xFF, 200u) << c.tag;
    EXPECT_LT(top & 0xFF, 60u) << c.tag;
    EXPECT_GT(bottom & 0xFF, 200u) << c.tag;
    EXPECT_LT(bottom >> 16 & 0xFF, 60u) << c.tag;
  }
}

TEST_F(JpegLoad, JpegModeLoadsTheJpegOfAMissingBitmap) {
  const std::string jpeg = Compress(16, 10, TJSAMP_420);
  game.Write("cg/pic.jpg", jpeg);
  e.imageLoad.jpegMode = true;
  const struct {
    const char* tag;
    const char* loaded;
  } cases[] = {{":a;cg\\pic.bmp", ":a;cg\\pic.jpg"}, {"CG/PIC.bmp", "CG/PIC.jpg"}};
  for (const auto& c : cases) {
    DibImage image;
    Load(image, c.tag);
    ExpectReferencePixels(image.dib, jpeg, 16, 10, c.tag);
    EXPECT_EQ(image.tag, c.loaded);
  }
}

TEST(JpegLoadErrors, BrokenOrMissingJpegsAreReported) {
  const std::string jpeg = Compress(20, 12, TJSAMP_420);
  const struct {
    const char* define;
    const char* tag;
    const char* caption;
    const char* message;
  } cases[] = {
      {"", "garbage.jpg", "エラー", "JPEGがロード出来ません。OLEが使えません"},
      {"", "cut.jpg", "エラー", "JPEGがロード出来ません。OLEが使えません"},
      {"jpegmode", ":c;cut.bmp", "エラー", "JPEGがロード出来ません。OLEが使えません"},
      {"jpegmode", ":c;none.bmp", "ロードエラー(JPEGMODE)", ":c;none.jpg"},
  };
  for (const auto& c : cases) {
    TestGame g;
    g.Write("garbage.jpg", "\xFF\xD8 this is no picture at all");
    g.Write("cut.jpg", jpeg.substr(0, jpeg.size() / 2));
    g.Script(Game(c.define, std::string("grptest \"") + c.tag + "\"\nend"));
    ExpectFatal(g.Run(), c.caption, c.message, c.tag);
  }
}

}  // namespace
}  // namespace tavrel::test
