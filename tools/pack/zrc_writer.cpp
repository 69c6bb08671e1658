/*
 * Turns a folder into the bytes of one archive held in memory. PackFolder first walks the folder
 * and collects the entry names in a sorted map, so that clashing or unconvertible names are found
 * before any file is read. It then reads the files in name order, lets PackFile choose how each is
 * stored, and hands the finished entries to BuildZrc, which checks the limits before it writes the
 * index and the data. Errors come back as false with a message in the caller's string.
 */
#include "tools/pack/zrc_writer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <system_error>

#include "core/dib_image.h"
#include "platform/files/file_io.h"
#include "platform/text_encoding.h"
#include "tools/pack/lzss_encoder.h"
#include "tools/pack/spb_encoder.h"

namespace tavrel::pack {
namespace {

namespace fs = std::filesystem;

// The engine seeks in archives with signed 32-bit positions.
constexpr uint64_t kMaxArchiveBytes = uint64_t{1} << 31;
// The entry count is written as 16 bits, so this is the largest number the index can state.
constexpr size_t kMaxEntries = 0xFFFF;
// The file header of 14 bytes and the info header of 40 bytes that precede a bitmap's color table
// and pixels.
constexpr size_t kBmpHeaderBytes = 14 + 40;

// High byte first: 0x1234 is written as 12 34. Bits above the low 16 are lost, so the caller must
// have checked the range.
void PutU16(std::string& out, uint32_t v) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v);
}

// Takes 64 bits but writes only the low 32. BuildZrc checks its sizes against the 2 GiB limit
// before the first call, so nothing is cut off there.
void PutU32(std::string& out, uint64_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(v >> shift);
}

// Tells names to convert from names to take as they are. The Shift-JIS bytes 83 41, for example,
// fail at once, because 83 cannot begin a UTF-8 character.
bool IsUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    if (c < 0x80) {
      extra = 0;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
    } else {
      return false;
    }
    // A character needs its lead byte and `extra` more: with two bytes left and extra = 2 it is
    // cut short. This check also keeps the loop below inside the string.
    if (s.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

// Compares exact bytes, so it relies on names already lower-cased by ArchiveName. The size test
// comes first because the subtraction would wrap around for a shorter name.
bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A bitmap whose pixels SPB can carry unchanged: 24-bit, uncompressed,
// every pixel present in the file, and a size that fits in 16 bits each
// way. The picture is decoded as the engine decodes the file.
bool LoadPlain24BitBitmap(std::string_view bytes, DibSection* picture) {
  if (bytes.size() < kBmpHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M') return false;
  if (!picture->LoadBmpMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) return false;
  const BitmapInfoHeader& h = picture->infoHeader;
  if (picture->BitCount() != 24 || h.biCompression != 0) return false;
  // A 24-bit bitmap may still carry a color table, four bytes per color, ahead of its pixels: with
  // 256 colors they start at 54 + 1024 = 1078. The sum is made in 64 bits so that a huge count in
  // the header cannot wrap.
  const uint64_t pixelsAt = kBmpHeaderBytes + uint64_t{h.biClrUsed} * 4;
  if (bytes.size() < pixelsAt + picture->imageBytes) return false;
  return picture->width <= 0xFFFF && picture->height <= 0xFFFF;
}

}  // namespace

bool BuildZrc(const std::vector<ZrcEntry>& entries, int leadingBytes, std::string* out, std::string* error) {
  if (entries.size() > kMaxEntries) {
    *error = "too many files for one archive (" + std::to_string(entries.size()) +
             "; at most 65535): split them over arc.zrc, arc1.zrc ...";
    return false;
  }
  // Six bytes for the count and the data offset; each entry then adds its name, a zero, the kind
  // and three 32-bit numbers. One entry "a.txt" gives 6 + 5 + 1 + 1 + 12 = 25.
  uint64_t indexBytes = 6;
  uint64_t dataBytes = 0;
  for (const ZrcEntry& e : entries) {
    if (e.name.empty() || e.name.find('\0') != std::string::npos) {
      *error = "an entry name is empty or holds a zero byte";
      return false;
    }
    indexBytes += e.name.size() + 1 + 1 + 12;
    dataBytes += e.data.size();
    // Checked for each entry because the total below counts stored bytes, and a large file may
    // have been compressed to far less.
    if (e.originalSize >= kMaxArchiveBytes) {
      *error = SjisToUtf8(e.name) + " is too large (2 GiB or more)";
      return false;
    }
  }
  const uint64_t total = static_cast<uint64_t>(leadingBytes) + indexBytes + dataBytes;
  if (total >= kMaxArchiveBytes) {
    *error = "the archive would reach 2 GiB, which the engine cannot read: split the files over arc.zrc, "
             "arc1.zrc ...";
    return false;
  }

  out->clear();
  out->reserve(static_cast<size_t>(total));
  out->append(static_cast<size_t>(leadingBytes), '\0');
  PutU16(*out, static_cast<uint32_t>(entries.size()));
  PutU32(*out, indexBytes);
  // Offsets count from the start of the data area: entries of 10 and 7 stored bytes get 0 and 10.
  // They hold only while the data loop below keeps the order of this one.
  uint64_t offset = 0;
  for (const ZrcEntry& e : entries) {
    out->append(e.name);
    *out += '\0';
    *out += static_cast<char>(e.kind);
    PutU32(*out, offset);
    PutU32(*out, e.data.size());
    PutU32(*out, e.originalSize);
    offset += e.data.size();
  }
  for (const ZrcEntry& e : entries) out->append(reinterpret_cast<const char*>(e.data.data()), e.data.size());
  return true;
}

bool ArchiveName(std::string_view relativePath, std::string* name, std::string* error) {
  std::string sjis;
  if (!IsUtf8(relativePath)) {
    sjis.assign(relativePath);
  } else if (!Utf8ToSjisExact(relativePath, &sjis)) {
    *error = std::string(relativePath) + ": the name has characters without a Shift-JIS form";
    return false;
  }
  // Every byte, as the engine lower-cases a request (the second byte of a
  // two-byte character included), and '/' between folders becomes '\'.
  // A second byte that happens to be '/' does not occur in Shift-JIS.
  for (char& c : sjis) {
    // The two-byte character 83 41 thus becomes 83 61, the same bytes the engine asks for.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '/') c = '\\';
  }
  *name = std::move(sjis);
  return true;
}

ZrcEntry PackFile(std::string name, std::string_view bytes, const PackOptions& options) {
  ZrcEntry entry;
  entry.name = std::move(name);
  entry.originalSize = bytes.size();
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  auto store = [&] {
    entry.kind = kEntryStored;
    entry.data.assign(data, data + bytes.size());
  };
  // The name was moved into the entry above, so the tests must look at entry.name.
  if (EndsWith(entry.name, "jpg")) {
    store();
    return entry;
  }
  if (EndsWith(entry.name, "bmp")) {
    DibSection picture;
    // The conditions run in this order so that the picture is decoded only when SPB is wanted and
    // encoded only when it qualifies. Any failure falls back to LZSS, which is kept even if it
    // comes out larger than the file.
    if (options.spbBitmaps && LoadPlain24BitBitmap(bytes, &picture) && SpbEncode(picture, &entry.data)) {
      entry.kind = kEntrySpb;
    } else {
      entry.kind = kEntryLzss;
      entry.data = LzssEncode(data, bytes.size());
    }
    return entry;
  }
  if (options.lzss) {
    std::vector<uint8_t> packed = LzssEncode(data, bytes.size());
    // Equal size is not enough, so an empty file is always stored.
    if (packed.size() < bytes.size()) {
      entry.kind = kEntryLzss;
      entry.data = std::move(packed);
      return entry;
    }
  }
  store();
  return entry;
}

bool PackFolder(const std::string& folder, const PackOptions& options, const std::string& skipPath,
                std::string* archive, std::vector<PackedFile>* files, std::string* error) {
  std::error_code ec;
  const fs::path root(folder);
  if (!fs::is_directory(root, ec)) {
    *error = folder + " is not a folder";
    return false;
  }
  // Relative path on disk by entry name; the map keeps the names sorted.
  std::map<std::string, std::string> byName;
  fs::recursive_directory_iterator it(root, fs::directory_options::none, ec);
  // An error in opening or advancing ends the loop, and the check of ec after it tells a broken
  // walk from a finished one.
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    // Compares the files themselves, not the spelling of their paths. When the output does not
    // exist yet, the comparison yields false and nothing is skipped. The separate error code keeps
    // that case from ending the walk.
    if (!skipPath.empty() && fs::equivalent(it->path(), skipPath, typeError)) continue;
    const std::string relative = it->path().lexically_relative(root).generic_string();
    std::string name;
    if (!ArchiveName(relative, &name, error)) return false;
    // An existing name is not overwritten, so `at` still leads to the first file for the message.
    // On a disk that tells case apart, A.bmp and a.bmp clash here as "a.bmp".
    auto [at, added] = byName.emplace(name, relative);
    if (!added) {
      *error = relative + " and " + at->second + " get the same name in the archive";
      return false;
    }
  }
  if (ec) {
    *error = folder + ": " + ec.message();
    return false;
  }

  std::vector<ZrcEntry> entries;
  files->clear();
  // The order of a directory walk is unspecified; going through the sorted map makes the entry
  // order depend on the names alone.
  for (const auto& [name, relative] : byName) {
    std::string bytes;
    if (!ReadWholeFile((root / relative).string(), &bytes)) {
      *error = "cannot read " + relative;
      return false;
    }
    entries.push_back(PackFile(name, bytes, options));
    // This reference is good only until the next push_back, which may move the entries.
    const ZrcEntry& e = entries.back();
    files->push_back(PackedFile{relative, name, e.kind, e.originalSize, e.data.size()});
  }
  return BuildZrc(entries, options.leadingBytes, archive, error);
}

}  // namespace tavrel::pack
