// The archives' LZSS variant: hand-made streams that pin the format down,
// and round trips through the author tool's encoder.
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

#include "resources/lzss.h"
#include "resources/resource_state.h"
#include "tools/pack/lzss_encoder.h"

namespace tavrel {
namespace {

// Bytes from a string of '0' and '1' (blanks ignored), most significant bit
// first, the last byte filled up with 0 bits.
std::vector<uint8_t> Bits(const std::string& pattern) {
  std::vector<uint8_t> out;
  int n = 0;
  for (char c : pattern) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= static_cast<uint8_t>(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

std::string Binary(unsigned value, int bits) {
  std::string s;
  for (int i = bits - 1; i >= 0; --i) s += (value >> i & 1) ? '1' : '0';
  return s + " ";
}
std::string Literal(char c) { return "1 " + Binary(static_cast<uint8_t>(c), 8); }
std::string Reference(unsigned position, unsigned lengthCode) {
  return "0 " + Binary(position, 8) + Binary(lengthCode, 4);
}
std::string Literals(const std::string& text) {
  std::string s;
  for (char c : text) s += Literal(c);
  return s;
}

std::string Decode(LzssWindow& window, const std::vector<uint8_t>& stream, size_t size) {
  std::vector<uint8_t> out;
  LzssDecode(window, stream.data(), size, out);
  return std::string(out.begin(), out.end());
}

TEST(Lzss, HandMadeStreams) {
  std::string longText;
  for (int i = 0; i < 300; ++i) longText += static_cast<char>('!' + i % 90);
  const char* const kLong = longText.c_str();
  struct Case {
    const char* what;
    std::vector<std::string> streams;  // decoded one after another through one window
    std::vector<std::string> expected;
    size_t cut = SIZE_MAX;             // bytes handed to the decoder, when fewer than the stream
  };
  const Case cases[] = {
      {"a literal", {Literal('A')}, {"A"}},
      {"position 0, length code 0 at the start: two blanks", {Reference(0, 0)}, {"  "}},
      {"a reference overlapping its own output repeats a byte",
       {Literal('a') + Reference(239, 15)}, {std::string(18, 'a')}},
      {"a reference overlapping its own output repeats a pair",
       {Literals("ab") + Reference(239, 3)}, {"abababa"}},
      {"the write position wraps from 255 to 0, overwriting blanks",
       {Literals("ABCDEFGHIJKLMNOPQRS") + Reference(0, 0)}, {"ABCDEFGHIJKLMNOPQRSRS"}},
      // Positions 239 … 255 carry over to the next decode; 0 … 238 are
      // blanks again, although the first decode wrote R, S, T there.
      {"the next decode keeps 239 … 255 and blanks 0 … 238",
       {Literals("ABCDEFGHIJKLMNOPQRST"), Reference(254, 2) + Reference(243, 0)},
       {"ABCDEFGHIJKLMNOPQRST", "PQ  EF"}},
      // The same after a decode longer than the window: 239 … 255 hold
      // bytes 256 … 272 of the first output.
      {"the next decode keeps 239 … 255 after a long output",
       {Literals(kLong), Reference(239, 15)},
       {kLong, std::string(kLong).substr(256, 17)}},
      {"a partly read literal emits nothing", {"1 0100"}, {""}},
      {"a partly read reference emits nothing", {Literal('A') + "0 000000"}, {"A"}},
      {"the input ends at the given size, not at the buffer's end",
       {Literal('A') + Literal('B')}, {"A"}, 2},
      {"an empty input", {""}, {""}},
  };
  for (const Case& c : cases) {
    LzssWindow window;
    std::memset(window.bytes, 0xEE, sizeof window.bytes);
    for (size_t i = 0; i < c.streams.size(); ++i) {
      std::vector<uint8_t> stream = Bits(c.streams[i]);
      EXPECT_EQ(Decode(window, stream, std::min(c.cut, stream.size())), c.expected[i]) << c.what << ", stream " << i;
    }
  }
}

TEST(Lzss, DecodeAppendsToTheOutput) {
  LzssWindow window;
  std::vector<uint8_t> stream = Bits(Literal('A'));
  std::vector<uint8_t> out = {'x', 'y'};
  LzssDecode(window, stream.data(), stream.size(), out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "xyA");
}

std::vector<uint8_t> Random(std::mt19937& rng, size_t n, unsigned alphabet) {
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = static_cast<uint8_t>(rng() % alphabet);
  return v;
}

// Every stream decodes back exactly, whatever the carried-over window
// positions held: the cases run one after another through one window, as
// the engine's extractions do, and again through a window of other garbage.
TEST(Lzss, EncoderRoundTrips) {
  std::mt19937 rng(7);
  struct Case {
    std::string what;
    std::vector<uint8_t> data;
    double maxRatio;  // compressed size / size at most
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, 1});
  cases.push_back({"one byte", {0x41}, 2});
  cases.push_back({"blanks (the prefill)", std::vector<uint8_t>(5000, ' '), 0.1});
  cases.push_back({"zeros", std::vector<uint8_t>(5000, 0), 0.1});
  cases.push_back({"random bytes", Random(rng, 20000, 256), 9.0 / 8 + 0.01});
  cases.push_back({"four symbols", Random(rng, 100000, 4), 0.9});
  {
    // Shift-JIS text lines with a few variations, like a script.
    std::string text;
    const char* lines[] = {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8@\n", "bg \"cg\\bg01.bmp\",10,1000\n",
                           "mov %1,%1+1\n", "\x88\xea\x93\xf1\x8e\x4f\x8e\x6c\\\n"};
    while (text.size() < 60000) {
      text += lines[rng() % 4];
      if (rng() % 3 == 0) text += static_cast<char>('0' + rng() % 10);
    }
    cases.push_back({"script text", std::vector<uint8_t>(text.begin(), text.end()), 0.5});
  }
  {
    std::vector<uint8_t> runs;
    while (runs.size() < 50000) runs.insert(runs.end(), 1 + rng() % 300, static_cast<uint8_t>(rng()));
    cases.push_back({"runs", runs, 0.2});
  }
  for (size_t period : {17, 18, 255, 256, 257}) {
    // The window holds the last 256 bytes: a longer period cannot be
    // referenced.
    std::vector<uint8_t> base = Random(rng, period, 256), data;
    while (data.size() < 30000) data.insert(data.end(), base.begin(), base.end());
    cases.push_back({"period " + std::to_string(period), data, period <= 256 ? 0.9 : 9.0 / 8 + 0.01});
  }

  LzssWindow shared;
  std::memset(shared.bytes, 0xEE, sizeof shared.bytes);
  for (const Case& c : cases) {
    std::vector<uint8_t> stream = pack::LzssEncode(c.data.data(), c.data.size());
    std::vector<uint8_t> out;
    LzssDecode(shared, stream.data(), stream.size(), out);
    EXPECT_TRUE(out == c.data) << c.what << ": " << out.size() << " of " << c.data.size() << " bytes";
    LzssWindow other;
    for (uint8_t& b : other.bytes) b = static_cast<uint8_t>(rng());
    out.clear();
    LzssDecode(other, stream.data(), stream.size(), out);
    EXPECT_TRUE(out == c.data) << c.what << " through another window";
    EXPECT_LE(stream.size(), c.data.size() * c.maxRatio + 2) << c.what;
  }
}

// References of every length and overlap, chosen by the encoder on data
// whose repeats sit close together.
TEST(Lzss, EncoderUsesTheWholeWindow) {
  std::mt19937 rng(11);
  std::vector<uint8_t> data;
  for (int i = 0; i < 3000; ++i) {
    size_t distance = 1 + rng() % 255, length = 1 + rng() % 20;
    if (data.size() < distance || rng() % 4 == 0) {
      data.push_back(static_cast<uint8_t>(rng()));
      continue;
    }
    for (size_t k = 0; k < length; ++k) data.push_back(data[data.size() - distance]);
  }
  std::vector<uint8_t> stream = pack::LzssEncode(data.data(), data.size());
  LzssWindow window;
  std::vector<uint8_t> out;
  LzssDecode(window, stream.data(), stream.size(), out);
  EXPECT_TRUE(out == data);
  EXPECT_LT(stream.size(), data.size() / 2);
}

}  // namespace
}  // namespace tavrel
