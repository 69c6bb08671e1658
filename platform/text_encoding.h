#pragma once
// Shift-JIS (code page 932) at the edges of the engine. Script text, names
// and strings stay Shift-JIS bytes inside; they are converted only where they
// leave: file names handed to the OS, text shown by the window system,
// standard error and the transcript.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// A byte that starts a two-byte Shift-JIS character.
inline bool IsSjisLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
inline bool IsSjisLead(char b) { return IsSjisLead(static_cast<unsigned char>(b)); }

// Lower-cases the ASCII letters of a Shift-JIS string, stepping over
// double-byte characters whole.
std::string LowerSjis(std::string_view text);

// Writes the number in full-width Shift-JIS digits: "－" (0x81 0x7C) for a
// negative value, then "０" … "９" (0x82 0x4F …) without leading zeros.
// Returns the length; out must hold 22 bytes.
int FullWidthNumber(int32_t value, char* out);

// Converts Shift-JIS to UTF-8. A byte sequence that is not valid Shift-JIS
// becomes U+FFFD for its first byte, and the conversion goes on.
std::string SjisToUtf8(std::string_view sjis);
// Converts UTF-8 to Shift-JIS; characters without a Shift-JIS form become '?'.
std::string Utf8ToSjis(std::string_view utf8);
// Converts UTF-8 to Shift-JIS; false when some character has no Shift-JIS
// form (the output then holds '?' for it).
bool Utf8ToSjisExact(std::string_view utf8, std::string* out);

}  // namespace tavrel
