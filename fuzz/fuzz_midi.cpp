// Fuzz target: arbitrary bytes as a MIDI file, measured with MidiLengthMs.
// Every read must stay within the input (the sanitizers watch), the result
// is -1 or a length, and a file that has no "MThd" header is never one. A
// crash, a sanitizer report or a failed check is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "sound/music.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the input's size, so that a read past its end is
  // caught even where libFuzzer's buffer would allow it.
  const std::vector<uint8_t> file(data, data + size);
  const int32_t ms = tavrel::MidiLengthMs(std::span(file.data(), file.size()));
  if (ms < -1) std::abort();
  const bool header = size >= 4 && data[0] == 'M' && data[1] == 'T' && data[2] == 'h' && data[3] == 'd';
  if (!header && ms != -1) std::abort();
  return 0;
}
