/*
 * Insertion and growth for an open-addressing table: colliding names take the next free slot, and
 * key text is appended to one shared string that slots refer to by offset.
 */
#include "core/name_table.h"

namespace tavrel {

bool NameTable::Insert(std::string_view name, int32_t value) {
  uint32_t hash = NameHash(name);
  if (Find(name, hash) != kMissing) return false;
  // Staying at most half full guarantees the empty slot that ends every probe; the 33rd name turns
  // 64 slots into 128.
  if ((count_ + 1) * 2 > static_cast<int32_t>(slots_.size())) Grow();
  size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  while (slots_[i].length >= 0) i = (i + 1) & mask;
  slots_[i] = Slot{hash, static_cast<int32_t>(name.size()), static_cast<uint32_t>(keys_.size()), value};
  keys_.append(name);
  ++count_;
  return true;
}

void NameTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.length < 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].length >= 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

void NameTable::Clear() {
  slots_.clear();
  keys_.clear();
  count_ = 0;
}

}  // namespace tavrel
