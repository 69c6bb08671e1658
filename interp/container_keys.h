#pragma once
// The one-byte keys with which the script containers and the log files are
// scrambled (each byte combined by exclusive-or). The engine's readers and
// the author tools that write these files share them from here.
#include <cstdint>

namespace tavrel {

// "tavrmain.zat".
constexpr uint8_t kZatContainerKey = 0x84;
// "tavrmain.dat", and the label and file logs. For the logs the key must turn
// no byte of a stored name into '"' or NUL: the names hold no CR (0x0D), and
// no '/' (0x2F = 0x0D ^ '"'), since '/' is stored as '\'; '/' is never the
// second byte of a two-byte character either.
constexpr uint8_t kDatContainerKey = 0x0D;
constexpr uint8_t kLogFileKey = kDatContainerKey;

}  // namespace tavrel
