// mousecursor: the picture of the mouse pointer.
//
// Pointer files are read as the cursor files games ship: a cursor
// or icon file (.cur, .ico: the image nearest the usual 32 x 32 pointer,
// with its hot spot), an animated cursor (.ani: its first frame, shown
// still), or, beyond those, a bitmap (hot spot at the top-left pixel;
// a 32-bit bitmap with alpha keeps it, other bitmaps are transparent where
// they have the colour of the top-left pixel, as pictures are by default).
// The format is told from the content, not from the name. A file that holds
// none of these leaves the standard arrow.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/readers.h"
#include "platform/files/file_io.h"
#include "platform/video/video.h"
#include "resources/resource_lookup.h"

namespace tavrel {
namespace {

// More than any pointer file holds; a larger file is read only this far.
constexpr size_t kMaxPointerFileBytes = size_t{16} << 20;
// Images of a cursor file that are looked at; real files hold a handful.
constexpr uint32_t kMaxDirectoryEntries = 64;
// The pointer size the image of a cursor file is chosen for.
constexpr int32_t kUsualPointerSide = 32;

// Little-endian reads that give 0 for bytes past the end.
uint32_t U8At(std::string_view d, size_t at) { return at < d.size() ? static_cast<uint8_t>(d[at]) : 0; }
uint32_t U16At(std::string_view d, size_t at) { return U8At(d, at) | U8At(d, at + 1) << 8; }
uint32_t U32At(std::string_view d, size_t at) { return U16At(d, at) | U16At(d, at + 2) << 16; }

// The bytes [offset, offset + size) of d, cut where d ends.
std::string_view Slice(std::string_view d, uint64_t offset, uint64_t size) {
  if (offset >= d.size()) return {};
  return d.substr(static_cast<size_t>(offset), static_cast<size_t>(std::min<uint64_t>(size, d.size() - offset)));
}

PointerPicture BlankPicture(int32_t w, int32_t h) {
  PointerPicture p;
  p.width = w;
  p.height = h;
  p.rgba.assign(size_t{4} * static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  return p;
}

void PutPixel(PointerPicture& p, int32_t x, int32_t y, uint32_t rgb, uint8_t alpha) {
  uint8_t* q = p.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
  q[0] = rgb >> 16 & 0xFF;
  q[1] = rgb >> 8 & 0xFF;
  q[2] = rgb & 0xFF;
  q[3] = alpha;
}

// One image of a cursor or icon file: a bitmap header, the palette, the
// colour picture and the 1-bit mask (set = transparent), both bottom-up,
// the header's height counting the two. Pixels past the end of the data
// read as 0 (black, shown).
std::optional<PointerPicture> DecodeIconImage(std::string_view img, int32_t* bitCountOut) {
  if (img.size() < 40 || img.substr(0, 4) == "\x89PNG") return std::nullopt;
  const uint32_t headerSize = U32At(img, 0);
  const int32_t width = static_cast<int32_t>(U32At(img, 4));
  const int32_t height = static_cast<int32_t>(U32At(img, 8)) / 2;
  const uint32_t bitCount = U16At(img, 14);
  const uint32_t compression = U32At(img, 16);
  const uint32_t colorsUsed = U32At(img, 32);
  if (headerSize < 40 || headerSize > img.size() || compression != 0) return std::nullopt;
  if (width <= 0 || width > kMaxPointerSide || height <= 0 || height > kMaxPointerSide) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32) return std::nullopt;
  const uint32_t paletteMax = bitCount <= 8 ? 1u << bitCount : 0;
  const uint32_t paletteEntries = colorsUsed != 0 && colorsUsed < paletteMax ? colorsUsed : paletteMax;
  const uint64_t paletteAt = headerSize;
  const uint64_t colorAt = paletteAt + uint64_t{4} * paletteEntries;
  const uint64_t colorStride = DibStride(width, static_cast<int32_t>(bitCount));
  const uint64_t maskAt = colorAt + colorStride * static_cast<uint64_t>(height);
  const uint64_t maskStride = DibStride(width, 1);

  auto colorOf = [&](int32_t x, int32_t stored) -> uint32_t {
    const uint64_t row = colorAt + colorStride * static_cast<uint64_t>(stored);
    if (bitCount >= 24) {
      const uint64_t at = row + static_cast<uint64_t>(x) * (bitCount / 8);
      return U8At(img, at + 2) << 16 | U8At(img, at + 1) << 8 | U8At(img, at);
    }
    const uint64_t bit = static_cast<uint64_t>(x) * bitCount;
    const uint32_t byte = U8At(img, row + bit / 8);
    const uint32_t index = byte >> (8 - bitCount - bit % 8) & (paletteMax - 1);
    if (index >= paletteEntries) return 0;
    const uint64_t entry = paletteAt + uint64_t{4} * index;
    return U8At(img, entry + 2) << 16 | U8At(img, entry + 1) << 8 | U8At(img, entry);
  };
  // A 32-bit image that carries alpha anywhere is drawn by its alpha; every
  // other image by its mask.
  bool useAlpha = false;
  if (bitCount == 32) {
    for (int32_t stored = 0; stored < height && !useAlpha; ++stored) {
      for (int32_t x = 0; x < width; ++x) {
        if (U8At(img, colorAt + colorStride * static_cast<uint64_t>(stored) + uint64_t{4} * x + 3) != 0) {
          useAlpha = true;
          break;
        }
      }
    }
  }
  PointerPicture p = BlankPicture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    const int32_t stored = height - 1 - y;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t rgb = colorOf(x, stored);
      uint8_t alpha;
      if (useAlpha) {
        alpha = static_cast<uint8_t>(
            U8At(img, colorAt + colorStride * static_cast<uint64_t>(stored) + uint64_t{4} * x + 3));
      } else {
        const uint32_t maskByte = U8At(img, maskAt + maskStride * static_cast<uint64_t>(stored) + x / 8);
        const bool masked = (maskByte >> (7 - x % 8) & 1) != 0;
        // A masked pixel with colour stands for inverting the screen; a
        // colour pointer cannot invert, and shows the colour instead.
        alpha = masked && rgb == 0 ? 0 : 255;
      }
      PutPixel(p, x, y, rgb, alpha);
    }
  }
  *bitCountOut = static_cast<int32_t>(bitCount);
  return p;
}

// A cursor (type 2) or icon (type 1) file: a directory of images, each with
// its hot spot (icons point with their centre).
std::optional<PointerPicture> DecodeCursorFile(std::string_view d) {
  const uint32_t type = U16At(d, 2);
  if (d.size() < 6 || U16At(d, 0) != 0 || (type != 1 && type != 2)) return std::nullopt;
  const uint32_t count = std::min<uint32_t>({U16At(d, 4), kMaxDirectoryEntries, static_cast<uint32_t>((d.size() - 6) / 16)});
  std::optional<PointerPicture> best;
  int32_t bestDistance = 0, bestBits = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + size_t{16} * i;
    int32_t bits = 0;
    std::optional<PointerPicture> p = DecodeIconImage(Slice(d, U32At(d, entry + 12), U32At(d, entry + 8)), &bits);
    if (!p) continue;
    if (type == 2) {
      p->hotX = static_cast<int32_t>(U16At(d, entry + 4));
      p->hotY = static_cast<int32_t>(U16At(d, entry + 6));
    } else {
      p->hotX = p->width / 2;
      p->hotY = p->height / 2;
    }
    p->hotX = std::min(p->hotX, p->width - 1);
    p->hotY = std::min(p->hotY, p->height - 1);
    const int32_t distance = std::abs(p->width - kUsualPointerSide) + std::abs(p->height - kUsualPointerSide);
    if (!best || distance < bestDistance || (distance == bestDistance && bits > bestBits)) {
      best = std::move(p);
      bestDistance = distance;
      bestBits = bits;
    }
  }
  return best;
}

// An animated cursor: a RIFF "ACON" file whose LIST "fram" holds the frames
// as "icon" chunks, each a whole cursor file, shown in the order of the
// "seq " chunk when there is one.
std::optional<PointerPicture> DecodeAnimatedCursor(std::string_view d) {
  std::string_view frames;
  // Every chunk is at least 8 bytes, so each walk ends.
  auto walk = [](std::string_view area, auto&& visit) {
    size_t at = 0;
    while (at + 8 <= area.size()) {
      std::string_view id = area.substr(at, 4);
      const uint32_t size = U32At(area, at + 4);
      std::string_view body = Slice(area, at + 8, size);
      visit(id, body);
      at += 8 + body.size() + (body.size() & 1);
    }
  };
  uint32_t firstFrame = 0;
  walk(Slice(d, 12, U32At(d, 4)), [&](std::string_view id, std::string_view body) {
    if (id == "seq " && body.size() >= 4) firstFrame = U32At(body, 0);
    if (id == "LIST" && body.substr(0, 4) == "fram") frames = body.substr(4);
  });
  std::string_view chosen, first;
  uint32_t index = 0;
  walk(frames, [&](std::string_view id, std::string_view body) {
    if (id != "icon") return;
    if (index == 0) first = body;
    if (index == firstFrame) chosen = body;
    ++index;
  });
  if (chosen.empty()) chosen = first;
  return DecodeCursorFile(chosen);
}

// A bitmap file as a pointer (see the top of the file).
std::optional<PointerPicture> DecodeBitmapPointer(std::string_view d) {
  // The size is checked before anything is made of the file.
  const int32_t width = static_cast<int32_t>(U32At(d, 18));
  const int32_t height = static_cast<int32_t>(U32At(d, 22));
  if (width <= 0 || width > kMaxPointerSide || height == INT32_MIN || std::abs(height) > kMaxPointerSide) {
    return std::nullopt;
  }
  DibSection dib;
  if (!dib.LoadBmpMemory(reinterpret_cast<const uint8_t*>(d.data()), d.size())) return std::nullopt;
  if (!dib.exists || dib.width <= 0 || dib.height <= 0 || dib.width > kMaxPointerSide ||
      dib.height > kMaxPointerSide) {
    return std::nullopt;
  }
  const bool withAlpha = dib.BitCount() == 32 && dib.bits.size() >= size_t{4} * dib.width * dib.height &&
                         [&] {
                           for (int32_t y = 0; y < dib.height; ++y) {
                             for (int32_t x = 0; x < dib.width; ++x) {
                               if (dib.Row(y)[4 * x + 3] != 0) return true;
                             }
                           }
                           return false;
                         }();
  const uint32_t key = dib.PixelRgb(0, 0);
  PointerPicture p = BlankPicture(dib.width, dib.height);
  for (int32_t y = 0; y < dib.height; ++y) {
    for (int32_t x = 0; x < dib.width; ++x) {
      const uint32_t rgb = dib.PixelRgb(x, y);
      const uint8_t alpha = withAlpha ? dib.Row(y)[4 * x + 3] : rgb == key ? 0 : 255;
      PutPixel(p, x, y, rgb, alpha);
    }
  }
  return p;
}

std::optional<PointerPicture> DecodePointerFile(std::string_view d) {
  if (d.substr(0, 4) == "RIFF" && Slice(d, 8, 4) == "ACON") return DecodeAnimatedCursor(d);
  if (d.substr(0, 2) == "BM") return DecodeBitmapPointer(d);
  return DecodeCursorFile(d);
}

bool IsWordStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

}  // namespace

// mousecursor off | file: the standard arrow, or the file's picture as the
// pointer. A file not on disk is looked for in the archives; the extracted
// copy is removed once read.
void Cmd_mousecursor(Engine& e) {
  if (IsWordStart(SkipBlanks(e))) {
    Token word;
    ReadToken(e, word);
    if (word.text[0] != 'o') ShowErrorF(e, "エラー", "mousecursorのパラメータは、offかファイル名です。");
    e.video().SetPointerPicture(nullptr);
    return;
  }
  StrBuf file;
  ReadString(e, file);
  std::optional<std::string> path = e.folders.game.Find(file.view());
  bool extracted = false;
  if (!path || !IsRegularFile(*path)) {
    path = FetchResource(e, file.view());
    extracted = path.has_value();
  }
  if (!path) ShowErrorF(e, "エラー", "カーソルファイルが見つかりません。");
  std::string bytes;
  const bool read = ReadFilePrefix(*path, kMaxPointerFileBytes, &bytes);
  if (extracted) unlink(path->c_str());
  std::optional<PointerPicture> picture;
  if (read) picture = DecodePointerFile(bytes);
  e.video().SetPointerPicture(picture ? &*picture : nullptr);
}

}  // namespace tavrel
