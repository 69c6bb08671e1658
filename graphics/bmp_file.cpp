/*
 * Moves bitmaps between disk and memory: whole files pass through a string, while DibSection
 * parses and encodes the BMP bytes.
 */
#include "graphics/bmp_file.h"

#include "core/dib_image.h"
#include "platform/files/file_io.h"

namespace tavrel {

bool LoadBmpFile(DibSection& dib, const std::string& path) {
  // Freed before reading, so a failed read cannot leave the previous picture in place.
  dib.Free();
  std::string content;
  if (!ReadWholeFile(path, &content)) return false;
  if (!dib.LoadBmpMemory(reinterpret_cast<const uint8_t*>(content.data()), content.size())) {
    // The file exists, but no bitmap can be made of it.
    dib.Free();
  }
  return true;
}

bool SaveBmpFile(const DibSection& dib, const std::string& path) {
  if (!dib.exists) return false;
  return WriteFileAtomically(path, dib.EncodeBmp());
}

bool LoadBmp(DibImage& image, const std::string& path) {
  image.Release();
  return LoadBmpFile(image.dib, path);
}

}  // namespace tavrel
