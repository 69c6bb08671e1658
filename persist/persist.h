#pragma once
// Data that outlives a play-through, kept apart from the save slots: the read
// flags, the label and file logs, and the global variables.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "persist/persist_state.h"

namespace tavrel {

struct Engine;

// The stored form of a name: upper case byte by byte (the second byte of a
// two-byte character included, so that logs written by other versions
// compare equal), '/' turned into '\'.
std::string LogForm(std::string_view name);
bool LogContains(const NameLog& log, std::string_view name);
void LogAdd(NameLog& log, std::string_view name);

// Log file content and its parsing, exposed for tests and tools.
std::string EncodeLogFile(const NameLog& log);
void DecodeLogFile(std::string_view data, NameLog& log);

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
