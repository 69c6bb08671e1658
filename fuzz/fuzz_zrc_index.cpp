// Fuzz target: arbitrary bytes as an archive file. The first byte chooses
// the variant shift (its low two bits, 3 counting as 0); the rest is written
// as arc.zrc and as a plain archive for the built-in reader. Every name the
// index yields (up to a limit) is then looked up, read, decoded as an
// archived bitmap and extracted. A fatal error of the engine is an ordinary
// outcome; a crash, a sanitizer report, a stored name that the lookup does
// not find again, data reported beyond the end of the file, or a copy
// outside TempDir is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "resources/archive.h"
#include "resources/resource_lookup.h"
#include "resources/resource_state.h"

namespace {

using namespace tavrel;

constexpr int kMaxNamesPerInput = 16;
constexpr uint64_t kMaxSpbPixels = 1 << 16;

// Width × height from the first four bytes of an SPB stream.
uint64_t DeclaredSpbPixels(const std::string& stream) {
  auto byte = [&](size_t i) { return i < stream.size() ? static_cast<uint8_t>(stream[i]) : uint8_t{0xFF}; };
  return uint64_t{byte(0) * 256u + byte(1)} * (byte(2) * 256u + byte(3));
}

// One game folder and one TempDir for the whole process, emptied before
// every input.
struct Folders {
  std::string root, game, temp;
  Folders() {
    root = MakePrivateTempFolder();
    if (root.empty()) std::abort();
    game = root + "/game";
    temp = root + "/temp";
  }
  ~Folders() { RemoveFolderTree(root); }
  void Empty() {
    RemoveFolderTree(game);
    RemoveFolderTree(temp);
    if (!MakeFolders(game) || !MakeFolders(temp)) std::abort();
  }
};

Folders& TheFolders() {
  static Folders folders;
  return folders;
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

// A copy must be a file directly inside TempDir.
void CheckCopy(const Folders& f, const std::optional<std::string>& copy) {
  if (!copy) return;
  if (copy->compare(0, f.temp.size() + 1, f.temp + "/") != 0) std::abort();
  if (copy->find('/', f.temp.size() + 1) != std::string::npos) std::abort();
}

template <typename Step>
void Guarded(Step step) {
  try {
    step();
  } catch (const FatalError&) {
  }
}

void Exercise(Engine& e, const Folders& f, const ArchiveIndex& index, uint64_t fileSize, bool zrc) {
  int names = 0;
  for (const auto& item : index.entries) {
    if (++names > kMaxNamesPerInput) break;
    const std::string& name = item.first;
    const ArchiveIndex::Entry& entry = item.second;
    if (entry.offset > fileSize || entry.compressedSize > fileSize - entry.offset) std::abort();
    if (zrc) {
      std::optional<ArchiveEntry> found = ArchiveFind(e, name);
      // A stored name in lower case with '\' is found again, at its place
      // (an earlier archive cannot hold it: there is only arc.zrc).
      if (ArchiveLookupName(name) == name && (!found || found->offset != entry.offset)) std::abort();
      if (found) {
        std::string bytes;
        if (!ReadArchiveEntryBytes(e, *found, &bytes) || bytes.size() != found->compressedSize) std::abort();
        // Large SPB pictures only cost time here; fuzz_spb covers the decoder.
        if (found->kind == kSpb && DeclaredSpbPixels(bytes) > kMaxSpbPixels) continue;
        Guarded([&] {
          DibSection picture;
          DecodeArchivedBitmap(e, *found, picture);
        });
      }
    }
    Guarded([&] { CheckCopy(f, FetchResource(e, name)); });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return -1;
  const int32_t shift = (data[0] & 3) == 3 ? 0 : data[0] & 3;
  ++data;
  --size;
  Folders& f = TheFolders();
  f.Empty();
  WriteFile(f.game + "/arc.zrc", data, size);
  WriteFile(f.game + "/data.pak", data, size);

  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  e.folders.game = PathResolver(f.game);
  e.folders.tempDir = f.temp;

  // The engine's archives.
  e.resources.archive.on = true;
  e.resources.archive.shift = shift;
  if (const ArchiveIndex* index = e.resources.archiveIndexes.Get(f.game + "/arc.zrc", ArchiveFormat::kZrc, shift)) {
    const ArchiveIndex copy = *index;
    Exercise(e, f, copy, size, true);
  }
  // The built-in reader, with the engine's archives off.
  e.resources.archive.on = false;
  e.resources.unpackers = {"data.pak|tavrunarc.dll"};
  if (const ArchiveIndex* index = e.resources.archiveIndexes.Get(f.game + "/data.pak", ArchiveFormat::kPlain, 0)) {
    const ArchiveIndex copy = *index;
    Exercise(e, f, copy, size, false);
  }
  // The TempDir belongs to the folders, not to this engine.
  e.folders.tempDir.clear();
  return 0;
}
