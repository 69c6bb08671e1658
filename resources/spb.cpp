#include "resources/spb.h"
namespace tavrel {
bool SpbDecode(const uint8_t*, size_t, DibSection&) { return false; }
}  // namespace tavrel
