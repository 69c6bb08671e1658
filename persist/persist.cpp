/*
 * Loads and stores the data that outlives a play-through, with one file in the save folder for
 * each of the read flags, the global variables, the label log and the file log. CreateReadFlags,
 * ReadGlobalVariables and ReadLogs bring the files into the engine, and WritePersistentData writes
 * back what exists or is switched on. Each Encode function and its Decode partner must change
 * together, because the formats carry no version mark. Log names pass through LogForm both when
 * added and when looked up, so spellings that differ in case or slash meet in one entry.
 */
#include "persist/persist.h"

#include <cstdio>
#include <cstdlib>

#include "core/engine.h"
#include "interp/container_keys.h"
#include "interp/interp_state.h"
#include "persist/persist_state.h"
#include "platform/files/file_io.h"

namespace tavrel {
namespace {

// These are the names on disk; respelling one would leave players' existing files unread.
constexpr const char* kReadFlagsFile = "kidoku.dat";
constexpr const char* kGlobalsFile = "gloval.sav";
constexpr const char* kLabelLogFile = "Tavrllog.dat";
constexpr const char* kFileLogFile = "Tavrflog.dat";

void AppendEntry(NameLog& log, std::string entry) {
  // The set takes its copy before the string is moved into the vector. A duplicate from a log file
  // stays in entries but is held once in the index.
  log.index.insert(entry);
  log.entries.push_back(std::move(entry));
}

bool ReadSaveFile(Engine& e, const char* name, std::string* out, size_t maxBytes = static_cast<size_t>(-1)) {
  std::optional<std::string> path = e.folders.save.Find(name);
  return path && ReadFilePrefix(*path, maxBytes, out);
}

void WriteSaveFile(Engine& e, const char* name, std::string_view data) {
  // A file that cannot be written is skipped silently; the previous one stays.
  WriteFileAtomically(e.folders.save.PathForWrite(name), data);
}

// The file's entries replace the log; without a file the log keeps what the
// define phase recorded.
void ReadLog(Engine& e, const char* fileName, NameLog& log) {
  std::string data;
  if (!ReadSaveFile(e, fileName, &data)) return;
  log.Clear();
  DecodeLogFile(data, log);
}

}  // namespace

// For example, "bg/sky.bmp" becomes "BG\SKY.BMP".
std::string LogForm(std::string_view name) {
  std::string s(name);
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == '/') c = '\\';
  }
  return s;
}

bool LogContains(const NameLog& log, std::string_view name) { return log.index.count(LogForm(name)) != 0; }

void LogAdd(NameLog& log, std::string_view name) {
  std::string entry = LogForm(name);
  // A known name leaves the log as it is, so entries keep the order in which they were first
  // recorded.
  if (log.index.count(entry) || static_cast<int32_t>(log.entries.size()) >= kMaxLogEntries) return;
  AppendEntry(log, std::move(entry));
}

// The count stands in plain digits on its own line, followed by the quoted entries without
// separators. Their bytes are XORed with kLogFileKey, which DecodeLogFile undoes by the same
// operation.
std::string EncodeLogFile(const NameLog& log) {
  std::string out = std::to_string(log.entries.size()) + "\n";
  for (const std::string& entry : log.entries) {
    out += '"';
    for (char c : entry) out += static_cast<char>(static_cast<uint8_t>(c) ^ kLogFileKey);
    out += '"';
  }
  return out;
}

void DecodeLogFile(std::string_view data, NameLog& log) {
  // The count, as "%d\n" reads it: blanks, a decimal number, blanks.
  size_t p = 0;
  auto skipSpace = [&] {
    while (p < data.size() && (data[p] == ' ' || data[p] == '\t' || data[p] == '\n' || data[p] == '\r' ||
                               data[p] == '\v' || data[p] == '\f')) {
      ++p;
    }
  };
  skipSpace();
  std::string digits;
  if (p < data.size() && (data[p] == '-' || data[p] == '+')) digits += data[p++];
  while (p < data.size() && data[p] >= '0' && data[p] <= '9' && digits.size() < 12) digits += data[p++];
  // The 12-character cap keeps the number within range for atoll. Without digits the count is 0,
  // and a negative one skips the loop, so both give an empty log.
  long long count = std::atoll(digits.c_str());
  skipSpace();
  // A count beyond the log's limit is cut to it.
  if (count > kMaxLogEntries) count = kMaxLogEntries;
  // The count decides how many entries are made: with a count of 3 and two quoted strings, the
  // third entry is empty.
  for (long long i = 0; i < count; ++i) {
    std::string entry;
    if (p < data.size() && data[p] == '"') {
      ++p;
      while (p < data.size() && data[p] != '"') {
        // Bytes beyond the limit are dropped, but p still runs to the closing quote so that the
        // next entry starts at the right place.
        if (entry.size() < kMaxLogEntryBytes) entry += static_cast<char>(static_cast<uint8_t>(data[p]) ^ kLogFileKey);
        ++p;
      }
      if (p < data.size()) ++p;  // the closing quote
    }
    AppendEntry(log, std::move(entry));
  }
}

// Each record is the number in four bytes, lowest first, then the string and a NUL: 258 with "ab"
// gives 02 01 00 00 61 62 00. No variable numbers are stored, so the file must be read with the
// same globalBorder it was written with.
std::string EncodeGlobalVariables(const Engine& e) {
  std::string out;
  for (int32_t n = e.vars.globalBorder; n < kVarCount; ++n) {
    uint32_t v = static_cast<uint32_t>(e.vars.num[n]);
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    const std::string& s = e.vars.str[n];
    // A NUL inside the string would end the record early and shift all that follow.
    out.append(s.c_str());  // up to its first NUL
    out += '\0';
  }
  return out;
}

void DecodeGlobalVariables(Engine& e, std::string_view data) {
  size_t p = 0;
  for (int32_t n = e.vars.globalBorder; n < kVarCount; ++n) {
    uint32_t v = 0;
    if (p + 4 <= data.size()) {
      for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(data[p + i])) << (8 * i);
      p += 4;
    } else {
      // With fewer than four bytes left, the rest is ignored: this and all later variables become
      // 0 and empty. Empty data therefore clears every global.
      p = data.size();
    }
    e.vars.num[n] = static_cast<int32_t>(v);
    size_t end = data.find('\0', p);
    if (end == std::string_view::npos) end = data.size();
    e.vars.str[n].assign(data.substr(p, end - p));
    p = end < data.size() ? end + 1 : end;
  }
}

void ReadGlobalVariables(Engine& e) {
  std::string data;
  // Whatever a failed read left behind is dropped, so decoding clears the globals.
  if (!ReadSaveFile(e, kGlobalsFile, &data)) data.clear();
  DecodeGlobalVariables(e, data);
}

void CreateReadFlags(Engine& e) {
  ReadFlags& flags = e.persist.readFlags;
  // One bit per script byte: 1000 bytes of script need 125 bytes of flags.
  flags.bits.assign(static_cast<size_t>(e.script.length / 8), 0);
  std::string data;
  // Reading no more than the bitmap's size keeps the copy below within bounds. A shorter file
  // leaves the remaining flags at 0, which is unread.
  if (ReadSaveFile(e, kReadFlagsFile, &data, flags.bits.size())) {
    std::copy(data.begin(), data.end(), flags.bits.begin());
  }
}

void ReadLogs(Engine& e) {
  if (e.persist.fileLogOn) ReadLog(e, kFileLogFile, e.persist.fileLog);
  if (e.persist.labelLogOn) ReadLog(e, kLabelLogFile, e.persist.labelLog);
}

void WritePersistentData(Engine& e) {
  PersistentState& p = e.persist;
  if (p.readFlags.Exists()) {
    WriteSaveFile(e, kReadFlagsFile,
                  std::string_view(reinterpret_cast<const char*>(p.readFlags.bits.data()), p.readFlags.bits.size()));
  }
  if (p.globalOn) WriteSaveFile(e, kGlobalsFile, EncodeGlobalVariables(e));
  // The environment file of the player's menu settings is written here once
  // the settings exist.
  if (p.fileLogOn) WriteSaveFile(e, kFileLogFile, EncodeLogFile(p.fileLog));
  if (p.labelLogOn) WriteSaveFile(e, kLabelLogFile, EncodeLogFile(p.labelLog));
  e.folders.save.ForgetListings();
}

}  // namespace tavrel
