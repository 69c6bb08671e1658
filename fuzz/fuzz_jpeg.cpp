// Fuzz target: arbitrary bytes as a JPEG file image, decoded with
// DecodeJpeg. Refusal is an ordinary outcome; a crash, a sanitizer report,
// a leak, or a picture that is not the 24-bit, upright bitmap of its
// declared size is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/dib_image.h"
#include "platform/image/jpeg_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrel;
  DibSection picture;
  if (!DecodeJpeg(data, size, picture)) {
    if (picture.exists) std::abort();
    return 0;
  }
  if (!picture.exists || picture.BitCount() != 24 || picture.width <= 0 || picture.height <= 0 ||
      picture.infoHeader.biHeight != picture.height ||
      picture.bits.size() != static_cast<size_t>(picture.Stride()) * static_cast<size_t>(picture.height) ||
      picture.bits.size() > kMaxPictureBytes) {
    std::abort();
  }
  return 0;
}
