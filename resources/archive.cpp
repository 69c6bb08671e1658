#include "resources/archive.h"
namespace tavrel {
std::optional<ArchiveEntry> ArchiveFind(Engine&, std::string_view) { return std::nullopt; }
bool ReadArchiveEntryBytes(Engine&, const ArchiveEntry&, std::string*) { return false; }
bool DecodeArchivedBitmap(Engine&, const ArchiveEntry&, DibSection&) { return false; }
}  // namespace tavrel
