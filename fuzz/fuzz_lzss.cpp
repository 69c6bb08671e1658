// Fuzz target: arbitrary bytes as an LZSS stream, decoded twice through one
// window (as consecutive extractions share it), then as data through the
// author tool's encoder and back. A crash, a sanitizer report, an output
// beyond 17 bytes per 13 input bits, or a round trip that does not give the
// data back is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "resources/lzss.h"
#include "resources/resource_state.h"
#include "tools/pack/lzss_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t bound = size * 8 / 13 * tavrel::kLzssMaxMatch + tavrel::kLzssMaxMatch;
  tavrel::LzssWindow window;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint8_t> out;
    tavrel::LzssDecode(window, data, size, out);
    if (out.size() > bound) std::abort();
  }

  std::vector<uint8_t> stream = tavrel::pack::LzssEncode(data, size);
  if (stream.size() > (size * 9 + 7) / 8) std::abort();  // never worse than literals
  std::vector<uint8_t> back;
  tavrel::LzssDecode(window, stream.data(), stream.size(), back);
  if (back.size() != size || (size > 0 && !std::equal(back.begin(), back.end(), data))) std::abort();
  return 0;
}
