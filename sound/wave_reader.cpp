#include "sound/wave_reader.h"

#include <algorithm>

#include "core/bytes.h"

namespace tavrel {
namespace {

class ByteScanner {
 public:
  explicit ByteScanner(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Moves past the next occurrence of the four-byte identifier. A byte that
  // breaks a partial match starts over the search after it: it is not itself
  // taken as a possible first byte (so "ffmt " is not found in "ffmt ").
  bool SkipPast(const char (&id)[5]) {
    size_t matched = 0;
    while (at_ < bytes_.size()) {
      const uint8_t b = bytes_[at_++];
      if (b == static_cast<uint8_t>(id[matched])) {
        if (++matched == 4) return true;
      } else {
        matched = 0;
      }
    }
    return false;
  }

  bool ReadU32(uint32_t* v) {
    if (bytes_.size() - at_ < 4) return false;
    *v = LoadLe32(bytes_.data() + at_);
    at_ += 4;
    return true;
  }

  // Up to n bytes from here (fewer at the end of the file), consumed.
  std::span<const uint8_t> Take(uint32_t n) {
    const size_t count = std::min<size_t>(n, bytes_.size() - at_);
    std::span<const uint8_t> s = bytes_.subspan(at_, count);
    at_ += count;
    return s;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

}  // namespace

bool ReadWaveFile(std::span<const uint8_t> file, WaveFile* out) {
  *out = WaveFile{};
  ByteScanner in(file);
  uint32_t formatSize = 0;
  if (!in.SkipPast("fmt ") || !in.ReadU32(&formatSize)) return false;
  std::span<const uint8_t> format = in.Take(formatSize);
  out->formatBytes = static_cast<uint32_t>(std::min(format.size(), kWaveFormatArea));
  std::copy_n(format.begin(), out->formatBytes, out->format.begin());
  uint32_t dataSize = 0;
  if (!in.SkipPast("data") || !in.ReadU32(&dataSize)) return false;
  out->declaredDataSize = dataSize;
  out->data = in.Take(dataSize);

  const uint8_t* f = out->format.data();
  out->formatTag = LoadLe16(f);
  out->channels = LoadLe16(f + 2);
  out->sampleRate = LoadLe32(f + 4);
  out->bytesPerSecond = LoadLe32(f + 8);
  out->blockAlign = LoadLe16(f + 12);
  out->bitsPerSample = LoadLe16(f + 14);
  return out->channels != 0 && out->sampleRate != 0 && out->blockAlign != 0;
}

uint64_t WaveFramesIn(const WaveFile& wave, uint64_t bytes) {
  const uint64_t blocks = bytes / wave.blockAlign;
  if (wave.formatTag != kWaveFormatMsAdpcm && wave.formatTag != kWaveFormatImaAdpcm) return blocks;
  // Both ADPCM formats keep the samples per block after the count of extra
  // bytes.
  constexpr uint32_t kSamplesPerBlockAt = 18;
  if (wave.formatBytes < kSamplesPerBlockAt + 2) return 0;
  return blocks * LoadLe16(wave.format.data() + kSamplesPerBlockAt);
}

}  // namespace tavrel
