#pragma once
// Picture decoder plug-ins registered with spi (GetPicture).
#include <string>
#include <string_view>

#include "core/dib_image.h"

namespace tavrel {

struct Engine;
struct DibSection;

// Decodes the picture file at `path` (a path on disk, handed to the plug-in
// as it is) with the plug-in library `plugIn` (Shift-JIS, as registered),
// loaded once through the engine's decoder library cache. The plug-in's
// header, palette and pixels are copied into `out` and its two blocks
// freed. False, and no picture, when the library or its GetPicture export
// is missing, the call fails, or the blocks do not hold the picture their
// header describes.
bool DecodeWithPlugIn(Engine& e, std::string_view plugIn, const std::string& path, DibSection& out);

}  // namespace tavrel
