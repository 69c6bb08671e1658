#pragma once
// Settings and caches of resource lookup and the archives.
#include <cstdint>
#include <string>
#include <vector>

#include "resources/archive.h"
#include "resources/library_cache.h"
#include "resources/lzss.h"

namespace tavrel {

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
