#pragma once
// Direct drawing: the full-screen colour filters, gauge bars and number
// displays the compositor draws, and the state of the drawing commands.
#include <array>
#include <cstdint>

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

struct DrawingState {
  int32_t negative = 0;  // nega: 0 off, 1 before monochrome, 2 after
  bool monochrome = false;
  int32_t monoRed = 0, monoGreen = 0, monoBlue = 0;
  std::array<Bar, kBarSlots> bars;
  std::array<NumberDisplay, kNumberSlots> numbers;
};

// Negative, monochrome, negative again over the area of the scene surface.
void ApplyColorFilters(Engine& e, const ScreenRect& area);
// The bars and number displays that meet the area, drawn on the scene
// surface.
void DrawBarsAndNumbers(Engine& e, const ScreenRect& area);

}  // namespace tavrel
