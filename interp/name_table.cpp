/*
 * Open addressing with linear probing over a table whose size is a power of two, so a mask
 * replaces the modulo. The names live in keys_, and the slots refer to them by index.
 */
#include "interp/name_table.h"

namespace tavrel {

int32_t NameTable::Find(std::string_view name, uint32_t hash) const {
  if (slots_.empty()) return kMissing;
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.key < 0) return kMissing;
    if (s.hash == hash && keys_[static_cast<size_t>(s.key)] == name) return s.value;
  }
}

bool NameTable::Insert(std::string_view name, int32_t value) {
  uint32_t hash = NameHash(name);
  // A value of -1 must not be stored, as it reads as missing.
  if (Find(name, hash) != kMissing) return false;
  // At most half the slots fill, so a probe meets an empty one and ends: the 33rd name finds 66 >
  // 64 and doubles the table to 128.
  if ((count_ + 1) * 2 > static_cast<int32_t>(slots_.size())) Grow();
  size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].key >= 0) i = (i + 1) & mask;
  keys_.emplace_back(name);
  slots_[i] = Slot{hash, static_cast<int32_t>(keys_.size() - 1), value};
  ++count_;
  return true;
}

void NameTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.key < 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].key >= 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void NameTable::Clear() {
  slots_.clear();
  keys_.clear();
  count_ = 0;
}

}  // namespace tavrel
