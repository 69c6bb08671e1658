// Text sprites (`:s` tags): their fields and picture size, where their font
// comes from, the layout of colour and mask cells, the character rules, the
// three styles and both shadows (golden pictures), and sizes that cannot be
// drawn.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/image_loader.h"
#include "platform/fonts/font_library.h"
#include "platform/platform.h"
#include "tests/game_runner.h"
#include "tests/golden/golden.h"
#include "text/text_defaults.h"
#include "text/text_state.h"

namespace tavrel::test {
namespace {

class TextSpriteTest : public ::testing::Test {
 protected:
  TextSpriteTest() : e(EngineOptions{}, MakeHeadlessPlatform(true)) { e.text.fontFace = DefaultFontFaceName(); }

  // The picture of a tag written in UTF-8.
  DibImage Load(const std::string& tagUtf8) {
    DibImage image;
    LoadImageTag(e, image, Sjis(tagUtf8));
    return image;
  }
  static bool FontsInstalled() { return !ChooseFace(DefaultFontFaceName()).file.empty(); }

  // The colour of pixel (x, y) of cell k's colour part or mask part.
  static uint32_t ColorAt(const DibImage& im, int k, int x, int y) {
    return im.dib.PixelRgb(2 * k * (im.dib.width / im.cells / 2) + x, y);
  }
  static uint32_t MaskAt(const DibImage& im, int k, int x, int y) {
    return im.dib.PixelRgb((2 * k + 1) * (im.dib.width / im.cells / 2) + x, y);
  }

  void SpriteFont(const std::string& faceUtf8, int32_t w, int32_t h, int32_t pitch, bool bold, bool shadow) {
    TextState& t = e.text;
    t.spriteFontFace = Sjis(faceUtf8);
    t.spriteFontWidth = w;
    t.spriteFontHeight = h;
    t.spriteFontPitchX = pitch;
    t.spriteFontBold = bold;
    t.spriteFontShadow = shadow;
  }
  void ShadeDistance(int32_t dx, int32_t dy) {
    e.text.shadeDistanceSet = true;
    e.text.shadeDx = dx;
    e.text.shadeDy = dy;
  }

  Engine e;
};

TEST_F(TextSpriteTest, FieldsAndPictureSizeFollowTheTextAndTheFont) {
  struct Case {
    const char* what;
    const char* tag;
    bool shadow;
    int32_t shadeDx, shadeDy;  // a shade distance, when not both 0
    int32_t width, height;     // of the whole picture
    int32_t cells;
  };
  const Case cases[] = {
      // 4 bytes × pitch 20 / 2, plus 1 for the shadow
      {"plain size", ":s/20,20,0;#ffffffあい", true, 0, 0, 2 * 41, 20, 1},
      {"no shadow", ":s/20,20,0;#ffffffあい", false, 0, 0, 2 * 40, 20, 1},
      {"shade distance", ":s/20,20,0;#ffffffあい", true, 3, 2, 2 * 43, 22, 1},
      // pitch 16 below the width 20: 32 + 4 + 1
      {"narrow pitch, two colours", ":s/20,20,-4;#ff0000#00ff00あい", true, 0, 0, 2 * 2 * 37, 20, 2},
      {"outlined", ":s/20,20,0,2;#ffffffあい", true, 0, 0, 2 * 43, 22, 1},
      // an odd length counts every byte: 5 × 20 / 2
      {"odd length", ":s/20,24,0;#ffffffあいA", false, 0, 0, 2 * 50, 24, 1},
      // blanks count towards the size although they are not drawn
      {"blanks", ":s/20,20,0;#ffffffあ い", false, 0, 0, 2 * 50, 20, 1},
      // a negative spacing: (3 × 8) / 2 = 12, + 12
      {"truncating division", ":s/20,20,-12;#ffffffabc", false, 0, 0, 2 * 24, 20, 1},
      // without a size part: the text window's 26 × 26, pitch 26
      {"window font", ":s#ffffffあい", true, 0, 0, 2 * 53, 26, 1},
      {"eleven of twelve colours",
       ":s/10,10,0;#000001#000002#000003#000004#000005#000006#000007#000008#000009#00000a#00000b#00000cあ", false, 0,
       0, 2 * 10 * 11, 10, 11},
  };
  for (const Case& c : cases) {
    e.text.shadow = c.shadow;
    e.text.shadeDistanceSet = c.shadeDx != 0 || c.shadeDy != 0;
    e.text.shadeDx = c.shadeDx;
    e.text.shadeDy = c.shadeDy;
    DibImage im = Load(c.tag);
    ASSERT_TRUE(im.HasBitmap()) << c.what;
    EXPECT_EQ(im.dib.width, c.width) << c.what;
    EXPECT_EQ(im.dib.height, c.height) << c.what;
    EXPECT_EQ(im.dib.BitCount(), 24) << c.what;
    EXPECT_EQ(im.cells, c.cells) << c.what;
    EXPECT_TRUE(im.premultiplied) << c.what;
    EXPECT_EQ(im.transMode, kTransAlphaMask) << c.what;
    EXPECT_EQ(im.interval, kIntervalNever) << c.what;
    EXPECT_EQ(im.animMode, kAnimNone) << c.what;
    EXPECT_EQ(im.cell, 0) << c.what;
  }
}

TEST_F(TextSpriteTest, TheSpriteFontReplacesTheWindowFontAndTheTagReplacesBoth) {
  // spfont 16 × 18, pitch 20, no shadow: 4 × 20 / 2 = 40 by 18.
  SpriteFont("ＭＳ ゴシック", 16, 18, 20, false, false);
  DibImage fromSpriteFont = Load(":s#ffffffあい");
  EXPECT_EQ(fromSpriteFont.dib.width, 2 * 40);
  EXPECT_EQ(fromSpriteFont.dib.height, 18);
  // The tag's size wins, but the sprite font's shadow setting stays.
  DibImage fromTag = Load(":s/30,30,0;#ffffffあい");
  EXPECT_EQ(fromTag.dib.width, 2 * 60);
  EXPECT_EQ(fromTag.dib.height, 30);
  // Text from a string variable.
  e.vars.str[7] = Sjis("あいう");
  DibImage fromVariable = Load(":s/10,10,0;#ffffff$7");
  EXPECT_EQ(fromVariable.dib.width, 2 * 30);

  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  // The face, bold and shadow come from the sprite font exactly as they
  // would from the window's font.
  SpriteFont("ＭＳ 明朝", 20, 20, 20, true, true);
  e.text.fontFace = DefaultFontFaceName();
  e.text.bold = e.text.shadow = false;
  const std::string tag = ":s#ffffff#ff0000漢字";
  DibImage bySpriteFont = Load(tag);
  e.text.spriteFontWidth = -1;
  e.text.fontFace = Sjis("ＭＳ 明朝");
  e.text.fontWidth = e.text.fontHeight = e.text.pitchX = 20;
  e.text.bold = e.text.shadow = true;
  DibImage byWindowFont = Load(tag);
  EXPECT_EQ(bySpriteFont.dib.bits, byWindowFont.dib.bits);
  e.text.fontFace = DefaultFontFaceName();
  DibImage gothic = Load(tag);
  EXPECT_NE(gothic.dib.bits, byWindowFont.dib.bits);
}

TEST_F(TextSpriteTest, EachCellHoldsTheTextInItsColourThenItsMaskInBlackOnWhite) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  // Without a shadow, white text at coverage c is c in the colour part and
  // 255 − c in the mask; a red and a green cell carry the same coverage.
  // Outlined text adds black in both parts, each such pixel next to the
  // colour above, left, right or below.
  e.text.shadow = false;
  for (int32_t style : {0, 1, 2}) {
    DibImage im = Load(":s/24,24,0," + std::to_string(style) + ";#ffffff#ff0000#00ff00漢あg");
    ASSERT_EQ(im.cells, 3);
    const int32_t w = im.dib.width / 6, h = im.dib.height;
    auto ink = [&](int32_t x, int32_t y) { return x >= 0 && x < w && y >= 0 && y < h && ColorAt(im, 0, x, y) != 0; };
    int inked = 0, outline = 0;
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t white = ColorAt(im, 0, x, y);
        const uint32_t c = white & 0xFF;
        ASSERT_EQ(white, c * 0x010101) << style << ": " << x << "," << y;
        ASSERT_EQ(ColorAt(im, 1, x, y), c << 16) << style << ": " << x << "," << y;
        ASSERT_EQ(ColorAt(im, 2, x, y), c << 8) << style << ": " << x << "," << y;
        uint32_t mask = (255 - c) * 0x010101;
        if (style == 2 && c == 0 && (ink(x - 1, y) || ink(x + 1, y) || ink(x, y - 1) || ink(x, y + 1))) {
          mask = 0;
          ++outline;
        }
        for (int k = 0; k < 3; ++k) ASSERT_EQ(MaskAt(im, k, x, y), mask) << style << ": " << x << "," << y;
        inked += c != 0;
      }
    }
    EXPECT_GT(inked, 100) << style;
    if (style == 2) {
      EXPECT_GT(outline, inked / 2);
    }
  }
}

TEST_F(TextSpriteTest, BlanksAreSkippedWithoutAdvancingAndAPairWithTheEndIsNotDrawn) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  e.text.shadow = false;
  DibImage plain = Load(":s/20,20,0;#ffffffあい");
  const int32_t plainW = plain.dib.width / 2;
  for (const char* text : {"あ い", "\tあい", "あ\t \tい", "あいA"}) {
    DibImage im = Load(std::string(":s/20,20,0;#ffffff") + text);
    for (int32_t y = 0; y < 20; ++y) {
      for (int32_t x = 0; x < im.dib.width / 2; ++x) {
        const uint32_t expected = x < plainW ? ColorAt(plain, 0, x, y) : 0;
        ASSERT_EQ(ColorAt(im, 0, x, y), expected) << text << ": " << x << "," << y;
      }
    }
  }
}

TEST_F(TextSpriteTest, ACharacterBeyondTheCellIsSkipped) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  // A shade distance of −30 leaves a cell 10 wide: the second character at
  // x = 20 lies beyond it, so its shadow does not reach back into the cell.
  ShadeDistance(-30, 0);
  DibImage two = Load(":s/20,20,0;#ffffffああ");
  DibImage one = Load(":s/20,20,0;#ffffffあ  ");
  ASSERT_EQ(two.dib.width, 2 * 10);
  EXPECT_EQ(two.dib.bits, one.dib.bits);
}

TEST_F(TextSpriteTest, SizesThatCannotBeDrawnLeaveABoundedOrEmptyPicture) {
  struct Case {
    const char* what;
    std::string tag;  // Shift-JIS
    bool picture;
  };
  const Case cases[] = {
      {"zero height", Sjis(":s/20,0,0;#ffffffあい"), false},
      {"negative height", Sjis(":s/20,-20,0;#ffffffあい"), false},
      {"negative pitch", Sjis(":s/20,20,-60;#ffffffあいうえお"), false},
      {"width overflows", Sjis(":s/20,20,2147483000;#ffffffあいうえ"), false},
      {"beyond the picture limit", Sjis(":s/100000,100000,0;#ffffffあい"), false},
      {"glyphs beyond the work limit", Sjis(":s/3000,3000,0;#ffffffあ"), true},
      {"plain glyphs beyond the font limit", Sjis(":s/20,9000,0,1;#ffffffあ"), true},
      {"a huge glyph in a small cell", Sjis(":s/1000000000,8,-1999999990,1;#ffffffあい"), true},
      {"empty text", Sjis(":s/20,20,0;#ffffff"), true},
      {"lead byte at the end", Sjis(":s/20,20,0;#ffffffあ") + "\x82", true},
  };
  for (const Case& c : cases) {
    DibImage im;
    LoadImageTag(e, im, c.tag);
    EXPECT_EQ(im.HasBitmap(), c.picture) << c.what;
    EXPECT_LE(im.dib.bits.size(), kMaxPictureBytes) << c.what;
    EXPECT_EQ(im.transMode, kTransAlphaMask) << c.what;
  }
}

TEST_F(TextSpriteTest, StylesAndShadowsMatchTheirGoldens) {
  if (!FontsInstalled()) GTEST_SKIP() << "no Japanese font is installed";
  struct Case {
    const char* golden;
    const char* tag;
    bool bold, shadow;
    int32_t shadeDx, shadeDy;
  };
  const Case cases[] = {
      {"sprite_s0_bold_shadow_two_colours.bmp", ":s/24,24,2;#ffffff#ff8000あ漢Ag", true, true, 0, 0},
      {"sprite_s0_shade_distance.bmp", ":s/24,24,0;#40c0ff影付き", false, true, 3, 2},
      {"sprite_s0_regular.bmp", ":s/24,24,0;#ffffffかな。", false, false, 0, 0},
      {"sprite_s1_plain.bmp", ":s/24,24,0,1;#ffffff#00ff00テキスト", true, true, 0, 0},
      {"sprite_s2_outlined.bmp", ":s/24,24,0,2;#ffff00縁取り", false, false, 0, 0},
  };
  for (const Case& c : cases) {
    e.text.bold = c.bold;
    e.text.shadow = c.shadow;
    e.text.shadeDistanceSet = c.shadeDx != 0 || c.shadeDy != 0;
    e.text.shadeDx = c.shadeDx;
    e.text.shadeDy = c.shadeDy;
    DibImage im = Load(c.tag);
    ASSERT_TRUE(im.HasBitmap()) << c.golden;
    ExpectGolden(c.golden, im.dib.EncodeBmp());
  }
}

}  // namespace
}  // namespace tavrel::test
