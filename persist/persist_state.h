#pragma once
// The data that outlives a play-through: the read flags, the label and file
// logs, and the switches of the global variables.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrel {

constexpr int32_t kMaxLogEntries = 10000;
constexpr size_t kMaxLogEntryBytes = 511;

// One bit per byte of the ScriptImage; empty until kidokuskip creates it.
struct ReadFlags {
  std::vector<uint8_t> bits;
  bool Exists() const { return !bits.empty(); }
  bool IsRead(int32_t pos) const {
    return pos >= 0 && static_cast<size_t>(pos / 8) < bits.size() &&
           (bits[static_cast<size_t>(pos / 8)] >> (pos % 8) & 1) != 0;
  }
  void MarkRead(int32_t pos) {
    if (pos >= 0 && static_cast<size_t>(pos / 8) < bits.size()) {
      bits[static_cast<size_t>(pos / 8)] |= static_cast<uint8_t>(1u << (pos % 8));
    }
  }
};

// The label log or the file log. Entries are kept in their stored form:
// upper case, with '\' for '/'. At most 10,000 entries; later names are not
// recorded once it is full.
struct NameLog {
  std::vector<std::string> entries;
  std::unordered_set<std::string> index;
  void Clear() {
    entries.clear();
    index.clear();
  }
};

struct PersistentState {
  ReadFlags readFlags;
  NameLog labelLog;
  NameLog fileLog;
  bool kidokuMode = true;  // KidokuMode: skipping stops at unread text
  bool fileLogOn = false;  // filelog
  bool labelLogOn = false; // labellog
  bool globalOn = false;   // globalon
};

}  // namespace tavrel
