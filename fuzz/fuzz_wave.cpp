// Fuzz target: arbitrary bytes as a sound file, read with ReadWaveFile. What
// comes out must lie within the input (the data chunk never beyond the end
// of the file, the format area never beyond its 146 bytes); a small sound
// is then decoded to device samples, which must be whole stereo frames. A
// crash, a sanitizer report or a failed check is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/audio/audio.h"
#include "platform/audio/sdl/sdl_audio_decode.h"
#include "sound/wave_reader.h"

namespace {

using namespace tavrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  WaveFile w;
  if (!ReadWaveFile(file, &w)) return 0;
  Check(w.formatBytes <= kWaveFormatArea);
  Check(w.channels != 0 && w.sampleRate != 0 && w.blockAlign != 0);
  Check(w.data.size() <= w.declaredDataSize);
  Check(w.data.empty() || (w.data.data() >= data && w.data.data() + w.data.size() <= data + size));
  // Decoding resamples to 44100 Hz: low rates multiply the data, so only
  // short inputs at ordinary rates are decoded, to keep every run quick.
  if (w.data.size() > 16384 || w.sampleRate < 4000) return 0;
  AudioChunk chunk;
  if (!DecodeWaveParts(std::span<const uint8_t>(w.format.data(), w.formatBytes), w.data, &chunk)) return 0;
  Check(chunk.samples.size() % kAudioChannels == 0);
  return 0;
}
