#include "text/text_sprite.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/image_tag.h"
#include "graphics/product_table.h"
#include "platform/fonts/font_library.h"
#include "text/glyph_raster.h"
#include "text/text_state.h"

namespace tavrel {
namespace {

enum TextSpriteStyle : int32_t { kStyleAntialiased = 0, kStylePlain = 1, kStyleOutlined = 2 };

// One cell of the sprite's picture: its left edge in the picture and its
// size, the clip of everything drawn into it.
struct CellArea {
  DibSection& dib;
  int32_t left = 0;
  int32_t width = 0;
  int32_t height = 0;

  // The pixel at (x, y) of the cell, or null outside it.
  uint8_t* At(int64_t x, int64_t y) const {
    if (x < 0 || x >= width || y < 0 || y >= height) return nullptr;
    return dib.Row(static_cast<int32_t>(y)) + 3 * (left + x);
  }
};

struct Bgr {
  uint8_t b = 0, g = 0, r = 0;
};
Bgr BgrOf(uint32_t rgb) {
  return Bgr{static_cast<uint8_t>(rgb & 0xFF), static_cast<uint8_t>(rgb >> 8 & 0xFF),
             static_cast<uint8_t>(rgb >> 16 & 0xFF)};
}

inline void Darken(uint8_t* p, uint8_t c) {
  for (int k = 0; k < 3; ++k) p[k] = Product(p[k], static_cast<uint8_t>(255 - c));
}

// Style 0: the glyph's coverage c blends each pixel towards the colour,
// min(255, dst × (255 − c) / 255 + colour × c / 255) per channel. The shadow
// darkens by the same coverage: with a distance, the pixels at (+dx, +dy)
// in a pass before the glyph; without one, the pixel right of each glyph
// pixel just after that pixel is written.
struct ShadowForm {
  bool on = false;
  bool distanceSet = false;
  int32_t dx = 0, dy = 0;
};

void BlendCoverage(const CellArea& cell, const uint8_t* coverage, int32_t w, int32_t h, int32_t x, Bgr color,
                   const ShadowForm& shadow) {
  if (shadow.on && shadow.distanceSet) {
    for (int32_t j = 0; j < h; ++j) {
      for (int32_t i = 0; i < w; ++i) {
        const uint8_t c = coverage[static_cast<size_t>(j) * w + i];
        if (c == 0) continue;
        if (uint8_t* p = cell.At(int64_t{x} + i + shadow.dx, int64_t{j} + shadow.dy)) Darken(p, c);
      }
    }
  }
  const uint8_t channel[3] = {color.b, color.g, color.r};
  const bool oneRight = shadow.on && !shadow.distanceSet;
  for (int32_t j = 0; j < h; ++j) {
    for (int32_t i = 0; i < w; ++i) {
      const uint8_t c = coverage[static_cast<size_t>(j) * w + i];
      if (c == 0) continue;
      if (uint8_t* p = cell.At(int64_t{x} + i, j)) {
        for (int k = 0; k < 3; ++k) {
          p[k] = static_cast<uint8_t>(std::min(255, Product(p[k], static_cast<uint8_t>(255 - c)) + Product(channel[k], c)));
        }
      }
      if (oneRight) {
        if (uint8_t* p = cell.At(int64_t{x} + i + 1, j)) Darken(p, c);
      }
    }
  }
}

// Styles 1 and 2: every pixel the text output set takes the colour.
void PaintMask(const CellArea& cell, const GlyphCanvas& mask, const PixelRect& r, Bgr color) {
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint8_t* m = mask.pixels + static_cast<size_t>(y) * mask.stride;
    for (int32_t x = r.left; x < r.right; ++x) {
      if (m[x] == 0) continue;
      if (uint8_t* p = cell.At(x, y)) {
        p[0] = color.b;
        p[1] = color.g;
        p[2] = color.r;
      }
    }
  }
}

void ClearMask(const GlyphCanvas& mask, const PixelRect& r) {
  for (int32_t y = r.top; y < r.bottom; ++y) {
    std::memset(mask.pixels + static_cast<size_t>(y) * mask.stride + r.left, 0, static_cast<size_t>(r.right - r.left));
  }
}

}  // namespace

void BuildTextSprite(Engine& e, DibImage& image, const TextSpriteTag& sprite) {
  const TextState& t = e.text;
  image.premultiplied = true;
  image.transMode = kTransAlphaMask;
  image.cells = std::max<int32_t>(1, static_cast<int32_t>(sprite.colors.size()));
  image.cell = 0;
  image.interval = kIntervalNever;
  image.animMode = kAnimNone;
  image.lastTick = e.clock().NowMs();

  // The size from the tag, else from the sprite font once spfont gave one,
  // else from the text window's font; bold, shadow and face likewise from
  // the sprite font or the window.
  const bool spriteFont = t.spriteFontWidth != -1;
  int32_t glyphW = spriteFont ? t.spriteFontWidth : t.fontWidth;
  int32_t glyphH = spriteFont ? t.spriteFontHeight : t.fontHeight;
  int32_t pitch = spriteFont ? t.spriteFontPitchX : t.pitchX;
  int32_t style = kStyleAntialiased;
  if (sprite.sizeGiven) {
    glyphW = sprite.width;
    glyphH = sprite.height;
    pitch = sprite.pitch;
    style = sprite.style;
  }
  // Styles other than plain and outlined draw anti-aliased.
  if (style != kStylePlain && style != kStyleOutlined) style = kStyleAntialiased;
  const GlyphCell glyphCell{spriteFont ? t.spriteFontFace : t.fontFace, glyphW, glyphH,
                            spriteFont ? t.spriteFontBold : t.bold, false};
  ShadowForm shadow;
  shadow.on = spriteFont ? t.spriteFontShadow : t.shadow;
  shadow.distanceSet = t.shadeDistanceSet;
  shadow.dx = t.shadeDx;
  shadow.dy = t.shadeDy;

  const std::string_view text(sprite.text.c_str());  // up to a zero byte
  int64_t width = static_cast<int64_t>(text.size()) * pitch / 2;
  if (pitch < glyphW) width += int64_t{glyphW} - pitch;
  int64_t height = glyphH;
  if (shadow.on) {
    if (shadow.distanceSet) {
      width += shadow.dx;
      height += shadow.dy;
    } else {
      width += 1;
    }
  }
  if (style == kStyleOutlined) {
    width += 2;
    height += 2;
  }
  // A size that cannot be, or a picture beyond the picture limit, leaves
  // the image empty. The bitmap is made in place so that the image keeps
  // its tag.
  const int64_t pictureWidth = 2 * width * image.cells;
  if (width <= 0 || height <= 0 || pictureWidth > INT32_MAX || height > INT32_MAX) return;
  if (!image.dib.Create(static_cast<int32_t>(pictureWidth), static_cast<int32_t>(height), 24)) return;
  const int32_t cellW = static_cast<int32_t>(width), cellH = static_cast<int32_t>(height);

  std::vector<CellArea> colorCells, maskCells;
  std::vector<Bgr> colors;
  for (int32_t k = 0; k < image.cells; ++k) {
    colorCells.push_back(CellArea{image.dib, 2 * k * cellW, cellW, cellH});
    maskCells.push_back(CellArea{image.dib, (2 * k + 1) * cellW, cellW, cellH});
    colors.push_back(BgrOf(k < static_cast<int32_t>(sprite.colors.size()) ? sprite.colors[static_cast<size_t>(k)] : 0xFFFFFF));
  }
  // The mask cells start white; the text goes onto them in black.
  for (const CellArea& m : maskCells) {
    for (int32_t y = 0; y < cellH; ++y) std::memset(m.At(0, y), 255, static_cast<size_t>(cellW) * 3);
  }

  GlyphRaster& raster = Glyphs(e);
  std::vector<uint8_t> outlinePixels, glyphPixels;
  GlyphCanvas outline, glyph;
  if (style != kStyleAntialiased) {
    glyphPixels.assign(static_cast<size_t>(cellW) * static_cast<size_t>(cellH), 0);
    glyph = GlyphCanvas{glyphPixels.data(), cellW, cellH, cellW};
    if (style == kStyleOutlined) {
      outlinePixels.assign(glyphPixels.size(), 0);
      outline = GlyphCanvas{outlinePixels.data(), cellW, cellH, cellW};
    }
  }
  const FontRequest plainFont = NormalSizeFont(glyphCell);
  const Bgr black{};

  int64_t x = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) break;  // the pair holds the terminating zero
    const char pair[2] = {text[i], text[i + 1]};
    i += 2;
    const int64_t left = x;
    x += pitch;
    if (left >= cellW) continue;
    const int32_t at = static_cast<int32_t>(std::max<int64_t>(left, INT32_MIN));
    if (style == kStyleAntialiased) {
      const uint8_t* coverage = raster.CellCoverage(glyphCell, pair);
      if (coverage == nullptr) continue;
      for (int32_t k = 0; k < image.cells; ++k) {
        BlendCoverage(colorCells[static_cast<size_t>(k)], coverage, glyphW, glyphH, at, colors[static_cast<size_t>(k)],
                      shadow);
        BlendCoverage(maskCells[static_cast<size_t>(k)], coverage, glyphW, glyphH, at, black, shadow);
      }
      continue;
    }
    const std::string_view chars(pair, 2);
    if (style == kStylePlain) {
      const PixelRect r = raster.DrawText(plainFont, chars, glyph, at, 0);
      for (int32_t k = 0; k < image.cells; ++k) {
        PaintMask(colorCells[static_cast<size_t>(k)], glyph, r, colors[static_cast<size_t>(k)]);
        PaintMask(maskCells[static_cast<size_t>(k)], glyph, r, black);
      }
      ClearMask(glyph, r);
      continue;
    }
    // Outlined: black one pixel above, left, right and below, then the
    // colour, around the place (1, 1) in from the character's corner.
    const int32_t px = at + 1, py = 1;
    PixelRect o = raster.DrawText(plainFont, chars, outline, px, py - 1);
    for (const auto& [ox, oy] : {std::pair{px - 1, py}, std::pair{px + 1, py}, std::pair{px, py + 1}}) {
      PixelRect more = raster.DrawText(plainFont, chars, outline, ox, oy);
      if (more.Empty()) continue;
      if (o.Empty()) {
        o = more;
      } else {
        o = PixelRect{std::min(o.left, more.left), std::min(o.top, more.top), std::max(o.right, more.right),
                      std::max(o.bottom, more.bottom)};
      }
    }
    const PixelRect g = raster.DrawText(plainFont, chars, glyph, px, py);
    for (int32_t k = 0; k < image.cells; ++k) {
      PaintMask(colorCells[static_cast<size_t>(k)], outline, o, black);
      PaintMask(colorCells[static_cast<size_t>(k)], glyph, g, colors[static_cast<size_t>(k)]);
      PaintMask(maskCells[static_cast<size_t>(k)], outline, o, black);
      PaintMask(maskCells[static_cast<size_t>(k)], glyph, g, black);
    }
    ClearMask(outline, o);
    ClearMask(glyph, g);
  }
}

}  // namespace tavrel
