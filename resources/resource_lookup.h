#pragma once
// Finding a named data file that is not on disk: in the engine's archives,
// through the built-in "tavrunarc.dll" reader, or through unpacker plug-ins.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

struct Engine;

// The data file as an extracted copy in TempDir (under its base name); the
// path of the copy, or nullopt when nothing holds the file.
std::optional<std::string> FetchResource(Engine& e, std::string_view name);

}  // namespace tavrel
