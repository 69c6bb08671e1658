#pragma once
// JPEG pictures (libjpeg-turbo, TurboJPEG API).
#include <cstddef>
#include <cstdint>

namespace tavrel {

struct DibSection;

// Decodes a JPEG file image into a 24-bit picture of its pixel size; false
// when the bytes are no JPEG or the size is refused.
bool DecodeJpeg(const uint8_t* data, size_t size, DibSection& out);

}  // namespace tavrel
