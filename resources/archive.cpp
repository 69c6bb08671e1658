#include "resources/archive.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "core/strings.h"
#include "debug/show_error.h"
#include "resources/lzss.h"
#include "resources/resource_state.h"
#include "resources/spb.h"

namespace tavrel {
namespace {

constexpr int kArchivesPerFolder = 10;  // arc.zrc, arc1.zrc … arc9.zrc
// The smallest entry on file: an empty name's zero and the fixed fields.
constexpr uint64_t kMinZrcEntryBytes = 1 + 1 + 12;
constexpr uint64_t kMinPlainEntryBytes = 1 + 8;
// The LZSS output of an archived bitmap is read as a file of the entry's
// stored original size plus this slack: archives whose size fields are a
// little short still give their whole picture.
constexpr uint64_t kBitmapBufferSlack = 20;

// Sequential reads of an archive's index through a buffer of its own, so
// that the index costs a few large reads however many entries it has.
class IndexReader {
 public:
  explicit IndexReader(FILE* file) : file_(file), buffer_(size_t{64} << 10) {}

  bool Byte(uint8_t* out) {
    if (pos_ == len_ && !Fill()) return false;
    *out = buffer_[pos_++];
    return true;
  }
  bool U16(uint32_t* out) { return BigEndian(2, out); }
  bool U32(uint32_t* out) { return BigEndian(4, out); }

  // A zero-terminated name. False when the file ends before the zero. A
  // name of more than kMaxArchiveNameBytes is read to its end but not kept
  // (*tooLong).
  bool Name(std::string* out, bool* tooLong) {
    out->clear();
    *tooLong = false;
    for (;;) {
      if (pos_ == len_ && !Fill()) return false;
      const uint8_t* start = buffer_.data() + pos_;
      const void* zero = std::memchr(start, 0, len_ - pos_);
      size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - start) : len_ - pos_;
      if (!*tooLong) {
        if (out->size() + n > kMaxArchiveNameBytes) {
          *tooLong = true;
          out->clear();
        } else {
          out->append(reinterpret_cast<const char*>(start), n);
        }
      }
      pos_ += n;
      if (zero) {
        ++pos_;
        return true;
      }
    }
  }

 private:
  bool Fill() {
    pos_ = 0;
    len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    return len_ > 0;
  }
  bool BigEndian(int bytes, uint32_t* out) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) {
      uint8_t b;
      if (!Byte(&b)) return false;
      v = v << 8 | b;
    }
    *out = v;
    return true;
  }

  FILE* file_;
  std::vector<uint8_t> buffer_;
  size_t pos_ = 0, len_ = 0;
};

int64_t MtimeNs(const struct stat& st) {
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// "arc.zrc" or "arcN.zrc", in the folder when one is given.
std::string ArchiveFileName(const std::string& folder, int number) {
  std::string name = folder;
  if (!name.empty()) name += '\\';
  name += "arc";
  if (number > 0) name += static_cast<char>('0' + number);
  name += ".zrc";
  return name;
}

std::optional<ArchiveEntry> EntryOf(const ArchiveIndex& index, const std::string& key, const std::string& path) {
  auto it = index.entries.find(key);
  if (it == index.entries.end()) return std::nullopt;
  const ArchiveIndex::Entry& en = it->second;
  return ArchiveEntry{en.kind, en.offset, en.compressedSize, en.originalSize, path};
}

// Exactly `count` bytes from `offset`; false when the file does not hold
// them (it may have changed since its index was read).
bool ReadRange(const std::string& path, uint64_t offset, uint64_t count, std::string* out) {
  out->clear();
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st;
  bool ok = fstat(fileno(f), &st) == 0 && offset <= static_cast<uint64_t>(st.st_size) &&
            count <= static_cast<uint64_t>(st.st_size) - offset && fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
  if (ok) {
    out->resize(count);
    ok = std::fread(out->data(), 1, out->size(), f) == count;
  }
  std::fclose(f);
  if (!ok) out->clear();
  return ok;
}

}  // namespace

ArchiveIndex ReadArchiveIndex(FILE* file, uint64_t fileSize, ArchiveFormat format, int32_t shift) {
  ArchiveIndex index;
  const bool zrc = format == ArchiveFormat::kZrc;
  if (!zrc) shift = 0;
  IndexReader r(file);
  uint8_t skipped;
  for (int32_t i = 0; i < shift; ++i) {
    if (!r.Byte(&skipped)) {
      index.cutShort = true;
      return index;
    }
  }
  uint32_t count = 0, base = 0;
  if (!r.U16(&count) || !r.U32(&base)) {
    index.cutShort = true;
    return index;
  }
  // The count cannot claim more entries than the file has room for.
  index.entries.reserve(std::min<uint64_t>(count, fileSize / (zrc ? kMinZrcEntryBytes : kMinPlainEntryBytes)));
  std::string name;
  for (uint32_t i = 0; i < count; ++i) {
    bool tooLong = false;
    ArchiveIndex::Entry en;
    uint32_t offset = 0;
    bool read = r.Name(&name, &tooLong);
    if (read && zrc) {
      read = r.Byte(&en.kind) && r.U32(&offset) && r.U32(&en.compressedSize) && r.U32(&en.originalSize);
    } else if (read) {
      read = r.U32(&offset) && r.U32(&en.compressedSize);
      en.originalSize = en.compressedSize;
    }
    if (!read) {
      index.cutShort = true;
      break;
    }
    en.offset = uint64_t{base} + offset + static_cast<uint64_t>(shift);
    if (tooLong || en.offset > fileSize || en.compressedSize > fileSize - en.offset) continue;
    index.entries.emplace(zrc ? name : ArchiveLookupName(name), en);
  }
  return index;
}

const ArchiveIndex* ArchiveIndexCache::Get(const std::string& path, ArchiveFormat format, int32_t shift) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  std::string key;
  key += static_cast<char>('0' + static_cast<int>(format));
  key += static_cast<char>('0' + shift);
  key += path;
  Cached& c = cache_[key];
  if (c.size == static_cast<int64_t>(st.st_size) && c.mtimeNs == MtimeNs(st)) return &c.index;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    cache_.erase(key);
    return nullptr;
  }
  c.index = ReadArchiveIndex(f, static_cast<uint64_t>(st.st_size), format, shift);
  std::fclose(f);
  c.size = static_cast<int64_t>(st.st_size);
  c.mtimeNs = MtimeNs(st);
  return &c.index;
}

std::string ArchiveLookupName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '/') c = '\\';
    c = AsciiLower(c);
  }
  return out;
}

std::optional<ArchiveEntry> ArchiveFind(Engine& e, std::string_view name) {
  const ArchiveSettings& settings = e.resources.archive;
  if (!settings.on) return std::nullopt;
  const std::string key = ArchiveLookupName(name);
  // The main folder, then once the additional folder when one is set.
  std::string folders[2] = {settings.mainFolder, settings.extraFolder};
  if (!folders[1].empty() && folders[1].back() == '\\') folders[1].pop_back();
  const int folderCount = settings.extraFolder.empty() ? 1 : 2;
  for (int f = 0; f < folderCount; ++f) {
    for (int n = 0; n < kArchivesPerFolder; ++n) {
      std::optional<std::string> path = e.folders.game.Find(ArchiveFileName(folders[f], n));
      if (!path) break;
      const ArchiveIndex* index = e.resources.archiveIndexes.Get(*path, ArchiveFormat::kZrc, settings.shift);
      if (!index) break;
      if (std::optional<ArchiveEntry> found = EntryOf(*index, key, *path)) return found;
    }
  }
  return std::nullopt;
}

std::optional<ArchiveEntry> PlainArchiveFind(Engine& e, std::string_view archive, std::string_view name) {
  std::optional<std::string> path = e.folders.game.Find(archive);
  if (!path) return std::nullopt;
  const ArchiveIndex* index = e.resources.archiveIndexes.Get(*path, ArchiveFormat::kPlain, 0);
  if (!index) return std::nullopt;
  return EntryOf(*index, ArchiveLookupName(name), *path);
}

bool ReadArchiveEntryBytes(Engine&, const ArchiveEntry& entry, std::string* out) {
  return ReadRange(entry.archivePath, entry.offset, entry.compressedSize, out);
}

bool DecodeArchivedBitmap(Engine& e, const ArchiveEntry& entry, DibSection& out) {
  if (entry.kind == kStored) ShowErrorF(e, "エラー", "BMPが圧縮されていません");
  if (entry.kind != kSpb && entry.kind != kLzss) return false;
  std::string bytes;
  if (!ReadArchiveEntryBytes(e, entry, &bytes)) return false;
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (entry.kind == kSpb) return SpbDecode(data, bytes.size(), out);
  std::vector<uint8_t> file;
  LzssDecode(e.resources.lzss, data, bytes.size(), file);
  if (file.size() > entry.originalSize + kBitmapBufferSlack) file.resize(entry.originalSize + kBitmapBufferSlack);
  return out.LoadBmpMemory(file.data(), file.size());
}

}  // namespace tavrel
