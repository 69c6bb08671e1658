// Pictures: the bitmap (DibSection) with its reader and writer, and the
// image object (DibImage) with its lifecycle and drawing helpers.
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "graphics/bmp_file.h"
#include "graphics/product_table.h"
#include "tests/bytes.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// A bitmap file written by hand, field by field, so that every header can
// lie as a test needs.
struct Bmp {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bitCount = 24;
  uint32_t compression = 0;
  uint32_t clrUsed = 0;
  uint32_t biSize = 40;
  uint32_t sizeImage = 0;
  uint32_t offBits = 54;
  uint32_t fileSize = 0;
  int32_t xPels = 0, yPels = 0;
  uint32_t clrImportant = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB, written as blue, green, red, 0
  std::string pixels;             // the bytes after the palette

  std::string Bytes() const {
    std::string s = "BM";
    PutLe32(s, fileSize);
    PutLe32(s, 0);
    PutLe32(s, offBits);
    PutLe32(s, biSize);
    PutLe32(s, static_cast<uint32_t>(width));
    PutLe32(s, static_cast<uint32_t>(height));
    PutLe16(s, 1);
    PutLe16(s, bitCount);
    PutLe32(s, compression);
    PutLe32(s, sizeImage);
    PutLe32(s, static_cast<uint32_t>(xPels));
    PutLe32(s, static_cast<uint32_t>(yPels));
    PutLe32(s, clrUsed);
    PutLe32(s, clrImportant);
    for (uint32_t c : palette) {
      s += static_cast<char>(c & 0xFF);
      s += static_cast<char>(c >> 8 & 0xFF);
      s += static_cast<char>(c >> 16 & 0xFF);
      s += '\0';
    }
    return s + pixels;
  }
};

bool Load(DibSection& d, const std::string& bytes) {
  return d.LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string Bits(const DibSection& d) { return std::string(d.bits.begin(), d.bits.end()); }

// What every bitmap that exists must satisfy, whatever file it came from.
void ExpectConsistent(const DibSection& d, const std::string& what) {
  if (!d.exists) return;
  EXPECT_GT(d.width, 0) << what;
  EXPECT_GT(d.height, 0) << what;
  EXPECT_EQ(d.imageBytes, static_cast<uint64_t>(d.Stride()) * static_cast<uint64_t>(d.height)) << what;
  EXPECT_EQ(d.bits.size(), d.imageBytes) << what;
  EXPECT_LE(d.imageBytes, kMaxPictureBytes) << what;
  EXPECT_EQ(d.palette.size(), static_cast<size_t>(d.paletteEntries) * 4) << what;
  // Every corner can be read.
  for (int32_t y : {0, d.height - 1}) {
    for (int32_t x : {0, d.width - 1}) d.PixelRgb(x, y);
  }
}

TEST(DibSection, CreateFillsTheHeaderAndSizesRowsToFourBytes) {
  struct Case {
    int32_t w, h, bits;
    uint32_t stride;
    int32_t paletteEntries;
  } cases[] = {
      {1, 1, 24, 4, 0},   {3, 2, 24, 12, 0},  {4, 3, 24, 12, 0}, {5, 1, 1, 4, 2},   {33, 2, 1, 8, 2},
      {3, 1, 4, 4, 16},   {9, 1, 4, 8, 16},   {5, 2, 8, 8, 256}, {3, 1, 16, 8, 0},  {3, 1, 32, 12, 0},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.w) + "x" + std::to_string(c.h) + "x" + std::to_string(c.bits);
    DibSection d;
    ASSERT_TRUE(d.Create(c.w, c.h, c.bits)) << what;
    EXPECT_EQ(d.Stride(), c.stride) << what;
    EXPECT_EQ(d.imageBytes, c.stride * static_cast<uint32_t>(c.h)) << what;
    EXPECT_EQ(d.paletteEntries, c.paletteEntries) << what;
    EXPECT_EQ(d.infoHeader.biSize, 40u) << what;
    EXPECT_EQ(d.infoHeader.biWidth, c.w) << what;
    EXPECT_EQ(d.infoHeader.biHeight, c.h) << what;
    EXPECT_EQ(d.infoHeader.biPlanes, 1) << what;
    EXPECT_EQ(d.infoHeader.biBitCount, c.bits) << what;
    EXPECT_EQ(d.infoHeader.biCompression, 0u) << what;
    EXPECT_EQ(d.infoHeader.biSizeImage, d.imageBytes) << what;
    EXPECT_EQ(d.infoHeader.biClrUsed, 0u) << what;
    EXPECT_EQ(d.infoHeader.biClrImportant, 0u) << what;
    EXPECT_EQ(Bits(d), std::string(d.imageBytes, '\0')) << what;
    // Rows are stored bottom-up: the top row is the last one in memory.
    EXPECT_EQ(d.RowOffset(0), static_cast<size_t>(c.stride) * static_cast<size_t>(c.h - 1)) << what;
    EXPECT_EQ(d.RowOffset(c.h - 1), 0u) << what;
  }
  // Depths without a palette of their own count as 2 entries.
  EXPECT_EQ(PaletteEntriesOf(0), 2);
  EXPECT_EQ(PaletteEntriesOf(2), 2);
  EXPECT_EQ(PaletteEntriesOf(7), 2);
}

TEST(DibSection, CreateRefusesSizesThatCannotBe) {
  struct Case {
    const char* what;
    int32_t w, h, bits;
  } cases[] = {
      {"zero width", 0, 5, 24},
      {"negative height", 5, -1, 24},
      {"no such depth", 4, 4, 2},
      {"beyond the picture limit", 20000, 20000, 24},
      // The stride of this width is 2^32 bytes: in 32 bits it would be 0.
      {"stride past 32 bits", 1 << 30, 1, 32},
      {"largest width", INT32_MAX, 1, 24},
  };
  for (const Case& c : cases) {
    DibSection d;
    EXPECT_FALSE(d.Create(c.w, c.h, c.bits)) << c.what;
    EXPECT_FALSE(d.exists) << c.what;
    EXPECT_TRUE(d.bits.empty()) << c.what;
  }
  // A refused size also frees the bitmap held before.
  DibSection d;
  ASSERT_TRUE(d.Create(2, 2, 24));
  EXPECT_FALSE(d.Create(0, 0, 24));
  EXPECT_FALSE(d.exists);
}

TEST(DibSection, LoadBmpMemoryReadsEveryDepthBottomUp) {
  // Each picture is two rows; the stored first row is the bottom one.
  struct Case {
    const char* what;
    Bmp bmp;
    std::vector<uint32_t> top, bottom;  // expected colours, left to right
  };
  Bmp b1;
  b1.width = 10, b1.height = 2, b1.bitCount = 1;
  b1.palette = {0x000000, 0xFFFFFF};
  // Bit 7 of the first byte is the left pixel; the tenth pixel is in the
  // second byte.
  b1.pixels = std::string("\x80\x40\0\0", 4) + std::string("\x01\x40\0\0", 4);
  Bmp b4;
  b4.width = 3, b4.height = 2, b4.bitCount = 4;
  b4.palette.assign(16, 0);
  b4.palette[1] = 0x112233, b4.palette[2] = 0x445566, b4.palette[15] = 0xABCDEF;
  b4.pixels = std::string("\x12\xF0\0\0", 4) + std::string("\x21\x10\0\0", 4);
  Bmp b8;
  b8.width = 3, b8.height = 2, b8.bitCount = 8, b8.clrUsed = 3;
  b8.palette = {0x010203, 0xA0B0C0, 0xFF0000};
  b8.pixels = std::string("\x00\x01\x02\0", 4) + std::string("\x02\x02\x01\0", 4);
  Bmp b16;
  b16.width = 2, b16.height = 2, b16.bitCount = 16;
  // 5-5-5: red 31 = 0x7C00, green 31 = 0x03E0, blue 31 = 0x001F.
  b16.pixels = std::string("\x00\x7C\xE0\x03", 4) + std::string("\x1F\x00\x10\x42", 4);
  Bmp b24;
  b24.width = 2, b24.height = 2;
  b24.pixels = std::string("\x01\x02\x03\x04\x05\x06\0\0", 8) + std::string("\x10\x20\x30\x40\x50\x60\0\0", 8);
  Bmp b32;
  b32.width = 1, b32.height = 2, b32.bitCount = 32;
  b32.pixels = std::string("\x01\x02\x03\xFF", 4) + std::string("\x0A\x0B\x0C\x00", 4);
  Case cases[] = {
      {"1-bit", b1,
       {0, 0, 0, 0, 0, 0, 0, 0xFFFFFF, 0, 0xFFFFFF},
       {0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF}},
      {"4-bit, high nibble first", b4, {0x445566, 0x112233, 0x112233}, {0x112233, 0x445566, 0xABCDEF}},
      {"8-bit with 3 colours", b8, {0xFF0000, 0xFF0000, 0xA0B0C0}, {0x010203, 0xA0B0C0, 0xFF0000}},
      {"16-bit", b16, {0x0000FF, 0x838383}, {0xFF0000, 0x00FF00}},
      {"24-bit", b24, {0x302010, 0x605040}, {0x030201, 0x060504}},
      {"32-bit", b32, {0x0C0B0A}, {0x030201}},
  };
  for (const Case& c : cases) {
    DibSection d;
    ASSERT_TRUE(Load(d, c.bmp.Bytes())) << c.what;
    ExpectConsistent(d, c.what);
    ASSERT_EQ(d.width, static_cast<int32_t>(c.top.size())) << c.what;
    for (int32_t x = 0; x < d.width; ++x) {
      EXPECT_EQ(d.PixelRgb(x, 0), c.top[static_cast<size_t>(x)]) << c.what << " top x=" << x;
      EXPECT_EQ(d.PixelRgb(x, 1), c.bottom[static_cast<size_t>(x)]) << c.what << " bottom x=" << x;
    }
  }
}

TEST(DibSection, PaletteCountDecidesWhereThePixelsStart) {
  // biClrUsed 0 on an 8-bit picture: 256 entries, pixels at 54 + 1024.
  Bmp full;
  full.bitCount = 8;
  full.palette.assign(256, 0);
  full.palette[255] = 0x123456;
  full.pixels = std::string("\xFF\0\0\0", 4);
  DibSection d;
  ASSERT_TRUE(Load(d, full.Bytes()));
  EXPECT_EQ(d.paletteEntries, 256);
  EXPECT_EQ(d.PixelRgb(0, 0), 0x123456u);

  // More entries than the depth holds: only 16 are kept, but the pixels
  // still follow all 20 of them.
  Bmp over;
  over.bitCount = 4;
  over.clrUsed = 20;
  over.palette.assign(20, 0x777777);
  over.palette[3] = 0x0000FF;
  over.pixels = std::string("\x30\0\0\0", 4);
  ASSERT_TRUE(Load(d, over.Bytes()));
  EXPECT_EQ(d.palette.size(), 64u);
  EXPECT_EQ(d.PixelRgb(0, 0), 0x0000FFu);

  // A 24-bit picture that claims palette entries: the pixels stand behind
  // them, wherever bfOffBits points.
  Bmp claims;
  claims.clrUsed = 2;
  claims.offBits = 54;
  claims.palette = {0xFFFFFF, 0xFFFFFF};
  claims.pixels = std::string("\x0A\x0B\x0C\0", 4);
  ASSERT_TRUE(Load(d, claims.Bytes()));
  EXPECT_EQ(d.PixelRgb(0, 0), 0x0C0B0Au);

  // Fewer colours than the depth: the rest of the palette is black.
  Bmp few;
  few.bitCount = 8;
  few.clrUsed = 1;
  few.palette = {0xFFFFFF};
  few.pixels = std::string("\x01\0\0\0", 4);
  ASSERT_TRUE(Load(d, few.Bytes()));
  EXPECT_EQ(d.PixelRgb(0, 0), 0u);
}

TEST(DibSection, CompressedAndTopDownBitmaps) {
  // Compressed: a picture of the declared size and depth without pixels.
  Bmp rle;
  rle.width = 3, rle.height = 2, rle.bitCount = 8, rle.compression = 1;
  rle.palette.assign(256, 0xFFFFFF);
  rle.pixels = "\x03\x01\x00\x00\x00\x01";
  DibSection d;
  ASSERT_TRUE(Load(d, rle.Bytes()));
  EXPECT_EQ(d.width, 3);
  EXPECT_EQ(d.height, 2);
  EXPECT_EQ(d.BitCount(), 8);
  EXPECT_EQ(Bits(d), std::string(8, '\0'));

  // Negative height: rows stored top-down, turned upright in memory.
  Bmp topDown;
  topDown.width = 1, topDown.height = -3;
  topDown.pixels = std::string("\x01\x01\x01\0\x02\x02\x02\0\x03\x03\x03\0", 12);
  ASSERT_TRUE(Load(d, topDown.Bytes()));
  EXPECT_EQ(d.height, 3);
  EXPECT_EQ(d.infoHeader.biHeight, 3);
  EXPECT_EQ(d.PixelRgb(0, 0), 0x010101u);
  EXPECT_EQ(d.PixelRgb(0, 2), 0x030303u);
  EXPECT_EQ(Bits(d), std::string("\x03\x03\x03\0\x02\x02\x02\0\x01\x01\x01\0", 12));
}

TEST(DibSection, HostileFilesGiveABoundedPictureOrNone) {
  Bmp good;
  good.width = 4, good.height = 4;
  good.pixels = std::string(48, '\x55');
  const std::string whole = good.Bytes();
  struct Case {
    const char* what;
    std::string bytes;
    bool picture;       // a bitmap exists afterwards
    size_t pixelBytes;  // of it, how many bytes came from the file (the rest zero)
  };
  auto with = [&](auto change) {
    Bmp b = good;
    change(b);
    return b.Bytes();
  };
  Case cases[] = {
      {"empty", "", false, 0},
      {"file header only", whole.substr(0, 14), false, 0},
      {"info header cut in the width", whole.substr(0, 20), false, 0},
      {"info header cut after the depth", whole.substr(0, 30), true, 0},
      {"no pixels", whole.substr(0, 54), true, 0},
      {"pixels cut in a row", whole.substr(0, 54 + 20), true, 20},
      {"width 0", with([](Bmp& b) { b.width = 0; }), false, 0},
      {"negative width", with([](Bmp& b) { b.width = -4; }), false, 0},
      {"height 0", with([](Bmp& b) { b.height = 0; }), false, 0},
      {"most negative height", with([](Bmp& b) { b.height = INT32_MIN; }), false, 0},
      {"huge width", with([](Bmp& b) { b.width = INT32_MAX; }), false, 0},
      {"huge height", with([](Bmp& b) { b.height = INT32_MAX; }), false, 0},
      {"huge both", with([](Bmp& b) { b.width = b.height = 65536; }), false, 0},
      {"stride past 32 bits", with([](Bmp& b) { b.width = 1 << 30, b.height = 1, b.bitCount = 32; }), false, 0},
      {"depth 0", with([](Bmp& b) { b.bitCount = 0; }), false, 0},
      {"depth 65535", with([](Bmp& b) { b.bitCount = 65535; }), false, 0},
      {"palette count past the file", with([](Bmp& b) { b.clrUsed = 0xFFFFFFFF, b.bitCount = 8; }), true, 0},
      {"top-down cut short", with([](Bmp& b) { b.height = -4, b.pixels.resize(30); }), true, 30},
      {"lying file size and offset", with([](Bmp& b) { b.fileSize = 0xFFFFFFFF, b.offBits = 0xFFFFFFF0; }), true, 48},
  };
  for (const Case& c : cases) {
    DibSection d;
    d.Create(2, 2, 24);  // a bitmap held before is always freed
    Load(d, c.bytes);
    EXPECT_EQ(d.exists, c.picture) << c.what;
    ExpectConsistent(d, c.what);
    if (!d.exists) continue;
    size_t fromFile = 0;
    for (uint8_t b : d.bits) fromFile += b != 0;
    EXPECT_EQ(fromFile, c.pixelBytes) << c.what;
  }
}

TEST(DibSection, SaveBmpFileWritesTheFormatByteForByte) {
  TestGame g;
  // A 24-bit surface: 54 header bytes, then the padded rows as they are.
  DibSection d;
  ASSERT_TRUE(d.Create(2, 2, 24));
  for (size_t i = 0; i < d.bits.size(); ++i) d.bits[i] = static_cast<uint8_t>(i + 1);
  d.infoHeader.biSizeImage = 1234;
  d.infoHeader.biClrImportant = 7;
  d.infoHeader.biClrUsed = 9;
  std::string expected = "BM";
  PutLe32(expected, 54 + 16);
  PutLe32(expected, 0);
  PutLe32(expected, 54);
  for (uint32_t v : {40u, 2u, 2u}) PutLe32(expected, v);
  PutLe16(expected, 1);
  PutLe16(expected, 24);
  for (int i = 0; i < 6; ++i) PutLe32(expected, 0);  // compression … clrImportant
  expected += Bits(d);
  ASSERT_TRUE(SaveBmpFile(d, g.Path("a.bmp")));
  EXPECT_EQ(g.Read("a.bmp"), expected);

  // Well-formed files of the palette depths are written back unchanged:
  // 8-bit with its palette (256 entries for biClrUsed 0), 1- and 4-bit
  // without one.
  struct Case {
    const char* what;
    Bmp bmp;
  };
  Bmp all8;
  all8.width = 3, all8.height = 2, all8.bitCount = 8, all8.xPels = 2835, all8.yPels = 2835;
  for (uint32_t i = 0; i < 256; ++i) all8.palette.push_back(i * 0x010101);
  all8.pixels = std::string("\x01\x02\x03\0\xFD\xFE\xFF\0", 8);
  Bmp three8 = all8;
  three8.clrUsed = 3;
  three8.palette.resize(3);
  Bmp one;
  one.width = 9, one.height = 1, one.bitCount = 1, one.clrUsed = 2;
  one.palette = {0x000000, 0xFFFFFF};
  one.pixels = std::string("\xAA\x80\0\0", 4);
  Bmp four;
  four.width = 3, four.height = 1, four.bitCount = 4;
  four.palette.assign(16, 0x00FF00);
  four.pixels = std::string("\x12\x30\0\0", 4);
  Case cases[] = {{"8-bit, 256 colours", all8}, {"8-bit, 3 colours", three8}, {"1-bit", one}, {"4-bit", four}};
  for (Case& c : cases) {
    c.bmp.offBits = static_cast<uint32_t>(54 + 4 * c.bmp.palette.size());
    c.bmp.fileSize = static_cast<uint32_t>(c.bmp.offBits + c.bmp.pixels.size());
    std::string file = c.bmp.Bytes();
    DibSection loaded;
    ASSERT_TRUE(Load(loaded, file)) << c.what;
    // The palette of 1- and 4-bit pictures is read but not written.
    if (c.bmp.bitCount != 8) {
      file.erase(54, 4 * c.bmp.palette.size());
      std::string size, off;
      PutLe32(size, static_cast<uint32_t>(54 + c.bmp.pixels.size()));
      PutLe32(off, 54);
      file.replace(2, 4, size);
      file.replace(10, 4, off);
    }
    ASSERT_TRUE(SaveBmpFile(loaded, g.Path("b.bmp"))) << c.what;
    EXPECT_EQ(g.Read("b.bmp"), file) << c.what;
  }

  // Nothing to write without a bitmap; an existing file is replaced.
  DibSection empty;
  EXPECT_FALSE(SaveBmpFile(empty, g.Path("a.bmp")));
  EXPECT_EQ(g.Read("a.bmp"), expected);
}

TEST(DibSection, SaveThenLoadReproducesA24BitSurface) {
  TestGame g;
  DibSection d;
  ASSERT_TRUE(d.Create(5, 3, 24));  // 15 bytes of pixels, 1 of padding per row
  for (size_t i = 0; i < d.bits.size(); ++i) d.bits[i] = static_cast<uint8_t>(i * 37 + 11);
  ASSERT_TRUE(SaveBmpFile(d, g.Path("round.bmp")));
  DibSection back;
  ASSERT_TRUE(LoadBmpFile(back, g.Path("round.bmp")));
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.BitCount(), 24);
  EXPECT_EQ(back.fileHeader.bfType, 0x4D42);
  EXPECT_EQ(back.fileHeader.bfSize, 54u + 48u);
  EXPECT_EQ(back.fileHeader.bfOffBits, 54u);
  EXPECT_EQ(back.bits, d.bits);
}

TEST(DibSection, LoadBmpFileTellsAMissingFileFromAnUnusableOne) {
  TestGame g;
  DibSection d;
  d.Create(2, 2, 24);
  EXPECT_FALSE(LoadBmpFile(d, g.Path("missing.bmp")));
  EXPECT_FALSE(d.exists);
  // The file exists but holds no picture: reported as read, with no bitmap.
  g.Write("junk.bmp", "not a picture at all, not a picture at all, not a picture at all");
  d.Create(2, 2, 24);
  EXPECT_TRUE(LoadBmpFile(d, g.Path("junk.bmp")));
  EXPECT_FALSE(d.exists);
}

TEST(DibImage, ConstructResetAndRelease) {
  DibImage image;
  EXPECT_TRUE(image.tag.empty());
  EXPECT_FALSE(image.HasBitmap());
  EXPECT_EQ(image.cellStep, 1);
  EXPECT_EQ(image.lastTick, 0u);
  EXPECT_FALSE(image.premultiplied);
  EXPECT_EQ(image.alpha, -1);
  EXPECT_EQ(image.transMode, kTransCopy);
  EXPECT_EQ(image.cell, 0);
  EXPECT_EQ(image.cells, 1);
  EXPECT_EQ(image.interval, 0);
  EXPECT_TRUE(image.cellDelays.empty());
  EXPECT_EQ(image.animMode, kAnimLoop);

  auto dirty = [](DibImage& i) {
    i.tag = "x.bmp";
    i.lastTick = 99;
    i.cellStep = -1;
    i.keyRed = 1, i.keyGreen = 2, i.keyBlue = 3, i.keyIndex = 4;
    i.premultiplied = true;
    i.transMode = kTransTopRight;
    i.alpha = 128;
    i.cell = 2, i.cells = 3, i.interval = kIntervalPerCell, i.cellDelays = {1, 2, 3};
    i.animMode = kAnimBackAndForth;
  };

  // Release without a bitmap does nothing at all, not even to the tag.
  dirty(image);
  image.Release();
  EXPECT_EQ(image.tag, "x.bmp");
  EXPECT_TRUE(image.premultiplied);

  // Release with a bitmap frees it and empties the tag; the animation stays.
  ASSERT_TRUE(image.CreateSurface(4, 4));
  image.tag = "x.bmp";
  image.Release();
  EXPECT_FALSE(image.HasBitmap());
  EXPECT_TRUE(image.tag.empty());
  EXPECT_FALSE(image.premultiplied);
  EXPECT_EQ(image.cells, 3);
  EXPECT_EQ(image.transMode, kTransTopRight);

  // Reset: everything back to the start except the transparent colour.
  dirty(image);
  ASSERT_TRUE(image.CreateSurface(4, 4));
  image.tag = "x.bmp";
  image.Reset();
  EXPECT_FALSE(image.HasBitmap());
  EXPECT_TRUE(image.tag.empty());
  EXPECT_EQ(image.lastTick, 0u);
  EXPECT_EQ(image.cellStep, 1);
  EXPECT_FALSE(image.premultiplied);
  EXPECT_EQ(image.transMode, kTransCopy);
  EXPECT_EQ(image.alpha, -1);
  EXPECT_EQ(image.cell, 0);
  EXPECT_EQ(image.cells, 1);
  EXPECT_EQ(image.interval, 0);
  EXPECT_TRUE(image.cellDelays.empty());
  EXPECT_EQ(image.animMode, kAnimLoop);
  EXPECT_EQ(image.keyRed, 1);
  EXPECT_EQ(image.keyGreen, 2);
  EXPECT_EQ(image.keyBlue, 3);
  EXPECT_EQ(image.keyIndex, 4);
}

TEST(DibImage, CellWidth) {
  struct Case {
    int32_t width, cells, transMode, expected;
  } cases[] = {
      {300, 3, kTransAlphaMask, 50}, {300, 3, kTransCopy, 100}, {7, 2, kTransTopLeft, 3},
      {7, 2, kTransAlphaMask, 1},    {5, 1, kTransAlphaMask, 2}, {3, 4, kTransCopy, 0},
  };
  for (const Case& c : cases) {
    DibImage image;
    ASSERT_TRUE(image.CreateSurface(c.width, 1));
    image.cells = c.cells;
    image.transMode = c.transMode;
    EXPECT_EQ(image.CellWidth(), c.expected) << c.width << "/" << c.cells << " mode " << c.transMode;
  }
}

TEST(DibImage, FillRectEmptiesTheTagAndFillsClipped) {
  DibImage image;
  ASSERT_TRUE(image.CreateSurface(3, 2));
  image.tag = ":c;a.bmp";
  // Right and bottom are exclusive; the part outside the picture is cut.
  image.FillRect(1, -5, 99, 1, 0x00332211);
  EXPECT_TRUE(image.tag.empty());
  EXPECT_EQ(image.dib.PixelRgb(0, 0), 0u);
  EXPECT_EQ(image.dib.PixelRgb(1, 0), 0x112233u);
  EXPECT_EQ(image.dib.PixelRgb(2, 0), 0x112233u);
  EXPECT_EQ(image.dib.PixelRgb(1, 1), 0u);
  // Even without a picture the tag no longer holds.
  DibImage none;
  none.tag = "b.bmp";
  none.FillRect(0, 0, 1, 1, 0);
  EXPECT_TRUE(none.tag.empty());
}

TEST(DibImage, BltFromClipsToBothPictures) {
  DibImage source, target;
  ASSERT_TRUE(source.CreateSurface(3, 3));
  ASSERT_TRUE(target.CreateSurface(4, 2));
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 3; ++x) source.FillRect(x, y, x + 1, y + 1, static_cast<uint32_t>(0x10 * (y * 3 + x + 1)));
  }
  // Source (1, 1) … lands at (-1, 0): the first column falls off the left.
  target.BltFrom(-1, 0, 3, 3, source, 1, 1);
  EXPECT_EQ(target.dib.PixelRgb(0, 0), 0x600000u);  // source (2, 1), filled with red 0x60
  EXPECT_EQ(target.dib.PixelRgb(0, 1), 0x900000u);  // source (2, 2)
  EXPECT_EQ(target.dib.PixelRgb(1, 0), 0u);
  // Coordinates at the ends of 32 bits copy nothing and do not overflow.
  const DibSection before = target.dib;
  target.BltFrom(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, source, INT32_MAX, INT32_MIN);
  target.BltFrom(INT32_MAX, 0, INT32_MAX, 1, source, INT32_MIN, 0);
  target.BltFrom(0, 0, INT32_MIN, INT32_MIN, source, 0, 0);
  EXPECT_EQ(target.dib.bits, before.bits);
}

TEST(ProductTable, IsTheProductOverTwoHundredFiftyFive) {
  EXPECT_EQ(Product(255, 255), 255);
  EXPECT_EQ(Product(255, 77), 77);
  EXPECT_EQ(Product(0, 200), 0);
  EXPECT_EQ(Product(128, 255), 128);
  EXPECT_EQ(Product(100, 200), 78);  // 20000 / 255 = 78.4
  EXPECT_EQ(Product(254, 254), 253);
  EXPECT_EQ(kProductTable[3 * 256 + 170], 2);
}

}  // namespace
}  // namespace tavrel::test
