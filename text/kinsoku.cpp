/*
 * Finds how many characters must stay with the one just placed, by testing neighbouring pairs
 * against two Shift-JIS sets.
 */
#include "text/kinsoku.h"

#include "platform/text_encoding.h"

namespace tavrel {
namespace {

// Characters that may not end a line: （［｛「『
constexpr std::string_view kNoLineEnd = "\x81\x69\x81\x6d\x81\x6f\x81\x75\x81\x77";
// Characters that may not begin a line: 、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』
constexpr std::string_view kNoLineStart =
    "\x81\x41\x81\x42\x81\x43\x81\x44\x81\x45\x81\x48\x81\x49\x81\x4a\x81\x4b\x81\x52\x81\x53\x81\x54\x81"
    "\x55\x81\x58\x81\x5b\x81\x6a\x81\x6e\x81\x70\x81\x76\x81\x78";

}  // namespace

bool SjisSetHolds(std::string_view set, uint16_t c) {
  for (size_t i = 0; i + 1 < set.size();) {
    const unsigned char lead = static_cast<unsigned char>(set[i]);
    // Stepping by whole characters keeps a trail byte from being read as a lead.
    if (!IsSjisLead(lead)) {
      ++i;
      continue;
    }
    if (SjisCharCode(lead, static_cast<unsigned char>(set[i + 1])) == c) return true;
    i += 2;
  }
  return false;
}

int32_t CountBoundCharacters(const uint16_t* chars, int32_t count) {
  int32_t bound = 0;
  for (int32_t k = 0; k + 1 < count; ++k) {
    // For 「あ。い the pairs 「あ and あ。 are bound and 。い is not, so the result is 2. A count of 0 or 1
    // gives 0.
    if (!SjisSetHolds(kNoLineEnd, chars[k]) && !SjisSetHolds(kNoLineStart, chars[k + 1])) break;
    ++bound;
  }
  return bound;
}

}  // namespace tavrel
