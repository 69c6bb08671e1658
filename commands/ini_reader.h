#pragma once
// Reading one value from an INI file, as the Windows profile reader does:
// sections and keys compared without regard to ASCII case, blanks around
// keys and values trimmed, a value in matching quotes taken without them,
// lines starting with ';' ignored.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

std::optional<std::string> IniLookup(std::string_view content, std::string_view section, std::string_view key);

}  // namespace tavrel
