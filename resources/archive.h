#pragma once
// The engine's own archives (ZRC): arc.zrc, arc1.zrc … arc9.zrc in the main
// archive folder, then in the additional folder; entries stored, LZSS or SPB.
// Also the plain archives that the built-in "tavrunarc.dll" reader opens.
//
// ZRC file (numbers big-endian): `shift` ignored bytes (zr2: 1, zr3: 2),
// u16 count, u32 base, then count entries of a zero-terminated name, u8
// kind, u32 offset, u32 compressed size, u32 original size. An entry's data
// starts at base + offset + shift. The plain format has no shift and no
// kind: u16 count, u32 base, entries of name, u32 offset, u32 size; data at
// base + offset.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/dib_image.h"
#include "resources/resource_state.h"

namespace tavrel {

struct Engine;
struct DibSection;

struct ArchiveEntry {
  uint8_t kind = kStored;
  uint64_t offset = 0;  // absolute file position of the data (variant shift included)
  uint32_t compressedSize = 0;
  uint32_t originalSize = 0;
  std::string archivePath;  // on disk
};

// Reads the index at the start of an open archive file of `fileSize` bytes.
// ZRC names are kept as stored (the lookup compares them byte for byte);
// plain names are lower-cased with '/' turned into '\', since that reader
// matches names regardless of case.
ArchiveIndex ReadArchiveIndex(FILE* file, uint64_t fileSize, ArchiveFormat format, int32_t shift);

// The request as archive names are stored: '/' turned into '\' and every
// byte lower-cased.
std::string ArchiveLookupName(std::string_view name);

// The entry of that name (any case, '/' or '\') in the first archive that
// holds it, in search order; nullopt when none does or the archives are off.
std::optional<ArchiveEntry> ArchiveFind(Engine& e, std::string_view name);
// The entry of that name in a plain archive, the file `archive` names
// (resolved in the game folder); nullopt when the archive or the name is
// missing.
std::optional<ArchiveEntry> PlainArchiveFind(Engine& e, std::string_view archive, std::string_view name);
// The entry's data as stored (compressedSize bytes); false when it cannot
// be read.
bool ReadArchiveEntryBytes(Engine& e, const ArchiveEntry& entry, std::string* out);
// An archived bitmap for the picture loader: SPB pictures decoded, LZSS
// entries decompressed and read as bitmap files; a stored entry is the
// error "BMPが圧縮されていません". False when no picture came out.
bool DecodeArchivedBitmap(Engine& e, const ArchiveEntry& entry, DibSection& out);

}  // namespace tavrel
