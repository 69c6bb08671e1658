#pragma once
// JPEG pictures (libjpeg-turbo, TurboJPEG API).
#include <cstddef>
#include <cstdint>

#include "core/dib_image.h"

namespace tavrel {

struct DibSection;

// Decodes a JPEG file image into a 24-bit picture of its pixel size; false
// (and no picture) when the bytes are no JPEG, end before the picture does,
// use a colour space without an RGB conversion (CMYK), or the size is
// refused. The size is checked before anything is decoded.
bool DecodeJpeg(const uint8_t* data, size_t size, DibSection& out);

}  // namespace tavrel
