/*
 * Turns a script's file name into a path on disk by splitting it into components and walking down
 * from the root folder, or from / for an absolute name, matching one component per folder. A
 * lookup gives up at the first component without a match, while a path for writing carries on with
 * converted names. Both go through the same cache of folder listings, so even a lookup can change
 * the object.
 */
#include "platform/files/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/text_encoding.h"

namespace tavrel {
namespace {

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

}  // namespace

PathResolver::PathResolver(std::string root) : root_(std::move(root)) {
  // An empty path would fail in stat and opendir, so the current folder is named explicitly.
  if (root_.empty()) root_.push_back('.');
}

std::vector<std::string> PathResolver::SplitComponents(std::string_view name) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    // The second byte of a pair can equal '\': 0x95 0x5C must stay in one component, so both bytes
    // are copied before the separator test.
    if (IsSjisLead(c) && i + 1 < name.size()) {
      current += c;
      current += name[++i];
      continue;
    }
    if (c == '/' || c == '\\') {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
      continue;
    }
    current += c;
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

const PathResolver::Listing& PathResolver::ListFolder(const std::string& dir) {
  Listing& listing = listings_[dir];
  struct stat st;
  // -2 marks a folder that stat cannot reach; it differs from the -1 of a new listing, so the
  // first call still takes the refresh path.
  int64_t mtime = -2;
  if (stat(dir.c_str(), &st) == 0) {
    mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  if (listing.mtimeNs == mtime) return listing;
  listing.mtimeNs = mtime;
  listing.names.clear();
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) listing.names.emplace_back(entry->d_name);
    closedir(d);
  }
  return listing;
}

std::optional<std::string> PathResolver::MatchEntry(const std::string& dir, const std::string& sjis) {
  if (sjis == "." || sjis == "..") return sjis;
  std::string utf8 = SjisToUtf8(sjis);
  // The exact spelling is tested first, without a listing.
  struct stat st;
  if (stat(Join(dir, utf8).c_str(), &st) == 0) return utf8;
  if (utf8 != sjis && stat(Join(dir, sjis).c_str(), &st) == 0) return sjis;
  const Listing& listing = ListFolder(dir);
  // Among entries that differ only in case, the first in readdir order wins.
  for (const std::string& n : listing.names) {
    if (EqualsIgnoringAsciiCase(n, utf8) || EqualsIgnoringAsciiCase(n, sjis)) return n;
  }
  return std::nullopt;
}

void PathResolver::ForgetListings() { listings_.clear(); }

std::optional<std::string> PathResolver::Find(std::string_view sjisName) {
  bool absolute = !sjisName.empty() && sjisName[0] == '/';
  std::vector<std::string> parts = SplitComponents(sjisName);
  // A name without components, such as "/", finds nothing, whereas PathForWrite returns the
  // starting folder for it.
  if (parts.empty()) return std::nullopt;
  std::string path = absolute ? "/" : root_;
  for (const std::string& part : parts) {
    std::optional<std::string> entry = MatchEntry(path, part);
    if (!entry) return std::nullopt;
    path = Join(path, *entry);
  }
  return path;
}

bool PathResolver::FileExists(std::string_view sjisName) {
  std::optional<std::string> path = Find(sjisName);
  struct stat st;
  return path && stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string PathResolver::PathForWrite(std::string_view sjisName) {
  bool absolute = !sjisName.empty() && sjisName[0] == '/';
  std::vector<std::string> parts = SplitComponents(sjisName);
  std::string path = absolute ? "/" : root_;
  // Cleared at the first missing component, since nothing below it can exist. With root "."
  // holding only Save, save\new\a.dat becomes ./Save/new/a.dat.
  bool existing = true;
  for (const std::string& part : parts) {
    std::optional<std::string> entry;
    if (existing) entry = MatchEntry(path, part);
    if (!entry) {
      existing = false;
      entry = SjisToUtf8(part);
    }
    path = Join(path, *entry);
  }
  return path;
}

}  // namespace tavrel
