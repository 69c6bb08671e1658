#pragma once
// Pictures: the device-independent bitmap (DibSection) and the image object
// around it (DibImage) that every sprite, background, standing picture,
// cursor and work surface is.
//
// Pixel layout, binding for everything that touches `bits`: rows bottom-up
// (the first stored row is the bottom row of the picture), each row padded
// to a multiple of 4 bytes; 24-bit pixels are blue, green, red. All surfaces
// the engine makes are 24-bit; files keep the depth they were stored with.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The largest pixel memory one picture may have. Pictures from game folders
// come from anywhere; larger ones are refused as unloadable rather than
// allowed to exhaust memory.
constexpr uint64_t kMaxPictureBytes = uint64_t{256} << 20;

struct BitmapFileHeader {
  uint16_t bfType = 0;
  uint32_t bfSize = 0;
  uint16_t bfReserved1 = 0;
  uint16_t bfReserved2 = 0;
  uint32_t bfOffBits = 0;
};

struct BitmapInfoHeader {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// Bytes of one pixel row: ((bitCount × width + 31) / 32) × 4. Held in 64
// bits: a lying header's width can make it pass 32.
inline uint64_t DibStride(int32_t width, int32_t bitCount) {
  return static_cast<uint64_t>((static_cast<int64_t>(bitCount) * width + 31) / 32 * 4);
}

// Palette entries of a depth: 2 for 1 bit, 16 for 4, 256 for 8, none for
// 16, 24 and 32; any other depth counts as 2.
int32_t PaletteEntriesOf(int32_t bitCount);

struct DibSection {
  BitmapFileHeader fileHeader;
  BitmapInfoHeader infoHeader;
  std::vector<uint8_t> palette;  // paletteEntries RGBQUAD entries (blue, green, red, 0)
  std::vector<uint8_t> bits;     // imageBytes of pixels
  int32_t width = 0;
  int32_t height = 0;
  uint32_t imageBytes = 0;
  int32_t paletteEntries = 0;
  bool exists = false;  // a bitmap is held

  // A new bitmap of that size and depth, pixels zero. False (and no bitmap)
  // when the size is not positive or the pixel memory would pass
  // kMaxPictureBytes.
  bool Create(int32_t w, int32_t h, int32_t bitCount);
  void Free();

  // Reads a whole bitmap file held in memory. A file whose headers lie (a
  // size that cannot be, pixels beyond the end) still gives a bitmap of the
  // declared size when that size is sane, with the pixels the file holds;
  // an insane size gives no bitmap. (Files on disk: graphics/bmp_file.h.)
  bool LoadBmpMemory(const uint8_t* data, size_t size);
  // The bitmap as the bytes of a bitmap file.
  std::string EncodeBmp() const;

  // The colour of a pixel as 0x00RRGGBB, whatever the depth (palette
  // pictures through their palette; 16-bit as 5-5-5). (x, y) must lie inside.
  uint32_t PixelRgb(int32_t x, int32_t y) const;

  int32_t BitCount() const { return infoHeader.biBitCount; }
  // Every bitmap that exists passed kMaxPictureBytes, so its stride fits.
  uint32_t Stride() const { return static_cast<uint32_t>(DibStride(width, infoHeader.biBitCount)); }
  // Byte offset of picture row y (0 = top).
  size_t RowOffset(int32_t y) const { return static_cast<size_t>(Stride()) * static_cast<size_t>(height - y - 1); }
  uint8_t* Row(int32_t y) { return bits.data() + RowOffset(y); }
  const uint8_t* Row(int32_t y) const { return bits.data() + RowOffset(y); }
};

// Transparency modes of a DibImage.
enum TransMode : int32_t {
  kTransTopLeft = 0,   // `l`: the top-left pixel's colour is transparent
  kTransAlphaMask = 1, // `a`: a mask stands right of each cell's picture
  kTransKeyColor = 2,  // `#rrggbb` or `!n`: that colour or palette index is transparent
  kTransCopy = 3,      // `c`: opaque
  kTransTopRight = 4,  // `r`: the top-right pixel's colour is transparent
};

// Animation modes.
enum AnimMode : int32_t { kAnimLoop = 0, kAnimOnce = 1, kAnimBackAndForth = 2, kAnimNone = 3 };

// Cells that never advance.
constexpr int32_t kIntervalNever = 0xFFFFFF;
// `interval` value for per-cell delays.
constexpr int32_t kIntervalPerCell = -1;

struct DibImage {
  std::string tag;       // the tag this picture was last loaded from; empty = nothing reusable
  uint32_t lastTick = 0; // clock of the last cell change
  int32_t cellStep = 1;  // +1 or -1
  int32_t keyRed = 0, keyGreen = 0, keyBlue = 0;  // transparent colour (mode 2)
  int32_t keyIndex = 0;                           // transparent palette index (mode 2, 8-bit)
  DibSection dib;
  bool premultiplied = false;  // text sprites: drawn additively
  int32_t transMode = kTransCopy;
  int32_t alpha = -1;  // 0…255, or -1: opaque without blending
  int32_t cell = 0;
  int32_t cells = 1;    // >= 1
  int32_t interval = 0; // ms per cell; kIntervalPerCell; kIntervalNever
  std::vector<int32_t> cellDelays;  // with kIntervalPerCell: one delay per cell
  int32_t animMode = kAnimLoop;

  bool HasBitmap() const { return dib.exists; }
  // Width of the visible picture of one cell: width / cells, halved for an
  // alpha-mask picture (whose mask stands right of the picture).
  int32_t CellWidth() const {
    int32_t w = dib.width / (cells > 0 ? cells : 1);
    return transMode == kTransAlphaMask ? w / 2 : w;
  }

  // Frees the bitmap and empties the tag; nothing when there is no bitmap.
  void Release();
  // Release, then every field back to its start value except the
  // transparent colour.
  void Reset();
  // A new 24-bit (or other depth) surface; false when the size is refused.
  bool CreateSurface(int32_t w, int32_t h, int32_t bitCount = 24);
  // Copies a w × h block of `source` at (sx, sy) to (x, y), clipped to both
  // pictures. Both must be 24-bit.
  void BltFrom(int32_t x, int32_t y, int32_t w, int32_t h, const DibImage& source, int32_t sx, int32_t sy);
  // Fills the rectangle (right and bottom exclusive) with 0x00BBGGRR, clipped;
  // the picture no longer matches its tag.
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colorBgr);
};

}  // namespace tavrel
