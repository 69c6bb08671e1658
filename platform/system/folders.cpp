/*
 * Wraps POSIX file-system calls behind string paths and reports failure as false or an empty
 * string. The environment is read anew on each call, and a temporary folder stays until the caller
 * passes it to RemoveFolderTree.
 */
#include "platform/system/folders.h"

#include <cerrno>
#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrel {
namespace {

std::string HomeFolder() {
  const char* home = getenv("HOME");
  return home && *home ? home : "/tmp";
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = getenv(name);
  // A relative value is treated like an unset one.
  return v && *v == '/' ? std::string(v) : fallback;
}

}  // namespace

std::string UserConfigFolder() { return EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config"); }
std::string UserDataFolder() { return EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share"); }

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  // Starts at 1 because a leading slash would otherwise give an empty first part, which mkdir
  // refuses. "/a/b" makes "/a", then "/a/b".
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST also comes back for a plain file, so the final path is checked.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsWritableFolder(const std::string& path) { return access(path.c_str(), W_OK | X_OK) == 0; }

std::string MakePrivateTempFolder() {
  std::string base = EnvOr("TMPDIR", "/tmp");
  std::string pattern = base + "/tavrel-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place.
  if (!mkdtemp(pattern.data())) return "";
  return pattern;
}

void RemoveFolderTree(const std::string& path) {
  if (path.empty()) return;
  // FTW_DEPTH visits contents before their folder; FTW_PHYS removes links without following them.
  nftw(
      path.c_str(),
      [](const char* p, const struct stat*, int, struct FTW*) { return remove(p) == 0 ? 0 : 0; },
      16, FTW_DEPTH | FTW_PHYS);
}

std::string AbsolutePath(const std::string& path) {
  char buffer[PATH_MAX];
  if (!realpath(path.c_str(), buffer)) return "";
  return buffer;
}

std::string BaseName(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace tavrel
