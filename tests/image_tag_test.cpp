// The image tag grammar: layers, filter blocks, the header letters, the cell
// part with its timing and modes, the file name, and text sprites.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/image_tag.h"
#include "platform/platform.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

std::unique_ptr<Engine> MakeEngine() {
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  return std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
}

ParsedTag Parse(Engine& e, const std::string& utf8Tag, int32_t defaultTransMode = kTransTopLeft) {
  return ParseImageTag(e, Sjis(utf8Tag), defaultTransMode, nullptr);
}

// The tag (UTF-8, or raw bytes) must end in the fatal error with this
// caption and message.
void ExpectTagFatal(Engine& e, const std::string& utf8Tag, const std::string& caption, const std::string& message,
                    bool raw = false) {
  try {
    ParseImageTag(e, raw ? utf8Tag : Sjis(utf8Tag), kTransTopLeft, nullptr);
    ADD_FAILURE() << "no error for " << utf8Tag;
  } catch (const FatalError& error) {
    EXPECT_EQ(error.caption, Sjis(caption)) << utf8Tag;
    EXPECT_EQ(error.text.substr(0, error.text.find('\n')), Sjis(message)) << utf8Tag;
  }
}

const char kTagError[] = "タグの指定がおかしいです。";
const char kColorError[] = "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。";

TEST(ImageTag, HeaderLettersAndTheCellPart) {
  struct Case {
    std::string tag;
    int32_t defaultMode;
    int32_t transMode, cells, interval, animMode;
    std::vector<int32_t> delays;
    std::string fileName;
  };
  const std::string longName(5000, 'n');
  const Case cases[] = {
      // No header: the default transparency, one still cell, the whole tag
      // is the file name.
      {"a.bmp", kTransTopLeft, kTransTopLeft, 1, 0, 0, {}, "a.bmp"},
      {"a.bmp", kTransCopy, kTransCopy, 1, 0, 0, {}, "a.bmp"},
      {"cg\\背景.bmp", kTransAlphaMask, kTransAlphaMask, 1, 0, 0, {}, "cg\\背景.bmp"},
      {":l;a.bmp", kTransCopy, kTransTopLeft, 1, 0, 0, {}, "a.bmp"},
      {":r;a.bmp", kTransCopy, kTransTopRight, 1, 0, 0, {}, "a.bmp"},
      {":c;a.bmp", kTransTopLeft, kTransCopy, 1, 0, 0, {}, "a.bmp"},
      {":a;a.bmp", kTransTopLeft, kTransAlphaMask, 1, 0, 0, {}, "a.bmp"},
      {": \t\tc;a.bmp", kTransTopLeft, kTransCopy, 1, 0, 0, {}, "a.bmp"},
      // Another letter keeps the default and is stepped over.
      {":x;a.bmp", kTransCopy, kTransCopy, 1, 0, 0, {}, "a.bmp"},
      {":L;a.bmp", kTransAlphaMask, kTransAlphaMask, 1, 0, 0, {}, "a.bmp"},
      // Cells, fixed timing, mode.
      {":l/3,160,2;cursor0.bmp", kTransCopy, kTransTopLeft, 3, 160, kAnimBackAndForth, {}, "cursor0.bmp"},
      {":l/3,160,3;cursor0.bmp", kTransCopy, kTransTopLeft, 3, kIntervalNever, kAnimNone, {}, "cursor0.bmp"},
      {":c/4,50,1;f.bmp", kTransTopLeft, kTransCopy, 4, 50, kAnimOnce, {}, "f.bmp"},
      // Whatever follows the cell count and the timing up to the comma is
      // skipped; other bytes before ';' are ignored.
      {":c/4cells,50ms,0;f.bmp", kTransTopLeft, kTransCopy, 4, 50, kAnimLoop, {}, "f.bmp"},
      {":c this/2,10,0 that;f.bmp", kTransTopLeft, kTransCopy, 2, 10, kAnimLoop, {}, "f.bmp"},
      // A count of 0 is held at 1: every cell width divides by it.
      {":c/0,10,0;f.bmp", kTransTopLeft, kTransCopy, 1, 10, kAnimLoop, {}, "f.bmp"},
      // Per-cell delays: one separator byte of any kind, '>' after the last.
      {":a/2,<100,200>,0;b.bmp", kTransTopLeft, kTransAlphaMask, 2, kIntervalPerCell, kAnimLoop, {100, 200}, "b.bmp"},
      {":a/3,<5 6x7>junk,1;b.bmp", kTransTopLeft, kTransAlphaMask, 3, kIntervalPerCell, kAnimOnce, {5, 6, 7}, "b.bmp"},
      {":a/2,<9,8>,3;b.bmp", kTransTopLeft, kTransAlphaMask, 2, kIntervalNever, kAnimNone, {9, 8}, "b.bmp"},
      // The file name is everything after the first ';'.
      {":c;a;b.bmp", kTransTopLeft, kTransCopy, 1, 0, 0, {}, "a;b.bmp"},
      {":c", kTransTopLeft, kTransCopy, 1, 0, 0, {}, ""},
      {":", kTransCopy, kTransCopy, 1, 0, 0, {}, ""},
      {"", kTransTopLeft, kTransTopLeft, 1, 0, 0, {}, ""},
      {":c;" + longName, kTransTopLeft, kTransCopy, 1, 0, 0, {}, longName},
      {":l" + std::string(3000, ' ') + "/2,7,0;x.bmp", kTransTopLeft, kTransTopLeft, 2, 7, kAnimLoop, {}, "x.bmp"},
  };
  auto e = MakeEngine();
  for (const Case& c : cases) {
    const std::string what = c.tag.substr(0, 40);
    ParsedTag t = Parse(*e, c.tag, c.defaultMode);
    EXPECT_FALSE(t.layer) << what;
    EXPECT_FALSE(t.textSprite) << what;
    EXPECT_FALSE(t.maskComposition) << what;
    EXPECT_EQ(t.transMode, c.transMode) << what;
    EXPECT_EQ(t.cells, c.cells) << what;
    EXPECT_EQ(t.interval, c.interval) << what;
    EXPECT_EQ(t.animMode, c.animMode) << what;
    EXPECT_EQ(t.cellDelays, c.delays) << what;
    EXPECT_EQ(t.fileName, Sjis(c.fileName)) << what;
  }
}

TEST(ImageTag, TransparentColourIndexAndMaskFile) {
  auto e = MakeEngine();
  ParsedTag t = Parse(*e, ":#FF80a0/2,5,0;k.bmp");
  EXPECT_EQ(t.transMode, kTransKeyColor);
  EXPECT_TRUE(t.keyColorGiven);
  EXPECT_EQ(t.keyRed, 0xFF);
  EXPECT_EQ(t.keyGreen, 0x80);
  EXPECT_EQ(t.keyBlue, 0xA0);
  EXPECT_EQ(t.cells, 2);
  EXPECT_EQ(t.fileName, "k.bmp");

  t = Parse(*e, ":!17;p.bmp");
  EXPECT_EQ(t.transMode, kTransKeyColor);
  EXPECT_TRUE(t.keyIndexGiven);
  EXPECT_FALSE(t.keyColorGiven);
  EXPECT_EQ(t.keyIndex, 17);
  EXPECT_EQ(t.fileName, "p.bmp");

  // The mask file name runs up to '/', ';' or the end.
  struct Mask {
    std::string tag, maskFile, fileName;
    int32_t cells;
  } masks[] = {
      {":mmask.bmp;pic.bmp", "mask.bmp", "pic.bmp", 1},
      {":mcg\\m.bmp/3,0,0;pic.bmp", "cg\\m.bmp", "pic.bmp", 3},
      {":mm.bmp", "m.bmp", "", 1},
      {":m;pic.bmp", "", "pic.bmp", 1},
  };
  for (const Mask& m : masks) {
    t = Parse(*e, m.tag, kTransTopLeft);
    EXPECT_TRUE(t.maskComposition) << m.tag;
    EXPECT_EQ(t.transMode, kTransCopy) << m.tag;
    EXPECT_EQ(t.maskFile, m.maskFile) << m.tag;
    EXPECT_EQ(t.fileName, m.fileName) << m.tag;
    EXPECT_EQ(t.cells, m.cells) << m.tag;
  }

  for (const char* bad : {":#12345g;k.bmp", ":#12", ":#"}) ExpectTagFatal(*e, bad, "構文エラー", kColorError);
}

TEST(ImageTag, LayersAndFilterBlocks) {
  auto e = MakeEngine();
  // '*' first: a layer, nothing else is read.
  ParsedTag t = Parse(*e, "*:s<junk");
  EXPECT_TRUE(t.layer);
  EXPECT_TRUE(t.fileName.empty());
  EXPECT_FALSE(Parse(*e, "<b1>*x").layer);

  struct Case {
    std::string tag;
    bool brightnessGiven;
    int32_t brightness;
    bool colorGiven;
    int32_t red, green, blue;
    std::string fileName;
    int32_t transMode;
  } cases[] = {
      {"<b128>a.bmp", true, 128, false, 255, 255, 255, "a.bmp", kTransTopLeft},
      {"<B0,rgb10,20,30>:c;a.bmp", true, 0, true, 10, 20, 30, "a.bmp", kTransCopy},
      {"< RGB 1 , 2 , 3  b 5 >a.bmp", true, 5, true, 1, 2, 3, "a.bmp", kTransTopLeft},
      {"<rGb300,0,7>:a;a.bmp", false, 255, true, 300, 0, 7, "a.bmp", kTransAlphaMask},
      {"<>a.bmp", false, 255, false, 255, 255, 255, "a.bmp", kTransTopLeft},
      // The last of repeated values wins.
      {"<b1,b2>a.bmp", true, 2, false, 255, 255, 255, "a.bmp", kTransTopLeft},
  };
  for (const Case& c : cases) {
    t = Parse(*e, c.tag);
    EXPECT_EQ(t.brightnessGiven, c.brightnessGiven) << c.tag;
    if (c.brightnessGiven) {
      EXPECT_EQ(t.brightness, c.brightness) << c.tag;
    }
    EXPECT_EQ(t.colorFilterGiven, c.colorGiven) << c.tag;
    if (c.colorGiven) {
      EXPECT_EQ(t.filterRed, c.red) << c.tag;
      EXPECT_EQ(t.filterGreen, c.green) << c.tag;
      EXPECT_EQ(t.filterBlue, c.blue) << c.tag;
    }
    EXPECT_EQ(t.fileName, c.fileName) << c.tag;
    EXPECT_EQ(t.transMode, c.transMode) << c.tag;
  }
}

TEST(ImageTag, MalformedTagsAreTagErrors) {
  auto e = MakeEngine();
  const char* bad[] = {
      // Filter blocks: another character, an 'r' without "gb", a missing
      // comma between the three numbers, no '>'.
      "<x>a.bmp", "<b1;c>a.bmp", "<rg1,2,3>a.bmp", "<r", "<rgb1,2 3>a.bmp", "<rgb1,2>a.bmp", "<b100",
      "<b100;a.bmp",
      // Cell parts: the end of the tag before a comma.
      ":l/3;a.bmp", ":l/3,160;a.bmp", ":l/3", ":l/3,",
      // Delay lists: the last delay not followed by '>', the tag ending
      // inside, no comma after the list.
      ":a/2,<100,200,0;b.bmp", ":a/2,<100>,0;b.bmp", ":a/3,<1,2", ":a/2,<1,2>", ":a/2,<",
  };
  for (const char* tag : bad) ExpectTagFatal(*e, tag, "タグエラー", kTagError);
}

TEST(ImageTag, TextSprites) {
  auto e = MakeEngine();
  e->vars.str[5] = Sjis("変数の文");

  ParsedTag t = Parse(*e, ":s#ff0000#00FF00あいう", kTransCopy);
  EXPECT_TRUE(t.textSprite);
  EXPECT_EQ(t.transMode, kTransAlphaMask);
  EXPECT_FALSE(t.text.sizeGiven);
  EXPECT_EQ(t.text.colors, (std::vector<uint32_t>{0xFF0000, 0x00FF00}));
  EXPECT_EQ(t.text.text, Sjis("あいう"));

  struct Size {
    std::string tag;
    int32_t width, height, pitch, style;
    std::string text;
  } sizes[] = {
      {":s/24,26,2;#FFFFFFtext", 24, 26, 26, 0, "text"},
      {":s/-8px,+10px,-2,1 bold;#000000t", -8, 10, -10, 1, "t"},
      {":s/20,20,0,2;#123456", 20, 20, 20, 2, ""},
      {":s/16,16,4 extra;#123456ab", 16, 16, 20, 0, "ab"},
      // The pitch is the 32-bit sum, wrapped.
      {":s/24,1,99999999999;#123456", 24, 1, -2147483625, 0, ""},
      // A text after '$' is the string variable it names.
      {":s/16,16,0;#123456$5", 16, 16, 16, 0, "変数の文"},
  };
  for (const Size& s : sizes) {
    t = Parse(*e, s.tag);
    EXPECT_TRUE(t.text.sizeGiven) << s.tag;
    EXPECT_EQ(t.text.width, s.width) << s.tag;
    EXPECT_EQ(t.text.height, s.height) << s.tag;
    EXPECT_EQ(t.text.pitch, s.pitch) << s.tag;
    EXPECT_EQ(t.text.style, s.style) << s.tag;
    EXPECT_EQ(t.text.text, Sjis(s.text)) << s.tag;
  }

  // Twelve colours: the first eleven are kept.
  std::string twelve = ":s";
  for (int i = 1; i <= 12; ++i) twelve += "#0000" + std::string(i < 10 ? "0" : "") + std::to_string(i);
  t = Parse(*e, twelve + "x");
  ASSERT_EQ(t.text.colors.size(), 11u);
  EXPECT_EQ(t.text.colors.front(), 1u);
  EXPECT_EQ(t.text.colors.back(), 0x11u);
  EXPECT_EQ(t.text.text, "x");

  for (const char* tag : {":s/20,20", ":s/20", ":s/20,20,0", ":s/20,20,0,1"}) {
    ExpectTagFatal(*e, tag, "タグエラー", kTagError);
  }
  for (const char* tag : {":stext", ":s", ":s/20,20,0;text"}) {
    ExpectTagFatal(*e, tag, "エラー", "画像タグ:sの次は色指定#rrggbbです。");
  }
  ExpectTagFatal(*e, ":s#ff00", "構文エラー", kColorError);
}

TEST(ImageTag, TheHeaderStampsTheAnimationClock) {
  auto e = MakeEngine();
  e->clock().SleepMs(1234);
  const uint32_t now = e->clock().NowMs();
  uint32_t tick = 7;
  ParseImageTag(*e, "a.bmp", kTransTopLeft, &tick);
  EXPECT_EQ(tick, 7u);
  ParseImageTag(*e, ":c;a.bmp", kTransTopLeft, &tick);
  EXPECT_EQ(tick, now);
}

TEST(ImageTag, ATagEndsAtItsFirstZeroByte) {
  auto e = MakeEngine();
  ParsedTag t = ParseImageTag(*e, std::string(":c;a.bmp\0:l;b.bmp", 18), kTransTopLeft, nullptr);
  EXPECT_EQ(t.fileName, "a.bmp");
  // A zero inside the colour is a bad colour, not a read past the tag.
  ExpectTagFatal(*e, std::string(":#12\0" "3456;a.bmp", 15), "構文エラー", kColorError, true);
}

}  // namespace
}  // namespace tavrel::test
