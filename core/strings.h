#pragma once
// Small text helpers for ASCII within Shift-JIS text: a byte below 0x80 is
// always a character of its own, so these never split a double-byte one
// when they only touch ASCII letters and blanks.
#include <string_view>

namespace tavrel {

// The ASCII letter lowered; every other byte as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The text without the spaces, tabs and carriage returns at either end.
constexpr std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace tavrel
