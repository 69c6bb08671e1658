/*
 * Resolves plug-in exports by library name: GetProc searches the slots, and on a miss LoadPlugIn
 * finds and opens the file, whose handle then stays in its slot until UnloadAll.
 */
#include "platform/files/path_resolver.h"
#include "platform/system/shared_library.h"
#include "resources/resource_state.h"

namespace tavrel {
namespace {

bool EndsWithDll(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  return ext[0] == '.' && (ext[1] | 0x20) == 'd' && (ext[2] | 0x20) == 'l' && (ext[3] | 0x20) == 'l';
}

void* LoadPlugIn(PathResolver& resolver, std::string_view name) {
  if (EndsWithDll(name)) {
    std::string so(name.substr(0, name.size() - 4));
    so += ".so";
    if (std::optional<std::string> path = resolver.Find(so)) {
      // A ".so" that is found but fails to load falls through to the name as given.
      if (void* h = LoadSharedLibrary(*path)) return h;
    }
  }
  if (std::optional<std::string> path = resolver.Find(name)) return LoadSharedLibrary(*path);
  return nullptr;
}

}  // namespace

LibraryCache::~LibraryCache() { UnloadAll(); }

void* LibraryCache::GetProc(PathResolver& resolver, std::string_view fileName, const char* exportName) {
  for (const Slot& s : slots_) {
    // Names match byte for byte, so "A.dll" and "a.dll" take two slots.
    if (s.name == fileName) return FindSharedLibrarySymbol(s.handle, exportName);
  }
  if (slots_.size() >= kLibraryCacheSlots) return nullptr;
  // A library that fails to load keeps its slot and yields no exports.
  slots_.push_back(Slot{std::string(fileName), LoadPlugIn(resolver, fileName)});
  return FindSharedLibrarySymbol(slots_.back().handle, exportName);
}

// Exports obtained from GetProc must not be called after this; a later GetProc loads the library
// afresh.
void LibraryCache::UnloadAll() {
  for (Slot& s : slots_) UnloadSharedLibrary(s.handle);
  slots_.clear();
}

}  // namespace tavrel
