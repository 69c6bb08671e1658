// Picture tools for game authors: alpha pictures from shots on black and on
// white, cutting and joining bitmaps, placeholder pictures, a font sheet,
// decoding a picture onto the background, and recolouring a key colour with
// a gradient. Their files are written into the game folder without checking
// that the writes succeed.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/bmp_file.h"
#include "graphics/decoder_plugins.h"
#include "graphics/drawing.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "interp/readers.h"
#include "platform/files/file_io.h"
#include "platform/fonts/font_library.h"
#include "platform/image/jpeg_decoder.h"
#include "platform/system/folders.h"
#include "resources/resource_lookup.h"
#include "resources/spb.h"
#include "text/glyph_raster.h"
#include "text/text_defaults.h"
#include "text/text_state.h"
#include "wait/message_pump.h"

namespace tavrel {
namespace {

inline void PutRgb(DibSection& d, int32_t x, int32_t y, uint32_t rgb) {
  uint8_t* p = d.Row(y) + static_cast<size_t>(x) * 3;
  p[0] = static_cast<uint8_t>(rgb & 0xFF);
  p[1] = static_cast<uint8_t>(rgb >> 8 & 0xFF);
  p[2] = static_cast<uint8_t>(rgb >> 16 & 0xFF);
}

// Writes the picture as a bitmap file of the game folder.
void WritePicture(Engine& e, const DibSection& picture, std::string_view name) {
  SaveBmpFile(picture, e.folders.game.PathForWrite(name));
  e.folders.game.ForgetListings();
}

// The folder "out" of the game folder, made when missing.
void MakeOutFolder(Engine& e) {
  MakeFolders(e.folders.game.PathForWrite("out"));
  e.folders.game.ForgetListings();
}

// The alpha picture of a picture shot on black and on white (white null: a
// white picture stands in). For every pixel of the colour area (the first
// cell; its colour half for alpha pictures), the mask is 0 (opaque) where
// the two agree, else the mean of the three channel differences white −
// black. Written as out\<outName>: the colour (the shot on black) on the
// left, the mask on the right; with `trim`, the outer rows and columns that
// are wholly transparent (mask 255) are cut off first.
void WriteAlphaPicture(Engine& e, const DibImage& black, const DibImage* white, bool trim, const std::string& outName) {
  if (!black.HasBitmap()) return;
  const int32_t w = black.CellWidth(), h = black.dib.height;
  if (w <= 0 || h <= 0) return;
  if (white && (!white->HasBitmap() || white->CellWidth() != w || white->dib.height != h)) return;

  std::vector<uint8_t> mask(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t b = black.dib.PixelRgb(x, y);
      const uint32_t wt = white ? white->dib.PixelRgb(x, y) : 0xFFFFFF;
      int32_t m = 0;
      if (b != wt) {
        int32_t sum = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
          sum += static_cast<int32_t>(wt >> shift & 0xFF) - static_cast<int32_t>(b >> shift & 0xFF);
        }
        m = std::clamp(sum / 3, 0, 255);
      }
      mask[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = static_cast<uint8_t>(m);
    }
  }

  int32_t left = 0, top = 0, right = w - 1, bottom = h - 1;
  if (trim) {
    auto clear = [&](int32_t x, int32_t y) { return mask[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] == 255; };
    auto rowClear = [&](int32_t y) {
      for (int32_t x = 0; x < w; ++x) {
        if (!clear(x, y)) return false;
      }
      return true;
    };
    auto columnClear = [&](int32_t x) {
      for (int32_t y = top; y <= bottom; ++y) {
        if (!clear(x, y)) return false;
      }
      return true;
    };
    while (top <= bottom && rowClear(top)) ++top;
    if (top > bottom) return;  // nothing visible: no picture
    while (rowClear(bottom)) --bottom;
    while (columnClear(left)) ++left;
    while (columnClear(right)) --right;
  }
  const int32_t tw = right - left + 1, th = bottom - top + 1;
  DibSection out;
  if (!out.Create(2 * tw, th, 24)) return;
  for (int32_t y = 0; y < th; ++y) {
    for (int32_t x = 0; x < tw; ++x) {
      PutRgb(out, x, y, black.dib.PixelRgb(left + x, top + y));
      const uint32_t m = mask[static_cast<size_t>(top + y) * static_cast<size_t>(w) + static_cast<size_t>(left + x)];
      PutRgb(out, tw + x, y, m << 16 | m << 8 | m);
    }
  }
  MakeOutFolder(e);
  WritePicture(e, out, "out\\" + outName);
}

std::string ReadName(Engine& e) {
  StrBuf name;
  ReadString(e, name);
  return std::string(name.view());
}

// The bytes of a file on disk, or of one the resource lookup makes
// available (its extracted copy deleted again); path: where it was read,
// for decoders that read files themselves.
bool ReadDataFile(Engine& e, std::string_view name, std::string* bytes, std::string* path,
                  std::optional<std::string>* extracted) {
  if (std::optional<std::string> found = e.folders.game.Find(name); found && IsRegularFile(*found)) {
    *path = *found;
  } else if ((*extracted = FetchResource(e, name))) {
    *path = **extracted;
  } else {
    return false;
  }
  return ReadWholeFile(*path, bytes);
}

std::string LowerExtension(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  std::string ext(dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return ext;
}

// Decodes a picture file the way the platform's picture decoder would take
// any picture it knows: JPEG and BMP by their contents, the engine's own
// SPB pictures by the extension "spb", anything else through a decoder
// plug-in registered for its extension. There is no GIF decoder: a GIF
// file decodes only through such a plug-in.
bool DecodeAnyPicture(Engine& e, std::string_view name, DibSection& out) {
  std::string bytes, path;
  std::optional<std::string> extracted;
  if (!ReadDataFile(e, name, &bytes, &path, &extracted)) return false;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  bool decoded = false;
  if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    decoded = DecodeJpeg(data, bytes.size(), out);
  } else if (bytes.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
    decoded = out.LoadBmpMemory(data, bytes.size());
  } else if (const std::string ext = LowerExtension(name); ext == "spb") {
    decoded = SpbDecode(data, bytes.size(), out);
  } else {
    for (const std::string& registration : e.imageLoad.decoderPlugIns) {
      const size_t bar = registration.find('|');
      if (bar == std::string::npos || registration.substr(bar + 1) != ext) continue;
      decoded = DecodeWithPlugIn(e, std::string_view(registration).substr(0, bar), path, out);
      break;
    }
  }
  if (extracted) unlink(extracted->c_str());
  return decoded && out.exists;
}

// The key colour of sp_rgb_gradation and what it becomes.
struct Gradient {
  int32_t r1, g1, b1, r2, g2, b2;
  int32_t keyRed, keyGreen, keyBlue;  // outside 0 … 255 nothing matches
  uint8_t mask;
};

// Recolours the key-coloured pixels of the picture's first cell (its colour
// part) with a vertical gradient from the first row holding the key colour
// to the last; their mask pixels, a cell width to the right, become the
// mask value.
void ApplyGradient(DibImage& picture, const Gradient& g) {
  DibSection& d = picture.dib;
  if (!picture.HasBitmap() || d.BitCount() != 24) return;
  const int32_t w = std::min(picture.CellWidth(), d.width), h = d.height;
  auto isKey = [&](int32_t x, int32_t y) {
    const uint8_t* p = d.Row(y) + static_cast<size_t>(x) * 3;
    return p[2] == g.keyRed && p[1] == g.keyGreen && p[0] == g.keyBlue;
  };
  int32_t first = -1, last = -1;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      if (!isKey(x, y)) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  if (first < 0) return;
  const int64_t n = last - first + 1;
  auto mix = [&](int32_t c1, int32_t c2, int64_t k) -> uint8_t {
    const int64_t v = n == 1 ? c1 : (int64_t{c1} * (n - 1 - k) + int64_t{c2} * k) / (n - 1);
    return static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
  };
  const int32_t maskOffset = picture.CellWidth();
  for (int32_t y = first; y <= last; ++y) {
    const int64_t k = y - first;
    const uint32_t rgb = uint32_t{mix(g.r1, g.r2, k)} << 16 | uint32_t{mix(g.g1, g.g2, k)} << 8 | mix(g.b1, g.b2, k);
    for (int32_t x = 0; x < w; ++x) {
      if (!isKey(x, y)) continue;
      PutRgb(d, x, y, rgb);
      if (int64_t{x} + maskOffset < d.width) PutRgb(d, x + maskOffset, y, uint32_t{g.mask} * 0x010101u);
    }
  }
  picture.tag.clear();  // the pixels no longer match the tag
}

}  // namespace

// bw2a name: out\name.bmp from name_b.bmp (shot on black) and name_w.bmp
// (on white), trimmed.
void Cmd_bw2a(Engine& e) {
  const std::string name = ReadName(e);
  DibImage black, white;
  LoadImageTag(e, black, name + "_b.bmp");
  LoadImageTag(e, white, name + "_w.bmp");
  WriteAlphaPicture(e, black, &white, true, name + ".bmp");
}

// bw2a2 name: the same from name_b.bmp alone, against white.
void Cmd_bw2a2(Engine& e) {
  const std::string name = ReadName(e);
  DibImage black;
  LoadImageTag(e, black, name + "_b.bmp");
  WriteAlphaPicture(e, black, nullptr, true, name + ".bmp");
}

// bw2a3 name: the same from b\name and w\name into out\name, untrimmed.
void Cmd_bw2a3(Engine& e) {
  const std::string name = ReadName(e);
  DibImage black, white;
  LoadImageTag(e, black, "b\\" + name);
  LoadImageTag(e, white, "w\\" + name);
  WriteAlphaPicture(e, black, &white, false, name);
}

// bmpcut tag, nx, ny: the first cell of the picture cut into nx × ny
// pieces, piece (column, row) written as "_<tag><column><row>.bmp".
void Cmd_bmpcut(Engine& e) {
  const std::string tag = ReadName(e);
  const int32_t nx = ReadNextNumber(e);
  const int32_t ny = ReadNextNumber(e);
  DibImage picture;
  LoadImageTag(e, picture, tag);
  if (!picture.HasBitmap() || nx <= 0 || ny <= 0) return;
  const int32_t pw = picture.CellWidth() / nx, ph = picture.dib.height / ny;
  if (pw <= 0 || ph <= 0) return;
  DibSection piece;
  for (int32_t column = 0; column < nx; ++column) {
    for (int32_t row = 0; row < ny; ++row) {
      if (!piece.Create(pw, ph, 24)) return;
      for (int32_t y = 0; y < ph; ++y) {
        for (int32_t x = 0; x < pw; ++x) PutRgb(piece, x, y, picture.dib.PixelRgb(column * pw + x, row * ph + y));
      }
      WritePicture(e, piece, "_" + tag + std::to_string(column) + std::to_string(row) + ".bmp");
    }
  }
}

// chainbmp file: out.bmp becomes out.bmp and the file side by side, the
// file on the right (so repeated calls build a strip in calling order),
// tops aligned, black where the shorter one ends. Without an out.bmp, the
// file alone.
void Cmd_chainbmp(Engine& e) {
  const std::string file = ReadName(e);
  DibImage added;
  LoadImageTag(e, added, file);
  if (!added.HasBitmap()) return;
  DibSection previous;
  if (std::optional<std::string> path = e.folders.game.Find("out.bmp")) LoadBmpFile(previous, *path);
  const int32_t leftWidth = previous.exists ? previous.width : 0;
  const int64_t width = int64_t{leftWidth} + added.dib.width;
  const int32_t height = std::max(previous.exists ? previous.height : 0, added.dib.height);
  DibSection out;
  if (width > INT32_MAX || !out.Create(static_cast<int32_t>(width), height, 24)) return;
  if (previous.exists) {
    for (int32_t y = 0; y < previous.height; ++y) {
      for (int32_t x = 0; x < previous.width; ++x) PutRgb(out, x, y, previous.PixelRgb(x, y));
    }
  }
  for (int32_t y = 0; y < added.dib.height; ++y) {
    for (int32_t x = 0; x < added.dib.width; ++x) PutRgb(out, leftWidth + x, y, added.dib.PixelRgb(x, y));
  }
  WritePicture(e, out, "out.bmp");
}

// createdummy file: a 640 × 480 white placeholder picture named file that
// shows its own name in black at (0, 180), in the default face 100 pixels
// high and 50 wide, weight 1000.
void Cmd_createdummy(Engine& e) {
  const std::string file = ReadName(e);
  constexpr int32_t kWidth = 640, kHeight = 480;
  std::vector<uint8_t> ink(static_cast<size_t>(kWidth) * kHeight, 0);
  FontRequest font;
  font.face = DefaultFontFaceName();
  font.height = 100;
  font.width = 50;
  font.weight = 1000;
  Glyphs(e).DrawText(font, file, GlyphCanvas{ink.data(), kWidth, kHeight, kWidth}, 0, 180);
  DibSection out;
  out.Create(kWidth, kHeight, 24);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t v = 255u - ink[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
      PutRgb(out, x, y, v * 0x010101u);
    }
  }
  WritePicture(e, out, file);
}

// convgif file: the picture decoded (JPEG, BMP, SPB, or any format a
// decoder plug-in is registered for) and copied onto the background at
// (0, 0). A file that is missing or cannot be decoded changes nothing.
void Cmd_convgif(Engine& e) {
  const std::string file = ReadName(e);
  DibSection picture;
  if (!DecodeAnyPicture(e, file, picture)) return;
  DibImage& bg = e.graphics->background;
  if (!bg.HasBitmap() || bg.dib.BitCount() != 24) bg.CreateSurface(e.app.screenWidth, e.app.screenHeight);
  bg.tag.clear();
  CopyPicture(bg, 0, 0, picture);
}

// font2bmp face, w, h: testfont.bmp, a sheet of every double-byte character
// of the face in w × h cells drawn as the text window draws them: one line
// for each of the 60 lead bytes (0x81 … 0x9F, 0xE0 … 0xFC), one column for
// each of the 188 trail bytes (0x40 … 0x7E, 0x80 … 0xFC), black on white.
// The window caption shows the line being drawn, "作業中:%d行目/60", and
// "終了" at the end; a message box for each line would stop the author 60
// times.
void Cmd_font2bmp(Engine& e) {
  StrBuf face;
  ReadString(e, face);
  const int32_t w = ReadNextNumber(e);
  const int32_t h = ReadNextNumber(e);
  constexpr int kLines = 60, kColumns = 188;
  DibSection sheet;
  if (w <= 0 || h <= 0 || int64_t{w} * kColumns > INT32_MAX || int64_t{h} * kLines > INT32_MAX ||
      !sheet.Create(w * kColumns, h * kLines, 24)) {
    return;
  }
  std::fill(sheet.bits.begin(), sheet.bits.end(), 0xFF);
  const std::string faceName(face.view());
  const GlyphCell cell{faceName, w, h, false, false};
  GlyphRaster& glyphs = Glyphs(e);
  for (int line = 0; line < kLines; ++line) {
    char progress[64];
    std::snprintf(progress, sizeof progress, "作業中:%d行目/60", line + 1);
    e.video().SetTitle(progress);
    PumpMessage(e);
    const int lead = line < 31 ? 0x81 + line : 0xE0 + (line - 31);
    for (int column = 0; column < kColumns; ++column) {
      const int trail = column < 63 ? 0x40 + column : 0x80 + (column - 63);
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const uint8_t* coverage = glyphs.CellCoverage(cell, pair);
      if (coverage == nullptr) continue;
      for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
          const uint32_t v = 255u - coverage[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
          PutRgb(sheet, column * w + x, line * h + y, v * 0x010101u);
        }
      }
    }
  }
  WritePicture(e, sheet, "testfont.bmp");
  e.video().SetTitle("終了");
}

// sp_rgb_gradation n, r1, g1, b1, r2, g2, b2, rk, gk, bk, m: the key colour
// (rk, gk, bk) in sprite n (−1: the text-window picture) recoloured from
// colour 1 at the top to colour 2 at the bottom, its mask set to m.
void Cmd_sp_rgb_gradation(Engine& e) {
  const int32_t n = ReadExpression(e);
  int32_t v[10];
  for (int32_t& value : v) value = ReadNextNumber(e);
  if (n != -1) CheckSpriteNumber(e, n);
  const Gradient g{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], static_cast<uint8_t>(std::clamp(v[9], 0, 255))};
  DibImage& picture = n == -1 ? e.graphics->window : e.graphics->sprites[static_cast<size_t>(n)];
  if (!picture.HasBitmap()) return;
  ApplyGradient(picture, g);
  if (n == -1) {
    const TextState& t = e.text;
    AddDirty(e, t.windowLeft, t.windowTop, t.windowRight, t.windowBottom);
  } else {
    MarkSpriteDirty(e, n);
  }
}

}  // namespace tavrel
