#include "platform/system/shared_library.h"

#include <dlfcn.h>

namespace tavrel {

void* LoadSharedLibrary(const std::string& path) {
  // A path without a slash would make dlopen search the system folders; the
  // engine only ever loads the file it named.
  std::string p = path.find('/') == std::string::npos ? "./" + path : path;
  return dlopen(p.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* FindSharedLibrarySymbol(void* library, const char* name) {
  return library ? dlsym(library, name) : nullptr;
}

void UnloadSharedLibrary(void* library) {
  if (library) dlclose(library);
}

}  // namespace tavrel
