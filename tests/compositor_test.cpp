// Composing the scene: the stacking order of background, sprites and
// standing pictures with humanz, humanorder, hidden and layer sprites and
// the low-sprite rule; the recomposed area; skipping the background under
// an opaque screen-covering picture; background placement; and where the
// colour filters and bars fall with and without window-back.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/compositor.h"
#include "graphics/graphics_state.h"
#include "graphics/product_table.h"
#include "graphics/scene.h"
#include "platform/platform.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

// Builds headless engines holding small generated pictures, runs RefreshScene on them and compares
// single pixels of the composed scene surface with expected colours. The fixture fills the
// background with one colour and the old scene with another, so a pixel tells whether it was
// recomposed or left alone. Tests change pictures and engine state first and refresh afterwards,
// since the expected pixels come from the state at the time of the call. The last test goes
// through a scripted game instead and reads the screen surface.
constexpr int32_t kW = 40, kH = 30;

// The members stand in the byte order of a 24-bit pixel, blue first, because Fill and the tests
// copy the struct into rows with a three-byte memcpy. Reordering or widening them would corrupt
// every picture made here.
struct Rgb {
  uint8_t b = 0, g = 0, r = 0;
  bool operator==(const Rgb&) const = default;
};
// Converts each channel to int, since a uint8_t would be streamed as a character. The order
// printed is blue, green, red.
std::ostream& operator<<(std::ostream& o, const Rgb& c) {
  return o << "(" << int(c.b) << "," << int(c.g) << "," << int(c.r) << ")";
}
Rgb Inverted(Rgb c) { return Rgb{uint8_t(255 - c.b), uint8_t(255 - c.g), uint8_t(255 - c.r)}; }

// Assumes three bytes per pixel and checks no bounds, so it fits 24-bit surfaces and coordinates
// inside them, not the palette background used further down.
Rgb Get(const DibImage& image, int32_t x, int32_t y) {
  const uint8_t* p = image.dib.Row(y) + static_cast<size_t>(x) * 3;
  return Rgb{p[0], p[1], p[2]};
}
void Fill(DibImage& image, Rgb c) {
  for (int32_t y = 0; y < image.dib.height; ++y) {
    for (int32_t x = 0; x < image.dib.width; ++x) std::memcpy(image.dib.Row(y) + size_t(x) * 3, &c, 3);
  }
}
// Uses EXPECT_TRUE because the ASSERT macros return without a value and cannot stand in a function
// returning an image. Copy mode has no key colour or mask, so the whole rectangle counts as
// picture.
DibImage Solid(int32_t w, int32_t h, Rgb c) {
  DibImage image;
  EXPECT_TRUE(image.CreateSurface(w, h));
  image.transMode = kTransCopy;
  Fill(image, c);
  return image;
}

// Neither colour is black, so both also differ from the black that surrounds a placed background.
const Rgb kBackground{1, 2, 3}, kMarker{200, 201, 202};

// Owns one engine per test case. The engine member must stay declared before the reference,
// because members are initialised in declaration order and e binds to *engine.
struct Scene {
  std::unique_ptr<Engine> engine;
  Engine& e;

  static std::unique_ptr<Engine> Make() {
    EngineOptions options;
    options.headless = true;
    options.virtualTime = true;
    options.errorStream = nullptr;
    auto engine = std::make_unique<Engine>(std::move(options), MakeHeadlessPlatform(true));
    engine->app.screenWidth = kW;
    engine->app.screenHeight = kH;
    GraphicsState& g = *engine->graphics;
    for (DibImage* surface : {&g.screen, &g.shown, &g.scene, &g.background, &g.work}) surface->CreateSurface(kW, kH);
    ResetScene(engine->scene, kW, kH);
    Fill(g.background, kBackground);
    Fill(g.scene, kMarker);
    return engine;
  }
  Scene() : engine(Make()), e(*engine) {}

  // Sets both halves of a sprite: the picture in the graphics state and the tag, visibility and
  // position in the scene. The tag must not be empty or the sprite is not drawn, and one beginning
  // with '*' marks a layer sprite, which RefreshScene skips.
  void Sprite(int n, int32_t x, int32_t y, DibImage picture, const std::string& tag = "s") {
    e.graphics->sprites[size_t(n)] = std::move(picture);
    e.scene.sprites[size_t(n)] = SpriteState{tag, true, x, y};
  }
  void Stand(int k, int32_t x, int32_t y, DibImage picture) {
    e.graphics->stand[size_t(k)] = std::move(picture);
    e.scene.stand[size_t(k)] = StandState{"t", x, y};
  }
  Rgb At(int32_t x, int32_t y) const { return Get(e.graphics->scene, x, y); }
};

// Colours that tell the pictures apart.
Rgb SpriteColor(int n) { return Rgb{uint8_t(n & 0xFF), uint8_t(n >> 8), 100}; }
// Red is 10 + k here but 100 for sprites, so no standing picture can be mistaken for a sprite.
Rgb StandColor(int k) { return Rgb{50, 50, uint8_t(10 + k)}; }

// All pictures of a case lie on the same 10 × 10 square, so the pixel at (5, 5) shows which one
// was drawn last. The first two cases also pin the humanz that ResetScene leaves: 499 is above the
// standing pictures, 500 below.
TEST(RefreshScene, StacksPicturesByNumberHumanzAndHumanorder) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> setup;
    Rgb top;  // what (5, 5) shows
  };
  auto sprite = [](Scene& s, int n) { s.Sprite(n, 0, 0, Solid(10, 10, SpriteColor(n))); };
  auto stand = [](Scene& s, int k) { s.Stand(k, 0, 0, Solid(10, 10, StandColor(k))); };
  // In humanOrder the first letter ends on top: "rcl" shows the right picture and "lcr" the left.
  // A position whose letter is absent is not drawn at all, and upper case works like lower case.
  const Case cases[] = {
      {"sprite above humanz is below the stand", [&](Scene& s) { sprite(s, 500); stand(s, kStandLeft); },
       StandColor(kStandLeft)},
      {"sprite humanz is above the stand", [&](Scene& s) { sprite(s, 499); stand(s, kStandLeft); }, SpriteColor(499)},
      {"lower numbers on top", [&](Scene& s) { sprite(s, 999); sprite(s, 500); sprite(s, 998); }, SpriteColor(500)},
      {"lower numbers on top above", [&](Scene& s) { sprite(s, 3); sprite(s, 0); sprite(s, 499); }, SpriteColor(0)},
      {"humanz 0: sprite 1 below",
       [&](Scene& s) { s.e.scene.humanz = 0; sprite(s, 1); stand(s, kStandCentre); }, StandColor(kStandCentre)},
      {"humanz 0: sprite 0 above",
       [&](Scene& s) { s.e.scene.humanz = 0; sprite(s, 0); stand(s, kStandCentre); }, SpriteColor(0)},
      {"no order: right on top", [&](Scene& s) { stand(s, 2); stand(s, 0); stand(s, 1); }, StandColor(kStandRight)},
      {"order rcl: right on top",
       [&](Scene& s) { s.e.scene.humanOrder = "rcl"; stand(s, 0); stand(s, 1); stand(s, 2); }, StandColor(kStandRight)},
      {"order lcr: left on top",
       [&](Scene& s) { s.e.scene.humanOrder = "lcr"; stand(s, 0); stand(s, 1); stand(s, 2); }, StandColor(kStandLeft)},
      {"order Rl: right over left, centre not drawn",
       [&](Scene& s) { s.e.scene.humanOrder = "Rl"; stand(s, 1); stand(s, 0); stand(s, 2); }, StandColor(kStandRight)},
      {"order cx: only the centre",
       [&](Scene& s) { s.e.scene.humanOrder = "cx"; stand(s, 2); }, kBackground},
      {"hidden sprite", [&](Scene& s) { sprite(s, 7); s.e.scene.sprites[7].visible = false; }, kBackground},
      {"sprite without a tag", [&](Scene& s) { sprite(s, 7); s.e.scene.sprites[7].tag.clear(); }, kBackground},
      {"layer sprite skipped",
       [&](Scene& s) { s.Sprite(0, 0, 0, Solid(10, 10, SpriteColor(0)), "*1"); stand(s, 0); }, StandColor(0)},
      {"all hidden: no sprites, no stands",
       [&](Scene& s) { s.e.scene.allSpritesHidden = true; sprite(s, 0); sprite(s, 900); stand(s, 0); }, kBackground},
      {"all hidden with noteraseman: stands",
       [&](Scene& s) {
         // Sprite 0 would normally cover the standing picture, so seeing the stand's colour proves
         // both that the sprite was dropped and that the stand was kept.
         s.e.scene.allSpritesHidden = true;
         s.e.switches.notEraseMan = true;
         sprite(s, 0);
         stand(s, 0);
       },
       StandColor(0)},
      {"low-sprite rule leaves out 9",
       [&](Scene& s) {
         // The rule needs both flags; the cases with only one of them keep sprite 0. Sprite 9
         // would lie over 600 by its lower number, so the colour of 600 shows that 9 was left out.
         s.e.switches.saya = s.e.text.hiddenBySystemMenu = true;
         sprite(s, 9);
         sprite(s, 600);
       },
       SpriteColor(600)},
      {"low-sprite rule keeps 10",
       [&](Scene& s) { s.e.switches.saya = s.e.text.hiddenBySystemMenu = true; sprite(s, 10); }, SpriteColor(10)},
      {"saya alone keeps 0", [&](Scene& s) { s.e.switches.saya = true; sprite(s, 0); }, SpriteColor(0)},
      {"menu hiding alone keeps 0", [&](Scene& s) { s.e.text.hiddenBySystemMenu = true; sprite(s, 0); },
       SpriteColor(0)},
  };
  for (const Case& c : cases) {
    // A new engine for each case keeps flags and pictures of one from leaking into the next.
    Scene s;
    c.setup(s);
    RefreshScene(s.e);
    EXPECT_EQ(s.At(5, 5), c.top) << c.name;
    // This point lies outside the pictures, so it must have turned from the marker to the
    // background colour whatever the case sets up.
    EXPECT_EQ(s.At(20, 20), kBackground) << c.name;
  }
}

TEST(RefreshScene, RecomposesTheRectangleAndOnePixelBeyond) {
  struct Case {
    ScreenRect rect;
    // An empty area is written as 1, 1, 0, 0: with left greater than right, no pixel counts as
    // inside.
    int32_t left, top, right, bottom;  // expected recomposed area, inclusive
  };
  // Right and bottom grow by one and the result is clipped to the surface: {-5, -7, 2, 3} becomes
  // columns 0 to 3 and rows 0 to 4. In the last case adding one to INT32_MAX would overflow 32
  // bits, and nothing may be drawn.
  const Case cases[] = {
      {{10, 10, 19, 19}, 10, 10, 20, 20},
      {{35, 25, 80, 90}, 35, 25, 39, 29},
      {{-5, -7, 2, 3}, 0, 0, 3, 4},
      {{0, 0, kW, kH}, 0, 0, kW - 1, kH - 1},
      {{39, 29, 39, 29}, 39, 29, 39, 29},
      {{20, 20, 10, 10}, 1, 1, 0, 0},  // empty
      {{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX}, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Scene s;
    RefreshScene(s.e, c.rect);
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        // ASSERT ends the test at the first wrong pixel; otherwise a single wrong edge could
        // report hundreds.
        ASSERT_EQ(s.At(x, y), inside ? kBackground : kMarker)
            << "rect " << c.rect.left << "," << c.rect.top << "," << c.rect.right << "," << c.rect.bottom << " at "
            << x << "," << y;
      }
    }
  }
}

TEST(RefreshScene, AnOpaqueScreenCoveringPictureSkipsTheBackground) {
  // The covering sprite 0 is left out by the low-sprite rule (or the stand
  // by all sprites hidden), so a skipped background leaves the old scene.
  struct Case {
    const char* name;
    std::function<void(Scene&)> setup;
    bool skipped;
  };
  auto lowRule = [](Scene& s) { s.e.switches.saya = s.e.text.hiddenBySystemMenu = true; };
  auto cover = [](int32_t w, int32_t h, int32_t mode, int32_t alpha) {
    DibImage p = Solid(w, h, SpriteColor(0));
    p.transMode = mode;
    p.alpha = alpha;
    return p;
  };
  // The larger picture is 43 × 32 at (-3, -2), so it reaches exactly to column 39 and row 29 and
  // still covers the screen. The one moved to x = 1 leaves column 0 open, which is enough to need
  // the background.
  const Case cases[] = {
      {"alpha 255", [&](Scene& s) { lowRule(s); s.Sprite(0, 0, 0, cover(kW, kH, kTransCopy, 255)); }, true},
      {"larger, from the top-left outside",
       [&](Scene& s) { lowRule(s); s.Sprite(0, -3, -2, cover(kW + 3, kH + 2, kTransCopy, 255)); }, true},
      {"alpha 254", [&](Scene& s) { lowRule(s); s.Sprite(0, 0, 0, cover(kW, kH, kTransCopy, 254)); }, false},
      {"one column short",
       [&](Scene& s) { lowRule(s); s.Sprite(0, 1, 0, cover(kW, kH, kTransCopy, 255)); }, false},
      {"keyed", [&](Scene& s) { lowRule(s); s.Sprite(0, 0, 0, cover(kW, kH, kTransTopLeft, 255)); }, false},
      {"hidden sprite",
       [&](Scene& s) {
         s.Sprite(0, 0, 0, cover(kW, kH, kTransCopy, 255));
         s.e.scene.sprites[0].visible = false;
       },
       false},
      {"stand", [&](Scene& s) {
         // The standing picture is not drawn while everything is hidden, yet it still suppresses
         // the background. Its alpha of -1 counts as opaque, like 255 on the sprites.
         s.e.scene.allSpritesHidden = true;
         s.Stand(1, 0, 0, cover(kW, kH, kTransCopy, -1));
       },
       true},
  };
  for (const Case& c : cases) {
    Scene s;
    c.setup(s);
    RefreshScene(s.e);
    EXPECT_EQ(s.At(kW - 1, kH - 1), c.skipped ? kMarker : kBackground) << c.name;
  }
}

TEST(RefreshScene, PlacedBackgroundStandsOnBlack) {
  Scene s;
  // A 12 × 9 background of which 10 × 8 is placed at (5, 3).
  DibImage& bg = s.e.graphics->background;
  ASSERT_TRUE(bg.CreateSurface(12, 9));
  for (int32_t y = 0; y < 9; ++y) {
    for (int32_t x = 0; x < 12; ++x) {
      // Each pixel carries its own column in blue and row in green, so a shifted copy would show
      // up as a wrong value and not just a wrong edge.
      const Rgb c{uint8_t(x), uint8_t(y), 77};
      std::memcpy(bg.dib.Row(y) + size_t(x) * 3, &c, 3);
    }
  }
  s.e.scene.bgX = 5;
  s.e.scene.bgY = 3;
  s.e.scene.bgW = 10;
  s.e.scene.bgH = 8;
  // With the extra pixel this recomposes columns 7 to 31 and rows 4 to 21; the rest must keep the
  // marker.
  RefreshScene(s.e, ScreenRect{7, 4, 30, 20});
  for (int32_t y = 0; y < kH; ++y) {
    for (int32_t x = 0; x < kW; ++x) {
      Rgb want = kMarker;
      if (x >= 7 && x <= 31 && y >= 4 && y <= 21) {
        // The recomposed area starts right of and below the placement, so bx is at least 2 and by
        // at least 1 and only the upper limits need a test. Screen pixel (14, 10) maps to (9, 7)
        // and shows the picture; (15, 10) maps to column 10 and is black, although the surface has
        // 12 columns.
        const int32_t bx = x - 5, by = y - 3;
        want = bx < 10 && by < 8 ? Rgb{uint8_t(bx), uint8_t(by), 77} : Rgb{};
      }
      ASSERT_EQ(s.At(x, y), want) << x << "," << y;
    }
  }
}

TEST(RefreshScene, PaletteBackgroundIsCopiedThroughItsPalette) {
  Scene s;
  DibImage& bg = s.e.graphics->background;
  ASSERT_TRUE(bg.CreateSurface(kW, kH, 8));
  // Palette entries take four bytes, blue first, so byte 12 begins entry 3, the index written to
  // the pixel below.
  bg.dib.palette[4 * 3] = 9;
  bg.dib.palette[4 * 3 + 1] = 8;
  bg.dib.palette[4 * 3 + 2] = 7;
  bg.dib.Row(2)[6] = 3;
  RefreshScene(s.e);
  EXPECT_EQ(s.At(6, 2), (Rgb{9, 8, 7}));
  EXPECT_EQ(s.At(7, 2), Rgb{});
}

TEST(RefreshScene, FiltersAndBarsFollowWindowBack) {
  // nega 1 inverts what is composed before the filters; the bar is drawn
  // after them, and left out under the low-sprite rule.
  struct Case {
    bool windowBack, lowRule;
    Rgb stand, sprite;  // what (1, 1) and (11, 1) show
    bool bar;
  };
  // Sprite 30 lies outside the low-sprite rule, so in the third case only the bar disappears.
  const Rgb standColor = StandColor(0), spriteColor = SpriteColor(30);
  // Window-back changes only the sprite's column: the sprite is then composed after the filters
  // and keeps its colour, while the standing picture is inverted either way.
  const Case cases[] = {
      {false, false, Inverted(standColor), Inverted(spriteColor), true},
      {true, false, Inverted(standColor), spriteColor, true},
      {false, true, Inverted(standColor), Inverted(spriteColor), false},
  };
  for (const Case& c : cases) {
    Scene s;
    s.e.drawing.negative = 1;
    s.e.switches.windowBack = c.windowBack;
    s.e.switches.saya = s.e.text.hiddenBySystemMenu = c.lowRule;
    s.Stand(0, 0, 0, Solid(10, 10, standColor));
    s.Sprite(30, 10, 0, Solid(10, 10, spriteColor));
    Bar& bar = s.e.drawing.bars[0];
    bar.x = 25;
    bar.y = 0;
    bar.width = 4;
    bar.height = 2;
    // Value equals maximum, so the bar has its full width, columns 25 to 28, and covers the point
    // tested at (26, 1).
    bar.maximum = 1;
    bar.value = 1;
    bar.color = 0x00FF00;
    RefreshScene(s.e);
    EXPECT_EQ(s.At(1, 1), c.stand) << c.windowBack << c.lowRule;
    EXPECT_EQ(s.At(11, 1), c.sprite) << c.windowBack << c.lowRule;
    EXPECT_EQ(s.At(26, 1), c.bar ? (Rgb{0, 255, 0}) : Inverted(kBackground)) << c.windowBack << c.lowRule;
    EXPECT_EQ(s.At(30, 20), Inverted(kBackground));
  }
}

TEST(RefreshScene, LargeAreasGiveWhatSmallPiecesGive) {
  // A large area is composed in bands, side by side; composing it in small
  // rectangles must give the same picture to the byte.
  auto build = [](Scene& s) {
    Engine& e = s.e;
    const int32_t w = 400, h = 300;
    e.app.screenWidth = w;
    e.app.screenHeight = h;
    GraphicsState& g = *e.graphics;
    for (DibImage* surface : {&g.scene, &g.background}) surface->CreateSurface(w, h);
    ResetScene(e.scene, w, h);
    // Both scenes start from the same seed and draw their noise in the same order, which makes
    // their inputs identical. Changing the order of the noise calls is harmless only because both
    // go through this one function.
    uint32_t seed = 5;
    auto noise = [&seed](DibImage& image) {
      for (uint8_t& byte : image.dib.bits) {
        seed = seed * 1664525u + 1013904223u;
        // Takes the top byte, as the low bits of such a generator repeat after short periods. The
        // unsigned multiplication wraps by definition.
        byte = static_cast<uint8_t>(seed >> 24);
      }
    };
    noise(g.background);
    for (int n : {3, 200, 700}) {
      DibImage mask;
      // An alpha-mask picture holds colour and mask side by side, so 500 columns give a sprite 250
      // wide. Sprite 700 lands at (213, 140) and runs over the right and bottom edges, while
      // sprite 3 starts at x = -19.
      mask.CreateSurface(2 * 250, 190);
      mask.transMode = kTransAlphaMask;
      mask.alpha = n == 200 ? 90 : -1;
      noise(mask);
      s.Sprite(n, n / 3 - 20, n / 5, std::move(mask));
    }
    DibImage keyed;
    keyed.CreateSurface(3 * 60, 50);
    keyed.transMode = kTransTopLeft;
    keyed.cells = 3;
    // The number is past the last of the three cells on purpose; the game test below expects the
    // last cell in such a case.
    keyed.cell = 9;
    noise(keyed);
    s.Sprite(40, 330, 260, std::move(keyed));
    s.Stand(kStandCentre, 120, 40, Solid(130, 260, StandColor(1)));
    e.drawing.negative = 2;
    e.drawing.monochrome = true;
    e.drawing.monoRed = 250;
    e.drawing.monoGreen = 180;
    e.drawing.monoBlue = 90;
    Bar& bar = e.drawing.bars[5];
    bar = Bar{3, 10, 290, 100, 6, 4, 0xFF00FF};
  };
  Scene whole, pieces;
  build(whole);
  build(pieces);
  RefreshScene(whole.e);
  for (int32_t y = 0; y < 300; y += 57) {
    // The rectangles lean on the extra pixel: x to x + 89 recomposes 91 columns and y to y + 55
    // recomposes 57 rows, exactly the loop steps. The pieces therefore meet without gaps or
    // overlap.
    for (int32_t x = 0; x < 400; x += 91) RefreshScene(pieces.e, ScreenRect{x, y, x + 89, y + 55});
  }
  EXPECT_TRUE(whole.e.graphics->scene.dib.bits == pieces.e.graphics->scene.dib.bits);
  // Guards against the comparison passing because both scenes stayed black.
  EXPECT_NE(whole.At(200, 100), Rgb{});
}

TEST(RefreshScene, AGameShowsItsLoadedPictures) {
  TestGame g;
  g.Write("bg.bmp", BitmapFile(640, 480, [](int32_t, int32_t) { return 0x204060u; }));
  // Colour red 200 on the left, mask blue 128 on the right.
  g.Write("m.bmp", BitmapFile(8, 2, [](int32_t x, int32_t) { return x < 4 ? 0xC80000u : 0x000080u; }));
  // Columns 0 and 1 are grey 1, columns 2 and 3 grey 2, columns 4 and 5 grey 3, so the colour
  // names the cell.
  g.Write("cells.bmp", BitmapFile(6, 2, [](int32_t x, int32_t) { return 0x010101u * uint32_t(x / 2 + 1); }));
  g.Write("st.bmp", BitmapFile(2, 2, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  g.Script(Game("", "bg \"bg.bmp\",1\n"
                    "lsp 5,\":a;m.bmp\",100,50\n"
                    "lsp 6,\":c/3,0,3;cells.bmp\",10,10\n"
                    "cell 6,9\n"
                    "ld c,\":c;st.bmp\",1\n"
                    "print 1\n"
                    "end"));
  GameRun r = g.Run();
  // Must stop here on failure, as the pixel checks mean nothing if the script broke off early.
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const DibImage& screen = r.engine->graphics->screen;
  // A higher mask value means more background: 128 leaves weight 127 of 255 for the picture and
  // gives 128 to what lies below. The two products are taken separately, as their rounding decides
  // the exact byte.
  auto mix = [](uint8_t s, uint8_t d) { return uint8_t(Product(s, 127) + Product(d, 128)); };
  EXPECT_EQ(Get(screen, 101, 51), (Rgb{mix(0, 0x60), mix(0, 0x40), mix(200, 0x20)}));
  EXPECT_EQ(Get(screen, 11, 11), (Rgb{3, 3, 3}));  // the last of three cells
  EXPECT_EQ(Get(screen, 320, 479), (Rgb{255, 255, 255}));  // centred on 320, standing on 480
  // The picture is two pixels wide, so column 318 is already outside it and shows the background.
  // The colour 0x204060 reads back with blue 0x60 first.
  EXPECT_EQ(Get(screen, 318, 479), (Rgb{0x60, 0x40, 0x20}));
  EXPECT_EQ(Get(screen, 400, 300), (Rgb{0x60, 0x40, 0x20}));
}

}  // namespace
}  // namespace tavrel::test
