#include "platform/image/jpeg_decoder.h"
namespace tavrel {
bool DecodeJpeg(const uint8_t*, size_t, DibSection&) { return false; }
}  // namespace tavrel
