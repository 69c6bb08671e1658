#pragma once
// Direct drawing: the full-screen colour filters, gauge bars and number
// displays the compositor draws, and the state of the drawing commands.
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/scene.h"

namespace tavrel {

struct Engine;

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

// The area these take is the rectangle the compositor composes: left, top,
// right and bottom inclusive (RefreshScene's clip rectangle); it is cut to
// the scene surface here.

// Negative, monochrome, negative again over the area of the scene surface;
// the whole screen in one pass over its memory.
void ApplyColorFilters(Engine& e, const ScreenRect& area);
// The bars and number displays that meet the area, drawn on the scene
// surface inside it.
void DrawBarsAndNumbers(Engine& e, const ScreenRect& area);

// The screen area of a bar (its filled part or its width, whichever is
// wider) and of a number display's three characters, for the dirty
// rectangle: left, top, right, bottom.
ScreenRect BarArea(const Bar& bar);
ScreenRect NumberArea(const NumberDisplay& number);

// Copies the whole source picture (any depth) into the 24-bit destination
// with its top-left at (x, y), clipped.
void CopyPicture(DibImage& destination, int32_t x, int32_t y, const DibSection& source);

// The source picture scaled to w × h into `out` (24-bit) by area averaging:
// every output pixel is the mean of the source pixels it covers, each
// weighted by how much of it lies under the output pixel, rounded to the
// nearest value. At the source's own size an exact copy. False (and `out`
// empty) when there is no source or the size cannot be made.
bool ScaleAreaAveraged(const DibSection& source, int32_t w, int32_t h, DibImage& out);

}  // namespace tavrel
