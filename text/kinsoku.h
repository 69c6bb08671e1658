#pragma once
// Japanese line breaking: the characters that may not end a line, those
// that may not begin one, and how many characters ahead are bound to the
// one just placed. Text output, choices and text sprites share it.
#include <cstdint>
#include <string_view>

namespace tavrel {

// A double-byte character as one number: lead byte high, trail byte low.
inline uint16_t SjisCharCode(unsigned char lead, unsigned char trail) {
  return static_cast<uint16_t>(lead << 8 | trail);
}

// True when the string of characters (double-byte ones whole, single bytes
// skipped) holds the double-byte character c.
bool SjisSetHolds(std::string_view set, uint16_t c);

// Of the double-byte characters chars[0] … chars[count − 1], chars[0] being
// the one just placed, how many after the first are bound to it: starting
// with (chars[0], chars[1]), a pair is bound when the first may not end a
// line or the second may not begin one; counting stops at the first pair
// that is not.
int32_t CountBoundCharacters(const uint16_t* chars, int32_t count);

}  // namespace tavrel
