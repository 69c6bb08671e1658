#pragma once
// Settings and caches of resource lookup, the archives and the plug-in
// libraries.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/path_resolver.h"

namespace tavrel {

class PathResolver;

// The LibraryCache: up to 256 plug-in libraries, each loaded once by its file
// name and kept until exit.
constexpr int kLibraryCacheSlots = 256;

class LibraryCache {
 public:
  LibraryCache() = default;
  LibraryCache(const LibraryCache&) = delete;
  LibraryCache& operator=(const LibraryCache&) = delete;
  ~LibraryCache();

  // The export of the library named `fileName` (Shift-JIS, as the script
  // wrote it), loading the library into the next free slot on first use.
  // A name "x.dll" is looked for as "x.so" first, then as given, through
  // the resolver. Null when the export is missing, the library cannot be
  // loaded, or all slots are taken.
  void* GetProc(PathResolver& resolver, std::string_view fileName, const char* exportName);
  void UnloadAll();

 private:
  struct Slot {
    std::string name;
    void* handle = nullptr;
  };
  std::vector<Slot> slots_;
};

// Archives.
enum ArchiveKind : uint8_t { kStored = 0, kSpb = 1, kLzss = 2 };

enum class ArchiveFormat : uint8_t { kZrc, kPlain };

// Names longer than this are stepped over without being indexed: no script
// string can be that long, and a name without its terminating zero must not
// grow without bound.
constexpr size_t kMaxArchiveNameBytes = 4096;

// One archive file's entries by name. The first entry of a name wins.
// Entries whose data would lie beyond the end of the file are left out,
// and so is everything from the first read that fails (the index is then
// `cutShort`): neither can be extracted.
struct ArchiveIndex {
  struct Entry {
    uint8_t kind = kStored;
    uint64_t offset = 0;  // absolute file position
    uint32_t compressedSize = 0;
    uint32_t originalSize = 0;
  };
  std::unordered_map<std::string, Entry> entries;
  bool cutShort = false;
};

// The indexes of the archive files seen so far, keyed by path, format and
// shift; an index is read again when its file changes size or time.
class ArchiveIndexCache {
 public:
  // The index of the regular file at `path`; null when it cannot be opened.
  const ArchiveIndex* Get(const std::string& path, ArchiveFormat format, int32_t shift);
  void Clear() { cache_.clear(); }

 private:
  struct Cached {
    int64_t size = -1;
    int64_t mtimeNs = -1;
    ArchiveIndex index;
  };
  std::unordered_map<std::string, Cached> cache_;
};

// LZSS.
constexpr int kLzssWindowSize = 256;
// Window positions 0 … kLzssStartPosition - 1 hold blanks at the start of
// every decode, and writing starts at kLzssStartPosition.
constexpr int kLzssStartPosition = 239;
// A literal code takes 9 bits, a reference 13 and yields 2 … 17 bytes.
constexpr int kLzssMinMatch = 2;
constexpr int kLzssMaxMatch = 17;

// The window, whose last 17 bytes carry over from one decode to the next:
// archives written against that rule decode the same.
struct LzssWindow {
  uint8_t bytes[kLzssWindowSize] = {};
};

// Resource lookup.
constexpr int kMaxUnpackers = 50;

struct ArchiveSettings {
  bool on = false;          // zrc, zr2, zr3
  int32_t shift = 0;        // zr2: 1, zr3: 2
  std::string mainFolder;   // zrcdir; empty = the game folder
  std::string extraFolder;  // addzrcdir; empty = none
};

struct ResourceState {
  ArchiveSettings archive;
  // arc registrations, lower-cased: "archive path|plug-in file".
  std::vector<std::string> unpackers;
  LibraryCache unpackerLibraries;
  LibraryCache decoderLibraries;
  LzssWindow lzss;
  // Indexes of the engine's archives and of the built-in reader's, kept
  // for the whole run.
  ArchiveIndexCache archiveIndexes;
};

}  // namespace tavrel
