// SPB pictures: hand-made streams that pin the format down, and round trips
// through the author tool's encoder.
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "resources/spb.h"
#include "tools/pack/spb_encoder.h"

namespace tavrel {
namespace {

// Bytes from a string of '0' and '1' (blanks ignored), most significant bit
// first, the last byte filled up with 1 bits (as reads past the end give).
std::vector<uint8_t> Bits(const std::string& pattern) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : pattern) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0xFF);
    if (c == '0') out.back() &= static_cast<uint8_t>(~(0x80 >> (n % 8)));
    ++n;
  }
  return out;
}

std::string B(unsigned value, int bits) {
  std::string s;
  for (int i = bits - 1; i >= 0; --i) s += (value >> i & 1) ? '1' : '0';
  return s + " ";
}

std::string Size(unsigned w, unsigned h) { return B(w, 16) + B(h, 16); }

// A group of four codes of m bits after its header.
std::string Group(const std::string& header, unsigned m, std::vector<unsigned> codes) {
  std::string s = header + " ";
  for (unsigned k : codes) s += B(k, static_cast<int>(m));
  return s;
}

// Channel c of the picture, row by row from the top.
std::vector<int> Plane(const DibSection& d, int c) {
  std::vector<int> v;
  for (int32_t y = 0; y < d.height; ++y) {
    for (int32_t x = 0; x < d.width; ++x) v.push_back(d.Row(y)[x * 3 + c]);
  }
  return v;
}

TEST(Spb, EveryGroupCode) {
  // 17 × 1: the top-left pixel and four groups per plane. The planes are
  // 69, 80 and 81 bits long and follow each other without alignment.
  const std::string blue = B(100, 8) + Group("000", 0, {}) + Group("001", 3, {1, 2, 7, 6}) +
                           Group("110", 8, {0, 255, 17, 128}) + Group("1110", 1, {1, 1, 0, 1});
  const std::string green = B(255, 8) + Group("1111", 2, {1, 3, 2, 0}) + Group("010", 4, {15, 14, 13, 0}) +
                            Group("011", 5, {31, 30, 1, 2}) + Group("100", 6, {63, 62, 0, 0});
  const std::string red = B(0, 8) + Group("101", 7, {127, 126, 2, 2}) + Group("000", 0, {}) +
                          Group("110", 8, {1, 2, 3, 4}) + Group("001", 3, {5, 4, 3, 0});
  std::vector<uint8_t> stream = Bits(Size(17, 1) + blue + green + red);
  DibSection d;
  ASSERT_TRUE(SpbDecode(stream.data(), stream.size(), d));
  ASSERT_EQ(d.width, 17);
  ASSERT_EQ(d.height, 1);
  EXPECT_EQ(d.BitCount(), 24);
  // Odd codes add (k + 1) / 2, even codes subtract k / 2; the running value
  // passes 255 and 0 and the pixel is its low 8 bits.
  EXPECT_EQ(Plane(d, 0), (std::vector<int>{100, 100, 100, 100, 100, 101, 100, 104, 101, 0, 255, 17, 128, 129, 130,
                                           130, 131}));
  EXPECT_EQ(Plane(d, 1),
            (std::vector<int>{255, 0, 2, 1, 1, 9, 2, 9, 9, 25, 10, 11, 10, 42, 11, 11, 11}));
  EXPECT_EQ(Plane(d, 2),
            (std::vector<int>{0, 64, 1, 0, 255, 255, 255, 255, 255, 1, 2, 3, 4, 7, 5, 7, 7}));
}

TEST(Spb, SerpentineOrderAndTheStreamEnd) {
  struct Case {
    const char* what;
    unsigned w, h;
    std::string planes;
    std::vector<int> blue, green, red;  // row by row from the top
  };
  const Case cases[] = {
      {"1 × 1: the top-left values only", 1, 1, B(0x11, 8) + B(0x22, 8) + B(0x33, 8), {0x11}, {0x22}, {0x33}},
      // 3 × 3 in stream order (0,0) (1,0) (2,0) (2,1) (1,1) (0,1) (0,2) (1,2)
      // (2,2); the first group runs from the top row into the second. Then
      // the stream ends: the green and red planes read 1 bits, so 255 and a
      // group header 111 1 (m = 2) with codes 3 (+2).
      {"3 × 3, then nothing but 1 bits", 3, 3,
       B(10, 8) + Group("110", 8, {11, 12, 13, 14}) + Group("110", 8, {15, 16, 17, 18}),
       {10, 11, 12, 15, 14, 13, 16, 17, 18},
       {255, 1, 3, 9, 7, 5, 11, 13, 15},
       {255, 1, 3, 9, 7, 5, 11, 13, 15}},
      // 2 × 3: five pixels after the first, so the second group stores one
      // pixel; its other three are still read before the next plane.
      {"2 × 3, a last group past the last row", 2, 3,
       B(1, 8) + Group("000", 0, {}) + Group("110", 8, {50, 60, 70, 80}) + B(2, 8) + Group("000", 0, {}) +
           Group("000", 0, {}) + B(3, 8) + Group("000", 0, {}) + Group("000", 0, {}),
       {1, 1, 1, 1, 1, 50},
       {2, 2, 2, 2, 2, 2},
       {3, 3, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> stream = Bits(Size(c.w, c.h) + c.planes);
    DibSection d;
    ASSERT_TRUE(SpbDecode(stream.data(), stream.size(), d)) << c.what;
    EXPECT_EQ(Plane(d, 0), c.blue) << c.what;
    EXPECT_EQ(Plane(d, 1), c.green) << c.what;
    EXPECT_EQ(Plane(d, 2), c.red) << c.what;
  }
}

TEST(Spb, SizesWithoutAPicture) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
  };
  const Case cases[] = {
      {"zero width", Bits(Size(0, 5) + B(0, 8))},
      {"zero height", Bits(Size(5, 0) + B(0, 8))},
      {"65535 × 65535, beyond the picture limit", Bits(Size(0xFFFF, 0xFFFF))},
      {"an empty stream (all 1 bits: 65535 × 65535)", {}},
  };
  for (const Case& c : cases) {
    DibSection d;
    d.Create(4, 4, 24);
    EXPECT_FALSE(SpbDecode(c.stream.data(), c.stream.size(), d)) << c.what;
    EXPECT_FALSE(d.exists) << c.what;
  }
}

// A picture of w × h whose pixel (x, y, channel) is f(x, y, c).
template <typename F>
DibSection Picture(int32_t w, int32_t h, F f) {
  DibSection d;
  d.Create(w, h, 24);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      for (int c = 0; c < 3; ++c) d.Row(y)[x * 3 + c] = static_cast<uint8_t>(f(x, y, c));
    }
  }
  return d;
}

TEST(Spb, EncoderRoundTrips) {
  std::mt19937 rng(3);
  // Steps between neighbours at the edges of the bit counts: +64 and -63
  // still fit 7 bits, +65 and -64 need raw values; steps that wrap past 255.
  const int steps[] = {0, 1, -1, 2, -2, 4, -3, 5, 8, -7, 9, 64, -63, 65, -64, 127, -127, 128, 250, -250};
  struct Case {
    std::string what;
    DibSection picture;
  };
  std::vector<Case> cases;
  cases.push_back({"1 × 1", Picture(1, 1, [](int, int, int c) { return 40 * c + 7; })});
  cases.push_back({"1 × 7", Picture(1, 7, [](int, int y, int c) { return y * 30 + c; })});
  cases.push_back({"7 × 1", Picture(7, 1, [](int x, int, int c) { return 255 - x * 30 - c; })});
  cases.push_back({"2 × 2", Picture(2, 2, [](int x, int y, int c) { return x * 200 + y * 7 + c; })});
  cases.push_back({"noise 33 × 17", Picture(33, 17, [&](int, int, int) { return rng(); })});
  cases.push_back({"gradient 64 × 48", Picture(64, 48, [](int x, int y, int c) { return x * 3 + y * (c + 1); })});
  cases.push_back({"edge steps 101 × 3", Picture(101, 3, [&](int x, int y, int c) {
                     int v = 128;
                     int n = y % 2 == 0 ? x : 100 - x;  // steps along the serpentine order
                     for (int i = 0; i <= n + y * 101; ++i) v += steps[(i + c) % std::size(steps)];
                     return v;
                   })});
  cases.push_back({"noisy gradient 50 × 31", Picture(50, 31, [&](int x, int y, int c) {
                     return x * 2 + y * 3 + c * 40 + static_cast<int>(rng() % 9) - 4;
                   })});
  for (const Case& c : cases) {
    std::vector<uint8_t> stream;
    ASSERT_TRUE(pack::SpbEncode(c.picture, &stream)) << c.what;
    DibSection d;
    ASSERT_TRUE(SpbDecode(stream.data(), stream.size(), d)) << c.what;
    EXPECT_EQ(d.width, c.picture.width) << c.what;
    EXPECT_EQ(d.height, c.picture.height) << c.what;
    EXPECT_TRUE(d.bits == c.picture.bits) << c.what;
  }
}

TEST(Spb, EncoderTakesTheFewestBits) {
  // A flat picture: 3 bits per group of four. 40 × 40 has 1599 pixels after
  // the first: 400 groups, so 32 + 3 × (8 + 1200) bits = 457 bytes.
  DibSection flat = Picture(40, 40, [](int, int, int c) { return 90 + c; });
  std::vector<uint8_t> stream;
  ASSERT_TRUE(pack::SpbEncode(flat, &stream));
  EXPECT_EQ(stream.size(), 457u);
  // Steps of +1 need m = 1: 4 + 4 bits a group.
  DibSection ramp = Picture(41, 1, [](int x, int, int) { return x; });
  ASSERT_TRUE(pack::SpbEncode(ramp, &stream));
  EXPECT_EQ(stream.size(), (32u + 3 * (8 + 10 * 8) + 7) / 8);
}

TEST(Spb, EncoderRefusesWhatTheFormatCannotHold) {
  DibSection palette;
  ASSERT_TRUE(palette.Create(4, 4, 8));
  DibSection wide;
  ASSERT_TRUE(wide.Create(65536, 1, 24));
  DibSection none;
  std::vector<uint8_t> stream;
  EXPECT_FALSE(pack::SpbEncode(palette, &stream));
  EXPECT_FALSE(pack::SpbEncode(wide, &stream));
  EXPECT_FALSE(pack::SpbEncode(none, &stream));
}

TEST(Spb, ATruncatedStreamGivesAPictureOfTheDeclaredSize) {
  std::mt19937 rng(5);
  DibSection picture = Picture(64, 64, [&](int x, int, int) { return x * 4 + static_cast<int>(rng() % 3); });
  std::vector<uint8_t> stream;
  ASSERT_TRUE(pack::SpbEncode(picture, &stream));
  for (size_t keep : {size_t{4}, stream.size() / 3}) {
    DibSection d;
    ASSERT_TRUE(SpbDecode(stream.data(), keep, d)) << keep;
    EXPECT_EQ(d.width, 64) << keep;
    EXPECT_EQ(d.height, 64) << keep;
    if (keep > 4) {
      EXPECT_EQ(d.Row(0)[0], picture.Row(0)[0]) << keep;
    }
  }
}

}  // namespace
}  // namespace tavrel
