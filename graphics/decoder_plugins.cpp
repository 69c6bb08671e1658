#include "graphics/decoder_plugins.h"
namespace tavrel {
bool DecodeWithPlugIn(Engine&, std::string_view, const std::string&, DibSection&) { return false; }
}  // namespace tavrel
