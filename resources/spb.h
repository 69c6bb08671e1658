#pragma once
// SPB, the engine's compressed picture format: a bit stream of a width, a
// height and three predictively coded channel planes.
#include <cstddef>
#include <cstdint>

namespace tavrel {

struct DibSection;

// Decodes one SPB stream into a 24-bit picture of its declared size; false
// (no picture) when the size is refused. A damaged stream gives a garbled
// picture.
bool SpbDecode(const uint8_t* data, size_t size, DibSection& out);

}  // namespace tavrel
