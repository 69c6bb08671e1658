#include "graphics/decoder_plugins.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/drawing.h"
#include "plugins/tavrel_plugin.h"

namespace tavrel {
namespace {

constexpr size_t kInfoHeaderBytes = 40;

// The two blocks a successful call hands over; the engine owns them and
// releases them with free whatever becomes of the picture.
struct PlugInBlocks {
  void* info = nullptr;
  void* bits = nullptr;
  ~PlugInBlocks() {
    std::free(info);
    std::free(bits);
  }
};

// The usable size of a block the plug-in allocated with malloc. The plug-in
// says nothing about the sizes of its blocks, and its header may lie; every
// read below stays within what the blocks really hold.
size_t BlockBytes(void* block) { return malloc_usable_size(block); }

template <typename T>
T Field(const uint8_t* header, size_t at) {
  T value;
  std::memcpy(&value, header + at, sizeof value);
  return value;
}

// The BITMAPINFOHEADER at the start of the info block, in the plug-in's
// (native) byte order.
BitmapInfoHeader ReadInfoHeader(const uint8_t* p) {
  BitmapInfoHeader h;
  h.biSize = Field<uint32_t>(p, 0);
  h.biWidth = Field<int32_t>(p, 4);
  h.biHeight = Field<int32_t>(p, 8);
  h.biPlanes = Field<uint16_t>(p, 12);
  h.biBitCount = Field<uint16_t>(p, 14);
  h.biCompression = Field<uint32_t>(p, 16);
  h.biSizeImage = Field<uint32_t>(p, 20);
  h.biXPelsPerMeter = Field<int32_t>(p, 24);
  h.biYPelsPerMeter = Field<int32_t>(p, 28);
  h.biClrUsed = Field<uint32_t>(p, 32);
  h.biClrImportant = Field<uint32_t>(p, 36);
  return h;
}

// Copies the plug-in's picture into `out`; false when the blocks cannot
// hold what the header describes or the size is refused.
bool CopyPicture(const PlugInBlocks& blocks, DibSection& out) {
  const size_t infoBytes = BlockBytes(blocks.info);
  if (infoBytes < kInfoHeaderBytes) return false;
  const auto* info = static_cast<const uint8_t*>(blocks.info);
  BitmapInfoHeader h = ReadInfoHeader(info);
  if (h.biSize < kInfoHeaderBytes || h.biSize > infoBytes) return false;

  // Rows are bottom-up by the convention; a plug-in that hands over a
  // top-down picture (negative height) gets it turned upright.
  const bool topDown = h.biHeight < 0 && h.biHeight != INT32_MIN;
  const int32_t rows = topDown ? -h.biHeight : h.biHeight;
  if (!out.Create(h.biWidth, rows, h.biBitCount)) return false;
  out.infoHeader = h;
  out.infoHeader.biHeight = rows;

  // The palette stands behind the header: biClrUsed entries, or the depth's
  // number when it is 0; no more than the depth holds are kept.
  const uint64_t entries = h.biClrUsed != 0 ? h.biClrUsed : static_cast<uint64_t>(out.paletteEntries);
  const size_t kept = static_cast<size_t>(std::min<uint64_t>(entries, static_cast<uint64_t>(out.paletteEntries)));
  const size_t bitsBytes = BlockBytes(blocks.bits);
  if (h.biSize + kept * 4 > infoBytes || bitsBytes < out.imageBytes) {
    out.Free();
    return false;
  }
  if (kept != 0) std::memcpy(out.palette.data(), info + h.biSize, kept * 4);

  const auto* bits = static_cast<const uint8_t*>(blocks.bits);
  if (!topDown) {
    std::memcpy(out.bits.data(), bits, out.imageBytes);
    return true;
  }
  const size_t stride = out.Stride();
  for (int32_t y = 0; y < rows; ++y) std::memcpy(out.Row(y), bits + static_cast<size_t>(y) * stride, stride);
  return true;
}

}  // namespace

bool DecodeWithPlugIn(Engine& e, std::string_view plugIn, const std::string& path, DibSection& out) {
  out.Free();
  auto getPicture = reinterpret_cast<TavrGetPictureFunc>(
      e.resources.decoderLibraries.GetProc(e.folders.game, plugIn, "GetPicture"));
  if (getPicture == nullptr) return false;
  PlugInBlocks blocks;
  if (getPicture(path.c_str(), 0, 0, &blocks.info, &blocks.bits, nullptr, 0) != 0) {
    // A failed call hands nothing over: whatever the plug-in left in the
    // two handles is not the engine's to free.
    blocks.info = blocks.bits = nullptr;
    return false;
  }
  if (blocks.info == nullptr || blocks.bits == nullptr) return false;
  return CopyPicture(blocks, out);
}

}  // namespace tavrel
