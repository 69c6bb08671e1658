#include "resources/resource_lookup.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/files/path_resolver.h"
#include "platform/text_encoding.h"
#include "plugins/tavrel_plugin.h"
#include "resources/archive.h"
#include "resources/lzss.h"
#include "resources/resource_state.h"

namespace tavrel {
namespace {

// Registrations whose plug-in has this file name are read by the engine
// itself; the plug-in is never loaded.
constexpr std::string_view kBuiltInUnpacker = "tavrunarc.dll";
// GetFileInfo flag: match the name regardless of case.
constexpr uint32_t kMatchIgnoringCase = 0x80;

// The text after the last '\' or '/', stepping over two-byte characters.
std::string_view AfterLastSeparator(std::string_view name) {
  size_t start = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsSjisLead(name[i]) && i + 1 < name.size()) {
      ++i;
    } else if (name[i] == '\\' || name[i] == '/') {
      start = i + 1;
    }
  }
  return name.substr(start);
}

// Where the copy of `name` goes: TempDir + its base name. Nullopt for a base
// name that would not name a file inside TempDir (empty, "." or "..", or a
// '/' that a damaged two-byte character hid from the scan).
std::optional<std::string> CopyPathFor(const Engine& e, std::string_view name) {
  std::string_view base = AfterLastSeparator(name);
  std::string onDisk = SjisToUtf8(base);
  if (e.folders.tempDir.empty() || onDisk.empty() || onDisk == "." || onDisk == ".." ||
      onDisk.find_first_of(std::string_view("/\0", 2)) != std::string::npos) {
    return std::nullopt;
  }
  return e.folders.tempDir + "/" + onDisk;
}

[[noreturn]] void FailOpen(Engine& e, std::string_view name) {
  ShowErrorF(e, "エラー", "%sが開けませんでした。", std::string(name).c_str());
}

uint64_t SizeOf(FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Copies `count` bytes from `offset` of `in` to `out`, fewer where `in`
// ends, through a fixed buffer.
void CopyRange(FILE* in, uint64_t offset, uint64_t count, FILE* out) {
  if (fseeko(in, static_cast<off_t>(offset), SEEK_SET) != 0) return;
  std::vector<char> buffer(size_t{64} << 10);
  while (count > 0) {
    size_t got = std::fread(buffer.data(), 1, static_cast<size_t>(std::min<uint64_t>(count, buffer.size())), in);
    if (got == 0) break;
    std::fwrite(buffer.data(), 1, got, out);
    count -= got;
  }
}

// Decodes the LZSS data of an entry, reading at most its compressed size.
void DecodeRange(Engine& e, FILE* in, const ArchiveEntry& entry, FILE* out) {
  uint64_t size = SizeOf(in);
  if (entry.offset > size || fseeko(in, static_cast<off_t>(entry.offset), SEEK_SET) != 0) return;
  std::vector<uint8_t> packed(static_cast<size_t>(std::min<uint64_t>(entry.compressedSize, size - entry.offset)));
  packed.resize(std::fread(packed.data(), 1, packed.size(), in));
  std::vector<uint8_t> plain;
  LzssDecode(e.resources.lzss, packed.data(), packed.size(), plain);
  std::fwrite(plain.data(), 1, plain.size(), out);
}

// Writes the entry's data, as its kind says, to the copy of `name`. An SPB
// picture cannot be extracted (only the picture loader decodes it); an
// unknown kind gives an empty copy.
std::string Extract(Engine& e, std::string_view name, const ArchiveEntry& entry) {
  std::optional<std::string> copy = CopyPathFor(e, name);
  FILE* in = std::fopen(entry.archivePath.c_str(), "rb");
  // An earlier copy is removed rather than truncated: a file system may
  // flush a truncated file's new content to disk at once, which costs a
  // disk write on every fetch.
  if (in && copy) unlink(copy->c_str());
  FILE* out = in && copy ? std::fopen(copy->c_str(), "wb") : nullptr;
  if (!out) {
    if (in) std::fclose(in);
    FailOpen(e, name);
  }
  if (entry.kind == kStored) CopyRange(in, entry.offset, entry.originalSize, out);
  if (entry.kind == kLzss) DecodeRange(e, in, entry, out);
  std::fclose(in);
  std::fclose(out);
  if (entry.kind == kSpb) FailOpen(e, name);
  return *copy;
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Removes earlier copies of the file from TempDir in any letter case, so
// that the plug-in's copy is the only one the lookup afterwards can find.
void RemoveEarlierCopies(const std::string& tempDir, std::string_view sjisBase) {
  const std::string utf8 = SjisToUtf8(sjisBase);
  DIR* d = opendir(tempDir.c_str());
  if (!d) return;
  std::vector<std::string> stale;
  while (dirent* entry = readdir(d)) {
    std::string_view n = entry->d_name;
    if (SameIgnoringAsciiCase(n, utf8) || SameIgnoringAsciiCase(n, sjisBase)) stale.emplace_back(n);
  }
  closedir(d);
  for (const std::string& n : stale) unlink((tempDir + "/" + n).c_str());
}

// Asks an unpacker plug-in for the file. True when it says it wrote the file
// into TempDir.
bool UnpackWithPlugIn(Engine& e, std::string_view archive, std::string_view plugIn, const std::string& request,
                      std::string_view base) {
  LibraryCache& cache = e.resources.unpackerLibraries;
  auto getInfo = reinterpret_cast<TavrGetFileInfoFunc>(cache.GetProc(e.folders.game, plugIn, "GetFileInfo"));
  auto getFile = reinterpret_cast<TavrGetFileFunc>(cache.GetProc(e.folders.game, plugIn, "GetFile"));
  if (!getInfo || !getFile) return false;
  // The plug-in opens the archive itself, so it gets the file's path on disk.
  std::optional<std::string> found = e.folders.game.Find(archive);
  const std::string archivePath = found ? *found : e.folders.game.PathForWrite(archive);
  TavrFileInfo info;
  std::memset(&info, 0, sizeof info);
  if (getInfo(archivePath.c_str(), 0, request.c_str(), kMatchIgnoringCase, &info) != 0 || info.position == 0) {
    return false;
  }
  RemoveEarlierCopies(e.folders.tempDir, base);
  return getFile(archivePath.c_str(), static_cast<int32_t>(info.position), e.folders.tempDir.c_str(), 0, nullptr,
                 0) == 0;
}

}  // namespace

std::optional<std::string> FetchResource(Engine& e, std::string_view name) {
  std::string request(name);
  std::replace(request.begin(), request.end(), '/', '\\');

  if (e.resources.archive.on) {
    if (std::optional<ArchiveEntry> entry = ArchiveFind(e, request)) return Extract(e, name, *entry);
  }

  for (const std::string& registration : e.resources.unpackers) {
    size_t bar = registration.find('|');
    if (bar == std::string::npos) continue;
    std::string_view archive = std::string_view(registration).substr(0, bar);
    std::string_view plugIn = std::string_view(registration).substr(bar + 1);
    if (AfterLastSeparator(plugIn) == kBuiltInUnpacker) {
      if (std::optional<ArchiveEntry> entry = PlainArchiveFind(e, archive, request)) return Extract(e, name, *entry);
      continue;
    }
    std::optional<std::string> copy = CopyPathFor(e, name);
    if (!copy || !UnpackWithPlugIn(e, archive, plugIn, request, AfterLastSeparator(name))) continue;
    // The plug-in names the file as its archive spells it, which may differ
    // from the request in letter case.
    PathResolver temp(e.folders.tempDir);
    if (std::optional<std::string> written = temp.Find(AfterLastSeparator(name))) return written;
    return copy;
  }
  return std::nullopt;
}

}  // namespace tavrel
