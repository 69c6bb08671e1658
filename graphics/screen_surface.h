#pragma once
// The picture the window shows: 24-bit, rows bottom-up and padded to four
// bytes, each pixel blue, green, red.
#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

struct ScreenSurface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  std::vector<uint8_t> pixels;

  // Makes it width x height and black.
  void Reset(int32_t w, int32_t h);
};

// Writes a 24-bit bottom-up BGR picture as a BMP file; false on failure.
bool WriteBmp24(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
                int32_t stride);

}  // namespace tavrel
