#pragma once
// The encoder of the archives' LZSS variant (see resources/lzss.h).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrel::pack {

// A stream from which LzssDecode gives back exactly `data`, whatever the
// window's carried-over positions held before: references reach only
// window bytes that the blank prefill or the data itself put there. The
// choice between literals and references is optimal in bits.
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);

}  // namespace tavrel::pack
