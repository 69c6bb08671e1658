#pragma once
// A screen area with all four sides inclusive, in 64 bits so that positions
// a script gives cannot overflow while the area is cut.
#include <algorithm>
#include <cstdint>

namespace tavrel {

struct Box {
  int64_t left = 0, top = 0, right = -1, bottom = -1;
  bool Empty() const { return right < left || bottom < top; }
};

inline Box Intersect(const Box& a, const Box& b) {
  return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
             std::min(a.bottom, b.bottom)};
}

}  // namespace tavrel
