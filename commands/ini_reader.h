#pragma once
// Reading one value from an INI file, in the INI rules games were written
// against:
// sections and keys compared without regard to ASCII case, blanks around
// keys and values trimmed, a value in matching quotes taken without them,
// lines starting with ';' ignored.
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// The encoding of the file and of the names looked up. In Shift-JIS the
// second byte of a two-byte character may look like an ASCII letter or like
// ']', so characters are stepped over whole; in UTF-8 no byte of a longer
// character is ASCII.
enum class IniEncoding { kShiftJis, kUtf8 };

std::optional<std::string> IniLookup(std::string_view content, std::string_view section, std::string_view key,
                                     IniEncoding encoding = IniEncoding::kShiftJis);

}  // namespace tavrel
