#pragma once
// Data that outlives a play-through, kept apart from the save slots: the read
// flags, the label and file logs, and the global variables.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tavrel {

struct Engine;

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

// The stored form of a name: upper case byte by byte (the second byte of a
// two-byte character included, as the original did), '/' turned into '\'.
std::string LogForm(std::string_view name);
bool LogContains(const NameLog& log, std::string_view name);
void LogAdd(NameLog& log, std::string_view name);

// Log file content and its parsing, exposed for tests and tools.
std::string EncodeLogFile(const NameLog& log);
void DecodeLogFile(std::string_view data, NameLog& log);

struct PersistentState {
  ReadFlags readFlags;
  NameLog labelLog;
  NameLog fileLog;
  bool kidokuMode = true;  // KidokuMode: skipping stops at unread text
  bool fileLogOn = false;  // filelog
  bool labelLogOn = false; // labellog
  bool globalOn = false;   // globalon
};

// The global variables in "gloval.sav" form, and back.
std::string EncodeGlobalVariables(const Engine& e);
void DecodeGlobalVariables(Engine& e, std::string_view data);

// Reads "gloval.sav" from the save folder (all globals cleared when absent).
void ReadGlobalVariables(Engine& e);
// Creates the read-flag bitmap for the current script and reads "kidoku.dat".
void CreateReadFlags(Engine& e);
// Reads the logs whose switches are on (after the define phase).
void ReadLogs(Engine& e);
// Writes the read flags, the global variables and the logs, as far as each
// is switched on.
void WritePersistentData(Engine& e);

}  // namespace tavrel
