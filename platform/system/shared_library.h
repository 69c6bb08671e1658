#pragma once
// Native plug-in libraries (dlopen / dlsym).
#include <string>

namespace tavrel {

// Loads the library at the path; null when it cannot be loaded.
void* LoadSharedLibrary(const std::string& path);
// The address of an exported symbol, or null.
void* FindSharedLibrarySymbol(void* library, const char* name);
void UnloadSharedLibrary(void* library);

}  // namespace tavrel
