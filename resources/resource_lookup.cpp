#include "resources/resource_lookup.h"
namespace tavrel {
std::optional<std::string> FetchResource(Engine&, std::string_view) { return std::nullopt; }
}  // namespace tavrel
