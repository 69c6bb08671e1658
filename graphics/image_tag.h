#pragma once
// Image tags: the strings by which scripts name pictures, with their
// transparency, animation cells and timing, colour filters, mask files and
// text sprites.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct Engine;

constexpr int kMaxTextSpriteColors = 11;

// A text sprite (`:s`).
struct TextSpriteTag {
  bool sizeGiven = false;  // the /W,H,P[,X]; part was given
  int32_t width = 0;       // W: glyph width
  int32_t height = 0;      // H: glyph height
  int32_t pitch = 0;       // W + P
  int32_t style = 0;       // 0 anti-aliased, 1 plain, 2 outlined
  std::vector<uint32_t> colors;  // 0xRRGGBB, 1 … 11
  std::string text;              // Shift-JIS
};

struct ParsedTag {
  bool layer = false;  // `*…`: a layer sprite, 1 × 1 black
  bool brightnessGiven = false;
  int32_t brightness = 255;
  bool colorFilterGiven = false;
  int32_t filterRed = 255, filterGreen = 255, filterBlue = 255;

  int32_t transMode = 0;
  int32_t keyRed = 0, keyGreen = 0, keyBlue = 0;
  bool keyColorGiven = false;  // `#rrggbb`
  int32_t keyIndex = 0;
  bool keyIndexGiven = false;  // `!n`

  bool maskComposition = false;  // `:m`
  std::string maskFile;

  bool textSprite = false;  // `:s`
  TextSpriteTag text;

  bool cellsGiven = false;
  int32_t cells = 1;
  int32_t interval = 0;
  std::vector<int32_t> cellDelays;
  int32_t animMode = 0;

  std::string fileName;  // Shift-JIS, as written
};

// Parses a tag with `defaultTransMode` for tags without a header. Errors
// are the fatal "タグの指定がおかしいです。" and the colour and text-sprite
// messages. The header scan stamps *lastTick with the clock.
ParsedTag ParseImageTag(Engine& e, std::string_view tag, int32_t defaultTransMode, uint32_t* lastTick);

}  // namespace tavrel
