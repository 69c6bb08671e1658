#include "platform/image/jpeg_decoder.h"

#include <cstring>
#include <turbojpeg.h>

#include "core/dib_image.h"

namespace tavrel {
namespace {

// Bottom-up rows land straight in the bitmap's memory, in its byte order.
// LIMITSCANS refuses progressive files with absurd numbers of scans, which
// would otherwise take minutes to decode.
constexpr int kDecodeFlags = TJFLAG_BOTTOMUP | TJFLAG_LIMITSCANS;

// libjpeg's warning when the data ends before the picture does. The decoder
// fills the missing part with grey and finishes with a warning; such a file
// counts as unreadable. Other warnings (stray bytes before a marker, a
// damaged block) leave a complete, if partly garbled, picture and are
// accepted, as such files are common. TurboJPEG keeps the text of a call's
// first warning, which for a cut file is this one.
constexpr char kDataEndedEarly[] = "Premature end of JPEG file";

struct Decompressor {
  tjhandle handle = tjInitDecompress();
  ~Decompressor() {
    if (handle != nullptr) tjDestroy(handle);
  }
};

bool DataEndedEarly(tjhandle handle) {
  const char* message = tjGetErrorStr2(handle);
  return message != nullptr && std::strncmp(message, kDataEndedEarly, sizeof kDataEndedEarly - 1) == 0;
}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DibSection& out) {
  out.Free();
  if (data == nullptr || size == 0) return false;
  Decompressor d;
  if (d.handle == nullptr) return false;
  // A stream that holds only tables "succeeds" without a size: width and
  // height must come out positive.
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(d.handle, data, size, &width, &height, &subsampling, &colorspace) != 0) return false;
  if (width <= 0 || height <= 0) return false;
  // Create refuses sizes beyond the picture limit, before anything is decoded.
  if (!out.Create(width, height, 24)) return false;
  if (tjDecompress2(d.handle, data, size, out.bits.data(), width, static_cast<int>(out.Stride()), height, TJPF_BGR,
                    kDecodeFlags) != 0) {
    if (tjGetErrorCode(d.handle) != TJERR_WARNING || DataEndedEarly(d.handle)) {
      out.Free();
      return false;
    }
  }
  return true;
}

}  // namespace tavrel
