#pragma once
// The encoder of SPB pictures (see resources/spb.h).
#include <cstdint>
#include <vector>

#include "core/dib_image.h"

namespace tavrel {
struct DibSection;
}

namespace tavrel::pack {

// One SPB stream from which SpbDecode gives back every pixel of the
// picture exactly; each group of four takes the fewest bits that hold its
// changes. False when the picture is not 24-bit or its width or height
// does not fit in 16 bits.
bool SpbEncode(const DibSection& picture, std::vector<uint8_t>* out);

}  // namespace tavrel::pack
