/*
 * Walks the INI text once, line by line, remembering only whether the last section header matched,
 * and returns the first matching key's value. Keys before any header are never matched, and a
 * section that appears twice is searched in both places. A key that is present but empty gives an
 * empty string, an absent one gives nullopt.
 */
#include "commands/ini_reader.h"

#include "core/strings.h"
#include "platform/text_encoding.h"

namespace tavrel {
namespace {

// The length of the character that starts at s[i].
size_t CharLength(std::string_view s, size_t i, IniEncoding encoding) {
  // A lead byte that ends the text counts as one byte, so stepping never passes the end.
  return encoding == IniEncoding::kShiftJis && IsSjisLead(s[i]) && i + 1 < s.size() ? 2 : 1;
}

bool SameIgnoringCase(std::string_view a, std::string_view b, IniEncoding encoding) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size();) {
    size_t len = CharLength(a, i, encoding);
    if (len == 2) {
      // Both bytes must match exactly: folding the second would make different characters equal.
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
    } else if (AsciiLower(a[i]) != AsciiLower(b[i])) {
      return false;
    }
    i += len;
  }
  return true;
}

// The first ']' that is a character of its own.
size_t FindSectionEnd(std::string_view line, IniEncoding encoding) {
  for (size_t i = 0; i < line.size(); i += CharLength(line, i, encoding)) {
    if (line[i] == ']') return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::optional<std::string> IniLookup(std::string_view content, std::string_view section, std::string_view key,
                                     IniEncoding encoding) {
  bool inSection = false;
  while (!content.empty()) {
    size_t lf = content.find('\n');
    std::string_view line = TrimBlanks(content.substr(0, lf));
    content = lf == std::string_view::npos ? std::string_view() : content.substr(lf + 1);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = FindSectionEnd(line, encoding);
      // A header without its closing bracket also ends the current section.
      inSection =
          close != std::string_view::npos && SameIgnoringCase(TrimBlanks(line.substr(1, close - 1)), section, encoding);
      continue;
    }
    if (!inSection) continue;
    // '=' is below every second byte of a two-byte character.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || !SameIgnoringCase(TrimBlanks(line.substr(0, eq)), key, encoding)) continue;
    std::string_view value = TrimBlanks(line.substr(eq + 1));
    // The size check keeps a lone quote from serving as both ends; blanks inside the quotes
    // survive.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace tavrel
