#pragma once
// Small music files written by the tests: a PCM tone as a wave file and
// standard MIDI files.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavrel::test {

constexpr int kToneAmplitude = 8000;

inline void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutBe(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A 440 Hz tone of `ms` milliseconds: 16-bit stereo PCM at 44100 Hz.
inline std::string ToneWave(uint32_t ms) {
  std::string data;
  const uint32_t frames = 44100 * ms / 1000;
  for (uint32_t i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(std::lround(kToneAmplitude * std::sin(2 * M_PI * 440 * i / 44100)));
    PutLe(data, static_cast<uint16_t>(v), 2);
    PutLe(data, static_cast<uint16_t>(v), 2);
  }
  std::string f = "RIFF";
  PutLe(f, static_cast<uint32_t>(36 + data.size()), 4);
  f += "WAVEfmt ";
  PutLe(f, 16, 4);
  PutLe(f, 1, 2);
  PutLe(f, 2, 2);
  PutLe(f, 44100, 4);
  PutLe(f, 44100 * 4, 4);
  PutLe(f, 4, 2);
  PutLe(f, 16, 2);
  f += "data";
  PutLe(f, static_cast<uint32_t>(data.size()), 4);
  return f + data;
}

inline std::string VarLen(uint32_t v) {
  std::string s(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) s.insert(s.begin(), static_cast<char>((v & 0x7F) | 0x80));
  return s;
}

inline std::string MidiHeader(uint16_t format, uint16_t tracks, uint16_t division) {
  std::string s = "MThd";
  PutBe(s, 6, 4);
  PutBe(s, format, 2);
  PutBe(s, tracks, 2);
  PutBe(s, division, 2);
  return s;
}

// A track of (delta ticks, event bytes).
inline std::string MidiTrack(const std::vector<std::pair<uint32_t, std::string>>& events) {
  std::string body;
  for (const auto& [delta, bytes] : events) body += VarLen(delta) + bytes;
  std::string s = "MTrk";
  PutBe(s, static_cast<uint32_t>(body.size()), 4);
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
