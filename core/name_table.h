#pragma once
// A hash table from lower-case names to signed 32-bit values, used for the
// command table, labels, aliases and user commands. Names are looked up with
// a hash that the token reader computes while it reads the name, so a look-up
// costs one probe sequence and no allocation.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// FNV-1a, one byte at a time, so that readers can compute it incrementally.
constexpr uint32_t kNameHashSeed = 2166136261u;
constexpr uint32_t NameHashStep(uint32_t h, unsigned char c) { return (h ^ c) * 16777619u; }
constexpr uint32_t NameHash(std::string_view s) {
  uint32_t h = kNameHashSeed;
  for (char c : s) h = NameHashStep(h, static_cast<unsigned char>(c));
  return h;
}

class NameTable {
 public:
  static constexpr int32_t kMissing = -1;

  // The value stored for name, or kMissing.
  int32_t Find(std::string_view name, uint32_t hash) const {
    if (slots_.empty()) return kMissing;
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.length < 0) return kMissing;
      if (s.hash == hash && KeyEquals(s, name)) return s.value;
    }
  }
  int32_t Find(std::string_view name) const { return Find(name, NameHash(name)); }
  // Stores name -> value unless the name is present; false when it was.
  bool Insert(std::string_view name, int32_t value);
  void Clear();
  int32_t size() const { return count_; }

 private:
  struct Slot {
    uint32_t hash = 0;
    int32_t length = -1;  // of the key; -1 = empty slot
    uint32_t offset = 0;  // of the key in keys_
    int32_t value = 0;
  };
  // Names are a few bytes long: a plain loop beats a call to memcmp.
  bool KeyEquals(const Slot& s, std::string_view name) const {
    if (static_cast<size_t>(s.length) != name.size()) return false;
    const char* key = keys_.data() + s.offset;
    for (size_t i = 0; i < name.size(); ++i) {
      if (key[i] != name[i]) return false;
    }
    return true;
  }
  void Grow();

  std::vector<Slot> slots_;
  std::string keys_;  // every key, one after another
  int32_t count_ = 0;
};

}  // namespace tavrel
