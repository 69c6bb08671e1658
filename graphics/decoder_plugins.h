#pragma once
// Picture decoder plug-ins registered with spi (GetPicture).
#include <string>
#include <string_view>

namespace tavrel {

struct Engine;
struct DibSection;

// Decodes the picture file at `path` with the plug-in library `plugIn`
// (Shift-JIS, as registered); false when the plug-in or its call fails.
bool DecodeWithPlugIn(Engine& e, std::string_view plugIn, const std::string& path, DibSection& out);

}  // namespace tavrel
