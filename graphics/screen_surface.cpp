/*
 * Holds the window's 24-bit picture in memory and builds a complete BMP file image in a string,
 * header fields first and then the rows, before handing it to one atomic write.
 */
#include "graphics/screen_surface.h"

#include "platform/files/file_io.h"

namespace tavrel {
namespace {

// Low byte first, as BMP requires whatever the host's byte order: 0x1234 becomes 34 12.
void PutU16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
  PutU16(s, v & 0xFFFF);
  PutU16(s, v >> 16);
}

}  // namespace

void ScreenSurface::Reset(int32_t w, int32_t h) {
  width = w;
  height = h;
  // Rounds the row up to a multiple of four bytes: w = 5 needs 15 and gets 16.
  stride = (w * 3 + 3) & ~3;
  pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(h), 0);
}

bool WriteBmp24(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                int32_t stride) {
  const uint32_t rowBytes = static_cast<uint32_t>((width * 3 + 3) & ~3);
  const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
  std::string out;
  out.reserve(54 + imageBytes);
  out += "BM";
  PutU32(out, 54 + imageBytes);  // file size
  PutU32(out, 0);                // reserved
  PutU32(out, 54);               // offset of the pixels
  PutU32(out, 40);               // BITMAPINFOHEADER
  PutU32(out, static_cast<uint32_t>(width));
  PutU32(out, static_cast<uint32_t>(height));
  PutU16(out, 1);   // planes
  PutU16(out, 24);  // bits per pixel
  PutU32(out, 0);   // no compression
  PutU32(out, imageBytes);
  PutU32(out, 0);  // resolution
  PutU32(out, 0);
  PutU32(out, 0);  // colours used
  PutU32(out, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    // Only the pixel bytes are copied and the padding is written as zeros, so the source stride
    // may differ from the file's row length.
    out.append(reinterpret_cast<const char*>(row), static_cast<size_t>(width) * 3);
    out.append(rowBytes - static_cast<uint32_t>(width) * 3, '\0');
  }
  return WriteFileAtomically(path, out);
}

}  // namespace tavrel
