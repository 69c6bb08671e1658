#include "tools/pack/spb_encoder.h"

#include <algorithm>
#include <bit>

#include "core/dib_image.h"
#include "resources/spb.h"
#include "tools/pack/bit_writer.h"

namespace tavrel::pack {
namespace {

// The code k of a change d of the running value: odd codes add, even codes
// subtract. The change is taken modulo 256 (only the low 8 bits of the
// running value make the pixel), in -127 … 128.
uint32_t ChangeCode(uint8_t from, uint8_t to) {
  int d = static_cast<uint8_t>(to - from);
  if (d > 128) d -= 256;
  return d > 0 ? static_cast<uint32_t>(2 * d - 1) : static_cast<uint32_t>(-2 * d);
}

void EncodePlane(const DibSection& picture, int channel, BitWriter& out) {
  // The plane's values in serpentine order.
  std::vector<uint8_t> values;
  values.reserve(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* row = picture.Row(y) + channel;
    if (y % 2 == 0) {
      for (int32_t x = 0; x < picture.width; ++x) values.push_back(row[x * 3]);
    } else {
      for (int32_t x = picture.width; x-- > 0;) values.push_back(row[x * 3]);
    }
  }

  uint8_t v = values[0];
  out.Put(v, 8);
  for (size_t i = 1; i < values.size(); i += 4) {
    // A group past the last pixel repeats the running value, which costs
    // nothing extra and is never stored.
    uint8_t pixels[4];
    uint32_t codes[4];
    unsigned bitCount = 0;
    uint8_t running = v;
    for (size_t j = 0; j < 4; ++j) {
      pixels[j] = i + j < values.size() ? values[i + j] : running;
      codes[j] = ChangeCode(running, pixels[j]);
      running = pixels[j];
      bitCount = std::max(bitCount, static_cast<unsigned>(std::bit_width(codes[j])));
    }
    v = running;
    if (bitCount >= kSpbRawBits) {
      out.Put(6, 3);
      for (uint8_t p : pixels) out.Put(p, 8);
      continue;
    }
    if (bitCount == 0) {
      out.Put(0, 3);
    } else if (bitCount <= 2) {
      out.Put(7, 3);
      out.Put(bitCount - 1, 1);
    } else {
      out.Put(bitCount - 2, 3);
    }
    if (bitCount > 0) {
      for (uint32_t k : codes) out.Put(k, bitCount);
    }
  }
}

}  // namespace

bool SpbEncode(const DibSection& picture, std::vector<uint8_t>* out) {
  if (!picture.exists || picture.BitCount() != 24 || picture.width <= 0 || picture.height <= 0 ||
      picture.width > 0xFFFF || picture.height > 0xFFFF) {
    return false;
  }
  BitWriter bits;
  bits.Reserve(picture.bits.size() / 2 + 16);
  bits.Put(static_cast<uint32_t>(picture.width), 16);
  bits.Put(static_cast<uint32_t>(picture.height), 16);
  for (int channel = 0; channel < 3; ++channel) EncodePlane(picture, channel, bits);
  *out = bits.Finish();
  return true;
}

}  // namespace tavrel::pack
