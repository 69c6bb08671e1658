#pragma once
// Writing the engine's archives (arc.zrc, arc1.zrc …).
//
// Layout, all numbers big-endian: the variant's leading bytes (none for
// zrc, one for zr2, two for zr3), u16 entry count, u32 offset of the data
// area (counted without the leading bytes), then per entry the name (bytes
// and a terminating zero), u8 kind (0 stored, 1 SPB picture, 2 LZSS), u32
// data offset within the data area, u32 stored size, u32 original size;
// then the data area.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel::pack {

enum EntryKind : uint8_t { kEntryStored = 0, kEntrySpb = 1, kEntryLzss = 2 };

struct ZrcEntry {
  std::string name;            // Shift-JIS, '\' between folders, lower case
  uint8_t kind = kEntryStored;
  std::vector<uint8_t> data;   // as stored in the archive
  uint64_t originalSize = 0;   // bytes of the file itself
};

// The archive file of the entries, in their order. False, with the reason,
// when a name is empty or holds a zero byte, or the archive outgrows the
// format: more than 65,535 entries, or a file of 2 GiB or more (the
// engine's archive positions are signed 32-bit numbers).
bool BuildZrc(const std::vector<ZrcEntry>& entries, int leadingBytes, std::string* out, std::string* error);

// The entry name of a file: its path relative to the packed folder ('/'
// between folders, UTF-8 as on disk, or raw bytes when the name is not
// UTF-8, which are taken as Shift-JIS already) in Shift-JIS, with '\'
// between folders and every byte lower-cased as the engine lower-cases
// the names it looks up. False when a character has no Shift-JIS form.
bool ArchiveName(std::string_view relativePath, std::string* name, std::string* error);

struct PackOptions {
  int leadingBytes = 0;     // 0 zrc, 1 zr2, 2 zr3
  bool lzss = false;        // compress files other than pictures with LZSS
  bool spbBitmaps = false;  // 24-bit bitmaps as SPB pictures
};

// The entry for one file under its archive name. Bitmaps (names ending in
// "bmp") are always compressed, since the picture loader refuses stored
// ones: as SPB with spbBitmaps when the file is a complete uncompressed
// 24-bit bitmap of at most 65,535 pixels each way, else with LZSS. Names
// ending in "jpg" are always stored, since the picture loader reads them
// straight from the archive. Other files are compressed with LZSS when
// `lzss` is set and that makes them smaller, else stored.
ZrcEntry PackFile(std::string name, std::string_view bytes, const PackOptions& options);

struct PackedFile {
  std::string path;  // relative to the folder, as on disk
  std::string name;  // in the archive (Shift-JIS)
  uint8_t kind = kEntryStored;
  uint64_t originalSize = 0;
  uint64_t storedSize = 0;
};

// Packs every regular file below `folder` (sub-folders included, symbolic
// links to files followed) except the file at `skipPath` (the archive
// being written), entries sorted by name. False, with the reason, when a
// file cannot be read or named, two files get the same name, or BuildZrc
// refuses.
bool PackFolder(const std::string& folder, const PackOptions& options, const std::string& skipPath,
                std::string* archive, std::vector<PackedFile>* files, std::string* error);

}  // namespace tavrel::pack
