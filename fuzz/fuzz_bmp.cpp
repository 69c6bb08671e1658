// Fuzz target: arbitrary bytes as a bitmap file image, read with
// LoadBmpMemory. A bitmap that comes out must be consistent (pixel memory
// of stride × height bytes within the picture limit, every pixel readable);
// a 24- or 8-bit one must also survive being written and read back
// unchanged. A crash, a sanitizer report or a failed check is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/dib_image.h"

namespace {

using namespace tavrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Pixel reads of every pixel for small pictures, of the corners and a few
// rows for large ones, so that one input never takes long.
void ReadPixels(const DibSection& d) {
  const bool small = static_cast<int64_t>(d.width) * d.height <= (int64_t{1} << 16);
  uint32_t sink = 0;
  for (int32_t y = 0; y < d.height; ++y) {
    if (!small && y != 0 && y != d.height - 1 && y != d.height / 2) continue;
    for (int32_t x = 0; x < d.width; ++x) {
      if (!small && x > 64 && x < d.width - 64) x = d.width - 64;
      sink ^= d.PixelRgb(x, y);
    }
  }
  Check(sink != 0xFFFFFFFFu);  // no colour has bits above 24
}

// The pixel memory the header asks for. Pictures up to kMaxPictureBytes are
// allowed, but inputs that would really get more than a few megabytes are
// skipped: clearing hundreds of megabytes per run would slow the fuzzer a
// hundredfold and exercise no other code. Larger requests are refused
// cheaply and stay in.
uint64_t DeclaredBytes(const uint8_t* data, size_t size) {
  auto u32 = [&](size_t at) -> uint32_t {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at + i < size ? data[at + i] : 0) << (8 * i);
    return v;
  };
  const int64_t width = static_cast<int32_t>(u32(18));
  int64_t height = static_cast<int32_t>(u32(22));
  const int64_t bits = u32(28) & 0xFFFF;
  if (height < 0) height = -height;
  if (width <= 0) return 0;
  return static_cast<uint64_t>((bits * width + 31) / 32 * 4) * static_cast<uint64_t>(height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t declared = DeclaredBytes(data, size);
  if (declared > (uint64_t{8} << 20) && declared <= kMaxPictureBytes) return 0;
  DibSection d;
  d.LoadBmpMemory(data, size);
  if (!d.exists) return 0;
  Check(d.width > 0 && d.height > 0);
  Check(d.imageBytes == static_cast<uint64_t>(d.Stride()) * static_cast<uint64_t>(d.height));
  Check(d.bits.size() == d.imageBytes && d.imageBytes <= kMaxPictureBytes);
  Check(d.palette.size() == static_cast<size_t>(d.paletteEntries) * 4);
  ReadPixels(d);

  if ((d.BitCount() != 24 && d.BitCount() != 8) || d.imageBytes > (1u << 20)) return 0;
  const std::string file = d.EncodeBmp();
  DibSection back;
  Check(back.LoadBmpMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  Check(back.width == d.width && back.height == d.height && back.BitCount() == d.BitCount());
  Check(back.bits == d.bits);
  if (d.BitCount() == 8) {
    // The written palette holds the entries the picture was read with.
    const size_t entries = d.infoHeader.biClrUsed == 0 ? 256 : std::min<uint32_t>(d.infoHeader.biClrUsed, 256);
    Check(std::equal(back.palette.begin(), back.palette.begin() + static_cast<std::ptrdiff_t>(entries * 4),
                     d.palette.begin()));
  }
  return 0;
}
