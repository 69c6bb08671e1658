#include "resources/lzss.h"
namespace tavrel {
void LzssDecode(LzssWindow&, const uint8_t*, size_t, std::vector<uint8_t>&) {}
}  // namespace tavrel
