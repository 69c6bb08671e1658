// Fuzz target: arbitrary bytes as an SPB picture stream. The picture must
// exist exactly when the declared size is usable, with that size; a decoded
// picture must come back unchanged through the author tool's encoder. A
// crash, a sanitizer report or a mismatch is a finding. Declared sizes
// above 16,384 pixels are skipped: every path of the format shows in
// smaller pictures, and large ones only cost time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/dib_image.h"
#include "resources/spb.h"
#include "tools/pack/spb_encoder.h"

namespace {

// The first 32 bits as the decoder reads them: past the end, 1 bits.
uint32_t DeclaredBits(const uint8_t* data, size_t size) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (i < size ? data[i] : 0xFF);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint32_t declared = DeclaredBits(data, size);
  const int32_t width = static_cast<int32_t>(declared >> 16), height = static_cast<int32_t>(declared & 0xFFFF);
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > (uint64_t{1} << 14)) return 0;

  tavrel::DibSection picture;
  const bool decoded = tavrel::SpbDecode(data, size, picture);
  if (decoded != (width > 0 && height > 0) || decoded != picture.exists) std::abort();
  if (!decoded) return 0;
  if (picture.width != width || picture.height != height || picture.BitCount() != 24 ||
      picture.bits.size() != static_cast<size_t>(picture.Stride()) * static_cast<size_t>(height)) {
    std::abort();
  }

  std::vector<uint8_t> stream;
  if (!tavrel::pack::SpbEncode(picture, &stream)) std::abort();
  tavrel::DibSection again;
  if (!tavrel::SpbDecode(stream.data(), stream.size(), again) || again.bits != picture.bits) std::abort();
  return 0;
}
