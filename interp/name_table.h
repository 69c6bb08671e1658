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
  int32_t Find(std::string_view name, uint32_t hash) const;
  int32_t Find(std::string_view name) const { return Find(name, NameHash(name)); }
  // Stores name -> value unless the name is present; false when it was.
  bool Insert(std::string_view name, int32_t value);
  void Clear();
  int32_t size() const { return count_; }

 private:
  struct Slot {
    uint32_t hash = 0;
    int32_t key = -1;  // index into keys_, -1 = empty
    int32_t value = 0;
  };
  void Grow();

  std::vector<Slot> slots_;
  std::vector<std::string> keys_;
  int32_t count_ = 0;
};

}  // namespace tavrel
