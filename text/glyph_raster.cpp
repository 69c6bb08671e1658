/*
 * Draws Shift-JIS text into 8-bit pictures and turns a character pair into a smoothed coverage
 * cell. CellCoverage looks the pair up through CacheFor; on a miss it has DrawText draw into work_
 * at triple size and FilterCoverage reduce that into new bytes at the end of pool_. The slot
 * tables in cells_ hold offsets into pool_, so the two must be cleared together. A later call can
 * move or empty the pool, which is why a returned pointer is short-lived.
 */
#include "text/glyph_raster.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/engine.h"
#include "platform/fonts/font_library.h"
#include "platform/text_encoding.h"

namespace tavrel {
namespace {

// A square cell of 1365 needs 4095 × 4095 = 16,769,025 work pixels and passes; one of 1366 exceeds
// 16,777,216 and is refused.
constexpr int64_t kMaxWorkPixels = int64_t{16} << 20;
// Coverages kept for reuse: a few fonts' worth, then the cache starts over.
constexpr size_t kMaxCachedCells = 8;
constexpr size_t kMaxPoolBytes = size_t{32} << 20;

}  // namespace

void FilterCoverage(const uint8_t* work, int32_t workStride, int32_t width, int32_t height, uint8_t* out,
                    int32_t outStride) {
  for (int32_t j = 0; j < height; ++j) {
    const uint8_t* r0 = work + static_cast<ptrdiff_t>(3 * j) * workStride;
    const uint8_t* r1 = r0 + workStride;
    const uint8_t* r2 = r1 + workStride;
    uint8_t* o = out + static_cast<ptrdiff_t>(j) * outStride;
    for (int32_t i = 0; i < width; ++i, r0 += 3, r1 += 3, r2 += 3) {
      // The weights add up to 16, so nine pixels of 255 give 4080 >> 4 = 255 and the byte cannot
      // overflow. A lit centre alone gives 1020 >> 4 = 63.
      unsigned sum = r0[0] + 2u * r0[1] + r0[2] + 2u * r1[0] + 4u * r1[1] + 2u * r1[2] + r2[0] + 2u * r2[1] + r2[2];
      o[i] = static_cast<uint8_t>(sum >> 4);
    }
  }
}

// Three times a size, held at 32 bits (such sizes are refused by the font
// library anyway).
int32_t Triple(int32_t v) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{3} * v, INT32_MIN, INT32_MAX)); }

FontRequest TripleSizeFont(const GlyphCell& cell) {
  FontRequest f;
  f.face = cell.face;
  f.height = Triple(cell.vertical ? cell.width : cell.height);
  // Halving comes after tripling to lose less: a width of 25 gives 75 / 2 = 37, not 12 × 3 = 36.
  f.width = Triple(cell.vertical ? cell.height : cell.width) / 2;
  f.weight = cell.bold ? 700 : 400;
  f.vertical = cell.vertical;
  return f;
}

FontRequest NormalSizeFont(const GlyphCell& cell) {
  FontRequest f;
  f.face = cell.face;
  f.height = cell.height;
  f.width = cell.width / 2;
  f.weight = cell.bold ? 700 : 400;
  f.vertical = cell.vertical;
  return f;
}

GlyphRaster::GlyphRaster() = default;
GlyphRaster::~GlyphRaster() = default;

PixelRect GlyphRaster::DrawText(const FontRequest& font, std::string_view text, const GlyphCanvas& canvas, int32_t x,
                                int32_t y, bool antialiased) {
  PixelRect changed;
  const int id = fonts_.Open(font);
  if (id < 0) return changed;
  int64_t penX = x, penY = y;
  for (size_t i = 0; i < text.size();) {
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    if (b0 == 0) break;
    uint16_t code = b0;
    if (IsSjisLead(b0)) {
      // A lead byte without its trail draws nothing.
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      code = static_cast<uint16_t>(b0 << 8 | static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      i += 1;
    }
    GlyphBitmap g;
    const bool drawn = fonts_.Render(id, code, antialiased, &g);
    if (drawn) {
      const int64_t left = penX + g.left, top = penY + g.top;
      // Clips to the canvas in half-open ranges. With left = -2 and a glyph 10 wide, x0 = 0 and x1
      // = 8, and the source row starts 2 pixels in.
      const int64_t x0 = std::max<int64_t>(0, left), x1 = std::min<int64_t>(canvas.width, left + g.width);
      const int64_t y0 = std::max<int64_t>(0, top), y1 = std::min<int64_t>(canvas.height, top + g.height);
      if (x0 < x1 && y0 < y1) {
        for (int64_t row = y0; row < y1; ++row) {
          const uint8_t* src = g.pixels + (row - top) * g.pitch + (x0 - left);
          uint8_t* dst = canvas.pixels + row * canvas.stride + x0;
          // Taking the larger value lets overlapping glyphs, and the second pass for bold, add to
          // what is there without darkening it.
          for (int64_t n = 0; n < x1 - x0; ++n) dst[n] = std::max(dst[n], src[n]);
        }
        // The first glyph sets the rectangle outright; a union with the initial zeros would
        // stretch it to the canvas origin.
        if (changed.Empty()) {
          changed = PixelRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                              static_cast<int32_t>(y1)};
        } else {
          changed.left = std::min(changed.left, static_cast<int32_t>(x0));
          changed.top = std::min(changed.top, static_cast<int32_t>(y0));
          changed.right = std::max(changed.right, static_cast<int32_t>(x1));
          changed.bottom = std::max(changed.bottom, static_cast<int32_t>(y1));
        }
      }
    }
    // The pen moves outside the clipping test, so a glyph that falls wholly off the canvas still
    // takes up its space.
    if (font.vertical) {
      penY += g.advance;
    } else {
      penX += g.advance;
    }
  }
  return changed;
}

GlyphRaster::CachedCell& GlyphRaster::CacheFor(const GlyphCell& cell) {
  for (CachedCell& c : cells_) {
    if (c.width == cell.width && c.height == cell.height && c.bold == cell.bold && c.vertical == cell.vertical &&
        c.face == cell.face) {
      return c;
    }
  }
  // References from earlier calls die here, and emplace_back may also move the entries.
  if (cells_.size() >= kMaxCachedCells) {
    cells_.clear();
    pool_.clear();
  }
  CachedCell& c = cells_.emplace_back();
  c.face.assign(cell.face);
  c.width = cell.width;
  c.height = cell.height;
  c.bold = cell.bold;
  c.vertical = cell.vertical;
  c.slot.assign(65536, -1);
  return c;
}

const uint8_t* GlyphRaster::CellCoverage(const GlyphCell& cell, const char pair[2]) {
  if (cell.width <= 0 || cell.height <= 0) return nullptr;
  const int64_t workW = int64_t{3} * cell.width, workH = int64_t{3} * cell.height;
  if (workW * workH > kMaxWorkPixels) return nullptr;
  const size_t cellBytes = static_cast<size_t>(cell.width) * static_cast<size_t>(cell.height);
  const uint16_t code = static_cast<uint16_t>(static_cast<unsigned char>(pair[0]) << 8 | static_cast<unsigned char>(pair[1]));

  CachedCell* cache = &CacheFor(cell);
  if (cache->slot[code] >= 0) return pool_.data() + cache->slot[code];
  if (pool_.size() + cellBytes > kMaxPoolBytes) {
    // Start over, keeping this cell's entry (its table is emptied).
    std::string face = cache->face;
    // Clearing destroys the entry that cache points to, its face string included, hence the copy
    // above and the new lookup below.
    cells_.clear();
    pool_.clear();
    cache = &CacheFor(GlyphCell{face, cell.width, cell.height, cell.bold, cell.vertical});
  }

  // The zeros matter because DrawText keeps the larger value: remains of the previous glyph would
  // show through.
  work_.assign(static_cast<size_t>(workW * workH), 0);
  GlyphCanvas canvas{work_.data(), static_cast<int32_t>(workW), static_cast<int32_t>(workH), static_cast<int32_t>(workW)};
  const FontRequest font = TripleSizeFont(cell);
  // A zero first byte gives empty text and so a blank cell, which is cached like the others.
  const std::string_view text(pair, pair[0] == '\0' ? 0 : (pair[1] == '\0' ? 1 : 2));
  const int32_t x = cell.vertical ? static_cast<int32_t>(workW) : 0;
  DrawText(font, text, canvas, x, 0);
  if (cell.bold) DrawText(font, text, canvas, x + 1, 0);

  const size_t offset = pool_.size();
  pool_.resize(offset + cellBytes);
  FilterCoverage(work_.data(), canvas.stride, cell.width, cell.height, pool_.data() + offset, cell.width);
  // The offset is stored, not a pointer, because resize may move the pool; kMaxPoolBytes keeps it
  // within 32 bits.
  cache->slot[code] = static_cast<int32_t>(offset);
  return pool_.data() + offset;
}

GlyphRaster& Glyphs(Engine& e) {
  if (!e.text.glyphRaster) e.text.glyphRaster = std::make_shared<GlyphRaster>();
  return *e.text.glyphRaster;
}

}  // namespace tavrel
