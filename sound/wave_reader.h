#pragma once
// The RIFF wave reader of the channel loader. It does not walk the chunk
// list: it scans the file byte by byte for the format chunk's identifier,
// reads the format into a fixed 146-byte area, then scans on for the data
// chunk. No size in the file makes it read past its end: the data chunk is
// what the file holds, with the size its header declares kept beside it.
#include <array>
#include <cstdint>
#include <span>

namespace tavrel {

// The size of the format area; a longer format chunk keeps only its start.
constexpr size_t kWaveFormatArea = 146;
constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatMsAdpcm = 2;
constexpr uint16_t kWaveFormatImaAdpcm = 0x11;

struct WaveFile {
  std::array<uint8_t, kWaveFormatArea> format{};  // zero where the chunk was shorter
  uint32_t formatBytes = 0;                       // bytes of the chunk kept, at most 146
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t bytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  // The data chunk as far as the file holds it; declaredDataSize is what its
  // header claimed.
  std::span<const uint8_t> data;
  uint32_t declaredDataSize = 0;
};

// Finds the format and data chunks. False when the file ends before the
// data chunk's size, or when the format cannot describe a sound (no
// channels, no sample rate, no block size).
bool ReadWaveFile(std::span<const uint8_t> file, WaveFile* out);

// The sample frames, at the file's own rate, that `bytes` of the data of a
// wave that ReadWaveFile accepted hold: one a block, or for ADPCM the
// samples per block its format gives (0 when it does not give them). A
// block cut short counts for nothing.
uint64_t WaveFramesIn(const WaveFile& wave, uint64_t bytes);

}  // namespace tavrel
