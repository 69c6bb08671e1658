#pragma once
// The engine's own archives (ZRC): arc.zrc, arc1.zrc … arc9.zrc in the main
// archive folder, then in the additional folder; entries stored, LZSS or SPB.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

struct Engine;
struct DibSection;

enum ArchiveKind : uint8_t { kStored = 0, kSpb = 1, kLzss = 2 };

struct ArchiveEntry {
  uint8_t kind = kStored;
  uint64_t offset = 0;  // absolute file position of the data (variant shift included)
  uint32_t compressedSize = 0;
  uint32_t originalSize = 0;
  std::string archivePath;  // on disk
};

// The entry of that name (any case, '/' or '\') in the first archive that
// holds it, in search order; nullopt when none does or the archives are off.
std::optional<ArchiveEntry> ArchiveFind(Engine& e, std::string_view name);
// The entry's data as stored (compressedSize bytes); false when it cannot
// be read.
bool ReadArchiveEntryBytes(Engine& e, const ArchiveEntry& entry, std::string* out);
// An archived bitmap for the picture loader: SPB pictures decoded, LZSS
// entries decompressed and read as bitmap files; a stored entry is the
// error "BMPが圧縮されていません".
bool DecodeArchivedBitmap(Engine& e, const ArchiveEntry& entry, DibSection& out);

}  // namespace tavrel
