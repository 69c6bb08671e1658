/*
 * Creates, decodes, encodes and paints device-independent bitmaps. A bitmap comes into being only
 * in DibSection::Create, which sizes header, palette and pixels together; LoadBmpMemory parses the
 * headers, has Create check and allocate, then copies in whatever palette and pixels the data
 * holds, and EncodeBmp writes such a bitmap out again. DibImage wraps one DibSection with a tag
 * and display state. Its block copy and fill work on 24-bit pictures only and reach pixels through
 * Row, which maps a row counted from the top to the bottom-up storage.
 */
#include "core/dib_image.h"

#include <algorithm>
#include <cstring>

#include "core/bytes.h"

namespace tavrel {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

// Little-endian fields of the headers; bytes beyond the data read as zero,
// as a short read leaves them.
struct ByteReader {
  // Borrowed, not copied: the buffer must outlive the reader.
  const uint8_t* data;
  size_t size;
  // The bound is tested for each byte, so a field cut by the end keeps the bytes that are there:
  // with 4 bytes of data, U32(2) returns bytes 2 and 3 as its low half.
  uint32_t U8(size_t at) const { return at < size ? data[at] : 0; }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(U8(at) | U8(at + 1) << 8); }
  uint32_t U32(size_t at) const { return U16(at) | static_cast<uint32_t>(U16(at + 2)) << 16; }
};

// Needed beside PaletteEntriesOf, which gives 2 for an unknown depth instead of refusing it.
bool IsDibDepth(int32_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

}  // namespace

int32_t PaletteEntriesOf(int32_t bitCount) {
  switch (bitCount) {
    case 4: return 16;
    case 8: return 256;
    case 16:
    case 24:
    case 32: return 0;
    default: return 2;
  }
}

// The two headers keep their old values, so BitCount() may still report the former depth; `exists`
// is what tells whether a bitmap is held.
void DibSection::Free() {
  palette.clear();
  bits.clear();
  // clear() alone keeps the capacity; this asks for the pixel memory to be given back.
  bits.shrink_to_fit();
  width = height = 0;
  imageBytes = 0;
  paletteEntries = 0;
  exists = false;
}

bool DibSection::Create(int32_t w, int32_t h, int32_t bitCount) {
  // The old bitmap goes first, so a refused size leaves none at all rather than the previous one.
  Free();
  if (w <= 0 || h <= 0 || !IsDibDepth(bitCount)) return false;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits take 15 bytes and give a stride of 16.
  const uint64_t stride = DibStride(w, bitCount);
  if (stride > kMaxPictureBytes) return false;
  const uint64_t bytes = stride * static_cast<uint64_t>(h);
  // The stride is at most 2^28 here and h is below 2^31, so the 64-bit product cannot wrap before
  // this test.
  if (bytes > kMaxPictureBytes) return false;
  infoHeader = BitmapInfoHeader{};
  infoHeader.biSize = 40;
  infoHeader.biWidth = w;
  infoHeader.biHeight = h;
  infoHeader.biPlanes = 1;
  infoHeader.biBitCount = static_cast<uint16_t>(bitCount);
  infoHeader.biSizeImage = static_cast<uint32_t>(bytes);
  paletteEntries = PaletteEntriesOf(bitCount);
  palette.assign(static_cast<size_t>(paletteEntries) * 4, 0);
  bits.assign(static_cast<size_t>(bytes), 0);
  width = w;
  height = h;
  imageBytes = static_cast<uint32_t>(bytes);
  exists = true;
  return true;
}

bool DibSection::LoadBmpMemory(const uint8_t* data, size_t size) {
  Free();
  ByteReader r{data, size};
  fileHeader.bfType = r.U16(0);
  fileHeader.bfSize = r.U32(2);
  fileHeader.bfReserved1 = r.U16(6);
  fileHeader.bfReserved2 = r.U16(8);
  fileHeader.bfOffBits = r.U32(10);
  BitmapInfoHeader h;
  h.biSize = r.U32(14);
  h.biWidth = static_cast<int32_t>(r.U32(18));
  h.biHeight = static_cast<int32_t>(r.U32(22));
  h.biPlanes = r.U16(26);
  h.biBitCount = r.U16(28);
  h.biCompression = r.U32(30);
  h.biSizeImage = r.U32(34);
  h.biXPelsPerMeter = static_cast<int32_t>(r.U32(38));
  h.biYPelsPerMeter = static_cast<int32_t>(r.U32(42));
  h.biClrUsed = r.U32(46);
  h.biClrImportant = r.U32(50);

  // A picture stored top-down (negative height) is turned the right way up.
  const bool topDown = h.biHeight < 0 && h.biHeight != INT32_MIN;
  // INT32_MIN has no positive counterpart, so it is left negative and Create refuses it.
  const int32_t rows = topDown ? -h.biHeight : h.biHeight;
  if (!Create(h.biWidth, rows, h.biBitCount)) return false;
  // The file's own header replaces the one Create filled in, so that the colour count and
  // resolution reach EncodeBmp. Width and depth are those Create was given, and the height is
  // stored positive, so Stride() still agrees with the allocated pixels.
  infoHeader = h;
  infoHeader.biHeight = rows;

  // The palette: biClrUsed entries (or the depth's number) straight after the
  // info header; only as many as the depth holds are kept, but the pixels
  // follow all of them.
  const uint64_t entriesInFile = h.biClrUsed != 0 ? h.biClrUsed : static_cast<uint32_t>(paletteEntries);
  size_t at = kFileHeaderBytes + kInfoHeaderBytes;
  // An 8-bit file with biClrUsed 16 fills 16 entries, leaves the other 240 zero and has its pixels
  // at 54 + 64 = 118. With biClrUsed 300, 256 entries are kept and the pixels start at 54 + 1200 =
  // 1254.
  for (uint64_t i = 0; i < std::min<uint64_t>(entriesInFile, static_cast<uint64_t>(paletteEntries)); ++i) {
    for (int b = 0; b < 4; ++b) palette[static_cast<size_t>(i * 4 + b)] = static_cast<uint8_t>(r.U8(at + i * 4 + b));
  }
  const uint64_t pixelsAt = at + entriesInFile * 4;
  // Compressed bitmaps keep a picture of the right size without pixels.
  if (h.biCompression != 0 || pixelsAt >= size) return true;
  // Bounded by both the allocated pixels and the bytes left in the data; whatever a short file
  // lacks stays zero from Create.
  const size_t available = std::min<uint64_t>(imageBytes, size - pixelsAt);
  const uint8_t* src = data + pixelsAt;
  if (!topDown) {
    std::memcpy(bits.data(), src, available);
    return true;
  }
  const size_t stride = Stride();
  for (int32_t y = 0; y < rows; ++y) {
    size_t from = static_cast<size_t>(y) * stride;  // row y from the top
    // Also keeps `available - from` below from wrapping around, as both are unsigned.
    if (from >= available) break;
    // With 3 rows and a stride of 12, the first row in the file lands at offset 24, the last
    // stored row. A final partial row is copied as far as it goes.
    std::memcpy(bits.data() + RowOffset(y), src + from, std::min(stride, available - from));
  }
  return true;
}

std::string DibSection::EncodeBmp() const {
  const uint32_t pixelBytes = Stride() * static_cast<uint32_t>(height);
  // Only 8-bit pictures carry their palette into the file: biClrUsed
  // entries, 256 when it is 0. The picture holds at most 256, so a larger
  // count is written as 256 and the file stays readable.
  uint32_t paletteBytes = 0;
  uint32_t clrUsed = infoHeader.biClrUsed;
  if (infoHeader.biBitCount == 8) {
    clrUsed = std::min<uint32_t>(clrUsed, 256);
    paletteBytes = 4 * (clrUsed == 0 ? 256 : clrUsed);
  } else if (infoHeader.biBitCount == 24) {
    // No palette is written for 24 bits, and LoadBmpMemory would skip 4 bytes per counted entry
    // before the pixels.
    clrUsed = 0;
  }
  std::string out;
  out.reserve(54 + paletteBytes + pixelBytes);
  out += "BM";
  // The whole file's length: a 2 × 2 picture of 24 bits has a stride of 8, so 54 + 16 = 70 bytes.
  AppendLe32(out, 54 + paletteBytes + pixelBytes);
  AppendLe16(out, 0);
  AppendLe16(out, 0);
  AppendLe32(out, 54 + paletteBytes);
  AppendLe32(out, infoHeader.biSize);
  AppendLe32(out, static_cast<uint32_t>(width));
  AppendLe32(out, static_cast<uint32_t>(height));
  AppendLe16(out, 1);
  AppendLe16(out, infoHeader.biBitCount);
  AppendLe32(out, 0);  // no compression
  AppendLe32(out, 0);  // biSizeImage
  AppendLe32(out, static_cast<uint32_t>(infoHeader.biXPelsPerMeter));
  AppendLe32(out, static_cast<uint32_t>(infoHeader.biYPelsPerMeter));
  AppendLe32(out, clrUsed);
  AppendLe32(out, 0);  // biClrImportant
  for (uint32_t i = 0; i < paletteBytes; ++i) out += static_cast<char>(i < palette.size() ? palette[i] : 0);
  out.append(reinterpret_cast<const char*>(bits.data()), std::min<size_t>(bits.size(), pixelBytes));
  // Zeros make up for pixel memory shorter than the size already written in the header.
  out.append(pixelBytes - std::min<size_t>(bits.size(), pixelBytes), '\0');
  return out;
}

uint32_t DibSection::PixelRgb(int32_t x, int32_t y) const {
  const uint8_t* row = Row(y);
  auto fromPalette = [&](uint32_t index) -> uint32_t {
    size_t at = static_cast<size_t>(index) * 4;
    // An index past the palette gives black instead of reading beyond it.
    if (at + 2 >= palette.size()) return 0;
    return static_cast<uint32_t>(palette[at + 2]) << 16 | static_cast<uint32_t>(palette[at + 1]) << 8 | palette[at];
  };
  switch (BitCount()) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
    case 1: return fromPalette(row[x / 8] >> (7 - x % 8) & 1);
    case 4: return fromPalette(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    case 8: return fromPalette(row[x]);
    case 16: {
      uint32_t v = row[x * 2] | static_cast<uint32_t>(row[x * 2 + 1]) << 8;
      // Scales 0…31 to 0…255, rounding down: 16 becomes 131 and 31 becomes 255. The top bit of v
      // is ignored.
      uint32_t r = (v >> 10 & 31) * 255 / 31, g = (v >> 5 & 31) * 255 / 31, b = (v & 31) * 255 / 31;
      return r << 16 | g << 8 | b;
    }
    case 24: {
      const uint8_t* p = row + static_cast<size_t>(x) * 3;
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    case 32: {
      const uint8_t* p = row + static_cast<size_t>(x) * 4;
      return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    default: return 0;
  }
}

void DibImage::Release() {
  if (!HasBitmap()) return;
  dib.Free();
  premultiplied = false;
  tag.clear();
}

void DibImage::Reset() {
  Release();
  cellStep = 1;
  cells = 1;
  // Repeated here, like the tag below, because Release returns early when there is no bitmap.
  premultiplied = false;
  lastTick = 0;
  alpha = -1;
  transMode = kTransCopy;
  cell = 0;
  interval = 0;
  animMode = kAnimLoop;
  tag.clear();
  cellDelays.clear();
}

bool DibImage::CreateSurface(int32_t w, int32_t h, int32_t bitCount) {
  // Drops the tag of a held bitmap, so the new blank surface does not pass for the loaded picture.
  // Cells, transparency and animation settings stay.
  Release();
  return dib.Create(w, h, bitCount);
}

void DibImage::BltFrom(int32_t x, int32_t y, int32_t w, int32_t h, const DibImage& source, int32_t sx, int32_t sy) {
  if (!HasBitmap() || !source.HasBitmap() || dib.BitCount() != 24 || source.dib.BitCount() != 24) return;
  // Clipped against the source, then the destination, in 64 bits so that
  // no coordinate a script can give overflows.
  int64_t dx = x, dy = y, cw = w, ch = h, fx = sx, fy = sy;
  // A start left of the source moves the destination along with it: x = 10, w = 50, sx = -4
  // becomes dx = 14, cw = 46, fx = 0.
  if (fx < 0) {
    cw += fx;
    dx -= fx;
    fx = 0;
  }
  if (fy < 0) {
    ch += fy;
    dy -= fy;
    fy = 0;
  }
  if (dx < 0) {
    cw += dx;
    fx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    ch += dy;
    fy -= dy;
    dy = 0;
  }
  // Both origins are non-negative by now. One beyond its picture's right edge makes the remaining
  // width negative, which the next test catches.
  cw = std::min({cw, source.dib.width - fx, dib.width - dx});
  ch = std::min({ch, source.dib.height - fy, dib.height - dy});
  if (cw <= 0 || ch <= 0) return;
  for (int64_t row = 0; row < ch; ++row) {
    std::memcpy(dib.Row(static_cast<int32_t>(dy + row)) + static_cast<size_t>(dx) * 3,
                source.dib.Row(static_cast<int32_t>(fy + row)) + static_cast<size_t>(fx) * 3,
                static_cast<size_t>(cw) * 3);
  }
}

void DibImage::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colorBgr) {
  // Cleared before the checks, so the tag is lost even when nothing gets painted.
  tag.clear();
  if (!HasBitmap() || dib.BitCount() != 24) return;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, dib.width);
  bottom = std::min(bottom, dib.height);
  // Red is the low byte here, the reverse of PixelRgb's result: 0x000000FF is pure red and is
  // stored as the bytes 0, 0, 255.
  const uint8_t r = colorBgr & 0xFF, g = colorBgr >> 8 & 0xFF, b = colorBgr >> 16 & 0xFF;
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* p = dib.Row(y) + static_cast<size_t>(left) * 3;
    for (int32_t x = left; x < right; ++x, p += 3) {
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  }
}

}  // namespace tavrel
