#pragma once
// Small numeric helpers shared by every floor.
#include <algorithm>
#include <cstdint>

namespace tavrel {

// A wide value brought into the signed 32-bit range, saturating: what the
// engine stores wherever a script's arithmetic may pass the 32-bit range.
constexpr int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace tavrel
