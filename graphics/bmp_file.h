#pragma once
// Bitmap files on disk: pictures read from and written to files.
#include <string>

#include "core/dib_image.h"

namespace tavrel {

// Reads a bitmap file. False when the file is missing (no bitmap). A file
// that exists but holds no usable bitmap gives true and no bitmap; a file
// whose headers lie is read as DibSection::LoadBmpMemory says.
bool LoadBmpFile(DibSection& dib, const std::string& path);
// Writes the bitmap as a file (atomically); false on failure or when there
// is no bitmap.
bool SaveBmpFile(const DibSection& dib, const std::string& path);
// Reads a bitmap file into the image (released first); false when there is
// none.
bool LoadBmp(DibImage& image, const std::string& path);

}  // namespace tavrel
