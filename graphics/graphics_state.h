#pragma once
// The engine's pictures by role, and the settings of picture loading.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/dib_image.h"

namespace tavrel {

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

}  // namespace tavrel
