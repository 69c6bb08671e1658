#pragma once
// Resolves file names the way scripts write them (Windows style: '\' or '/'
// between folders, any letter case, Shift-JIS) against a folder on disk.
// Each component is matched ignoring ASCII case, trying the name converted to
// UTF-8 and the raw bytes; folder listings are cached and re-read when the
// folder changes.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrel {

class PathResolver {
 public:
  // root: the folder that relative names start from.
  explicit PathResolver(std::string root);

  const std::string& root() const { return root_; }

  // The path on disk of an existing file or folder; nullopt when missing.
  std::optional<std::string> Find(std::string_view sjisName);
  // True when Find would succeed and names a regular file.
  bool FileExists(std::string_view sjisName);
  // The path on disk under which the named file is to be created or
  // replaced: the existing spelling of every component that exists, UTF-8
  // for the rest.
  std::string PathForWrite(std::string_view sjisName);
  // Drops the cached listings; called after the engine itself created or
  // removed files, since a folder's time stamp may not change visibly.
  void ForgetListings();

 private:
  struct Listing {
    int64_t mtimeNs = -1;
    std::vector<std::string> names;
  };
  // The components of a script name: split at '/' and '\' outside two-byte
  // characters, empty components dropped.
  static std::vector<std::string> SplitComponents(std::string_view sjisName);
  // The entry of folder `dir` matching component `sjis`, or nullopt.
  std::optional<std::string> MatchEntry(const std::string& dir, const std::string& sjis);
  const Listing& ListFolder(const std::string& dir);

  std::string root_;
  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace tavrel
