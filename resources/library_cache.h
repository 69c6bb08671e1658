#pragma once
// The LibraryCache: up to 256 plug-in libraries, each loaded once by its file
// name and kept until exit.
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

class PathResolver;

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

}  // namespace tavrel
