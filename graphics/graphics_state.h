#pragma once
// The engine's pictures by role, the settings of picture loading, the
// scene, direct drawing and the effects.
#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "resources/resource_state.h"

namespace tavrel {

struct Engine;

constexpr int kSpriteCount = 1000;
constexpr int kMaxDecoderPlugIns = 50;

struct GraphicsState {
  DibImage screen;       // ScreenSurface: the finished frame the window shows
  // What the window shows at this moment: the screen surface, or a frame of
  // an effect in progress. Screenshots of the window are taken from it.
  DibImage shown;
  DibImage scene;        // SceneSurface: the frame being composed
  DibImage background;   // BackgroundImage
  std::array<DibImage, kSpriteCount> sprites;  // SpriteImages
  std::array<DibImage, 3> stand;               // StandImages: left, centre, right
  std::array<DibImage, 2> cursors;             // CursorImages
  DibImage work;          // WorkSurface
  DibImage glyphScratch;  // GlyphScratch, 128 × 128
  DibImage screenshot;    // ScreenshotImage
  std::array<DibImage, 4> lookbackButtons;     // LookbackButtonImages
  DibImage button;        // ButtonImage
  DibImage window;        // WindowImage
  DibImage textLayer;     // TextLayer: printed text, colour weighted by coverage
};

// Settings of the picture loader.
struct ImageLoadSettings {
  int32_t defaultTransMode = kTransTopLeft;  // transmode
  bool jpegMode = false;                     // jpegmode
  bool noLoadError = false;                  // noloaderror
  bool dummyMode = false;  // while optional default pictures load: missing ones become small black pictures
  // spi registrations, lower-cased: "plug-in file|extension".
  std::vector<std::string> decoderPlugIns;
  // Decoding archived JPEGs from memory failed once: they go through a
  // temporary file from then on.
  bool archivedJpegViaFile = false;
};

// The scene: placement of the background, the three standing pictures
// and the 1,000 sprites (whose pictures are above), and the dirty
// rectangle of what changed since the last refresh.
// A rectangle of the screen, left, top, right and bottom inclusive.
struct ScreenRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return left > right || top > bottom; }
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
};

constexpr int kMaxWindowChips = 1000;

struct SpriteState {
  std::string tag;  // the tag it was loaded from; empty = no sprite; `*…` = a layer sprite
  bool visible = false;
  int32_t x = 0, y = 0;
  bool IsLayer() const { return !tag.empty() && tag[0] == '*'; }
};

enum StandPosition : int { kStandLeft = 0, kStandCentre = 1, kStandRight = 2 };

struct StandState {
  std::string tag;  // empty = no standing picture
  int32_t x = 0, y = 0;
};

// The pictures that may animate, so that the animation step visits them
// alone: sprite n as n, standing picture k as kSpriteCount + k. Every
// picture whose cells change with time is on it (graphics/animation.h says
// when one joins); one that stopped is taken off when the step next looks.
struct AnimationList {
  std::vector<int16_t> entries;
  std::bitset<kSpriteCount + 3> listed;
};

struct SceneState {
  std::array<SpriteState, kSpriteCount> sprites;
  std::array<StandState, 3> stand;
  std::array<int32_t, 3> standCentreX = {160, 320, 480};  // humanpos
  int32_t standBaseline = 480;                          // underline
  int32_t humanz = 499;
  std::string humanOrder;       // humanorder: up to three of l, c, r; empty = left, centre, right
  bool allSpritesHidden = false;
  std::vector<int32_t> windowChips;

  // The dirty rectangle; all four zero means empty.
  ScreenRect dirty;
  AnimationList animating;

  std::string backgroundName;  // the last bg argument as written
  // Draws layer sprite n (`*…` tags) within the clip rectangle at its place
  // in the composition order; the layer plug-in host sets it.
  void (*drawLayerSprite)(Engine& e, int32_t n, const ScreenRect& clip) = nullptr;
  // bgalia: placement of the background; bgX -1 = none.
  int32_t bgX = -1, bgY = 0, bgW = 0, bgH = 0;
};

// Direct drawing: the colour filters, gauge bars and number displays.
constexpr int kBarSlots = 100;
constexpr int kNumberSlots = 100;

struct Bar {
  int32_t value = 0, x = -1, y = 0, width = 0, height = 0, maximum = 0;
  uint32_t color = 0;  // 0xRRGGBB
};

struct NumberDisplay {
  int32_t value = 0, x = -1, y = 0, charWidth = 0, charHeight = 0;
  uint32_t color = 0;  // 0xRRGGBB
};

// The coverage of a number display's three characters (3 × charWidth by
// charHeight bytes), kept while its value and size stay the same so that
// a refresh does not draw the glyphs again.
struct NumberCoverage {
  bool valid = false;
  int32_t value = 0, charWidth = 0, charHeight = 0;
  std::vector<uint8_t> coverage;
};

struct DrawingState {
  int32_t negative = 0;  // nega: 0 off, 1 before monochrome, 2 after
  bool monochrome = false;
  int32_t monoRed = 0, monoGreen = 0, monoBlue = 0;
  std::array<Bar, kBarSlots> bars;
  std::array<NumberDisplay, kNumberSlots> numbers;

  // Drawn glyphs of the number displays, and the triple-size work picture
  // they are drawn on.
  std::array<NumberCoverage, kNumberSlots> numberCoverage;
  std::vector<uint8_t> numberWork;
};

// Transition effects.
struct EffectSpec {
  int32_t type = 1;
  int32_t duration = 0;  // ms
  std::string mask;      // types 15 and 18: the mask tag; 99: "plug-in[/parameters]"
};

constexpr int kEffectTableSize = 256;
constexpr int32_t kEffectUndefined = -1;

struct EffectState {
  std::array<EffectSpec, kEffectTableSize> table;  // type -1 = undefined
  int32_t speed = 0;    // seteffectspeed: 0 normal, 1 halved, 2 instant
  bool cut = false;     // effectcut: instant while skipping
  int32_t pause = 30;   // effectblank: ms after every non-instant effect
  EffectSpec windowEffect;  // windoweffect: when the text window is shown or hidden
  LibraryCache plugIns;     // effect plug-ins (type 99)
  uint32_t quakeSeed = 0x2545F491;  // the shake's pseudo-random sequence
};

}  // namespace tavrel
