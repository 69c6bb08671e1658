#pragma once
// Small sound and music files written by the tests: RIFF wave files built
// chunk by chunk (tones, silence, lying headers) and standard MIDI files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/bytes.h"

namespace tavrel::test {

constexpr int kToneAmplitude = 8000;

// A format chunk's body: tag, channels, rate, bytes per second, block, bits.
inline std::string FormatBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t block) {
  std::string f;
  PutLe16(f, tag);
  PutLe16(f, channels);
  PutLe32(f, rate);
  PutLe32(f, rate * block);
  PutLe16(f, block);
  PutLe16(f, bits);
  return f;
}

// A chunk with the size it declares (which may lie).
inline std::string Chunk(const std::string& id, const std::string& body, uint32_t declaredSize) {
  std::string c = id;
  PutLe32(c, declaredSize);
  return c + body;
}
inline std::string Chunk(const std::string& id, const std::string& body) {
  return Chunk(id, body, static_cast<uint32_t>(body.size()));
}

inline std::string Riff(const std::string& chunks) {
  std::string s = "RIFF";
  PutLe32(s, static_cast<uint32_t>(4 + chunks.size()));
  return s + "WAVE" + chunks;
}

// A sine tone as 16-bit PCM samples, `channels` interleaved.
inline std::string ToneSamples(uint32_t rate, uint16_t channels, uint32_t ms, double hz, double amplitude) {
  std::string s;
  const uint32_t frames = rate * ms / 1000;
  for (uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * hz * i / rate)));
    for (uint16_t c = 0; c < channels; ++c) PutLe16(s, static_cast<uint16_t>(v));
  }
  return s;
}

// A 16-bit PCM wave file of a 440 Hz tone.
inline std::string PcmWave(uint32_t rate, uint16_t channels, uint32_t ms) {
  return Riff(Chunk("fmt ", FormatBody(1, channels, rate, 16, static_cast<uint16_t>(2 * channels))) +
              Chunk("data", ToneSamples(rate, channels, ms, 440, kToneAmplitude)));
}

// A 440 Hz tone of `ms` milliseconds: 16-bit stereo PCM at 44100 Hz.
inline std::string ToneWave(uint32_t ms) { return PcmWave(44100, 2, ms); }

// A silent mono 16-bit wave of `ms` milliseconds at 22050 Hz.
inline std::string SilentWave(uint32_t ms) {
  return Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 16, 2)) + Chunk("data", std::string(22050 * ms / 1000 * 2, '\0')));
}

// A file cut short: a 16-bit mono tone at 22050 Hz (44.1 bytes a
// millisecond) of which the file holds `heldMs`, while its data chunk
// declares `declaredBytes`.
inline std::string CutShortWave(uint32_t heldMs, uint32_t declaredBytes) {
  return Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 16, 2)) +
              Chunk("data", ToneSamples(22050, 1, heldMs, 440, kToneAmplitude), declaredBytes));
}

// The 16-bit samples SDL's disk driver recorded into a file.
inline std::vector<int16_t> ReadRecordedSamples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) samples.push_back(v);
  return samples;
}

// The peak of each loud stretch of a recording (samples above 50), the
// stretches split where 20 ms (1764 stereo samples) of silence lie.
inline std::vector<int> LoudStretchPeaks(const std::vector<int16_t>& samples) {
  std::vector<int> peaks;
  size_t silent = 1764;
  for (int16_t s : samples) {
    const int a = std::abs(static_cast<int>(s));
    if (a > 50) {
      if (silent >= 1764) peaks.push_back(0);
      peaks.back() = std::max(peaks.back(), a);
      silent = 0;
    } else {
      ++silent;
    }
  }
  return peaks;
}

inline std::string VarLen(uint32_t v) {
  std::string s(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) s.insert(s.begin(), static_cast<char>((v & 0x7F) | 0x80));
  return s;
}

inline std::string MidiHeader(uint16_t format, uint16_t tracks, uint16_t division) {
  std::string s = "MThd";
  PutBe32(s, 6);
  PutBe16(s, format);
  PutBe16(s, tracks);
  PutBe16(s, division);
  return s;
}

// A track of (delta ticks, event bytes).
inline std::string MidiTrack(const std::vector<std::pair<uint32_t, std::string>>& events) {
  std::string body;
  for (const auto& [delta, bytes] : events) body += VarLen(delta) + bytes;
  std::string s = "MTrk";
  PutBe32(s, static_cast<uint32_t>(body.size()));
  return s + body;
}

// `beats` quarter notes of a rising scale at the tempo (microseconds a
// beat), 480 ticks a beat, on the piano.
inline std::string MidiFile(int beats, uint32_t tempo) {
  std::vector<std::pair<uint32_t, std::string>> ev;
  std::string setTempo = "\xFF\x51\x03";
  PutBe(setTempo, tempo, 3);
  ev.push_back({0, setTempo});
  ev.push_back({0, std::string("\xC0\x00", 2)});
  for (int i = 0; i < beats; ++i) {
    const char note = static_cast<char>(60 + 2 * i);
    ev.push_back({0, std::string{'\x90', note, '\x64'}});
    ev.push_back({480, std::string{'\x80', note, '\x00'}});
  }
  ev.push_back({0, std::string("\xFF\x2F\x00", 3)});
  return MidiHeader(0, 1, 480) + MidiTrack(ev);
}

}  // namespace tavrel::test
