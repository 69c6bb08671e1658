/*
 * Composes the demo's music in memory and writes it out as a MIDI file and Ogg Vorbis files. The
 * MIDI tune is a string of timed events with the file header put before it once the track's length
 * is known. The Ogg pieces are mixed note by note into an interleaved stereo float buffer, which
 * is then encoded in blocks and gathered in a string. Both routes end in one whole-file write
 * whose result is returned to the caller, and no state is kept between calls.
 */
#include "tools/demo_art/demo_music.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <vorbis/vorbisenc.h>

namespace demo_music {
namespace {

constexpr int kRate = 44100;

// The folder must already exist. The file is closed even after a short write, and a failing close
// counts as failure because buffered bytes may be written only then.
bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// Highest byte first, as MIDI files store numbers: 480 in 2 bytes becomes 01 E0.
void PutBe(std::string& s, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// MIDI variable-length number: 7 bits a byte, highest group first, with the top bit set on all but
// the last byte. 440 is 3 * 128 + 56, so it becomes 83 38; 0 still gives one byte.
std::string VarLen(uint32_t v) {
  std::string s(1, static_cast<char>(v & 0x7F));
  while (v >>= 7) s.insert(s.begin(), static_cast<char>((v & 0x7F) | 0x80));
  return s;
}

// A note in semitones from A4 as a frequency.
double Hz(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

// Adds a soft bell-like note (a sine and its octave, fading) to the stereo
// buffer at `start` seconds.
void AddNote(std::vector<float>& lr, double start, double length, int semitones, float level, float pan) {
  const double f = Hz(semitones);
  const size_t first = static_cast<size_t>(start * kRate);
  const size_t count = static_cast<size_t>(length * kRate);
  // Samples past the end of the buffer are dropped, so a note may start near the end without
  // growing it.
  for (size_t i = 0; i < count && (first + i) * 2 + 1 < lr.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.02);
    // The decay alone leaves a half-second note at about 0.29 of its level, so the last 50 ms fade
    // it to zero and it ends without a click.
    const double release = std::min(1.0, (length - t) / 0.05);
    const double env = attack * release * std::exp(-2.5 * t);
    const double v = level * env * (std::sin(2 * M_PI * f * t) + 0.3 * std::sin(4 * M_PI * f * t));
    // Added, not assigned, so that overlapping notes mix. A pan of 0 is fully left, 1 fully right.
    lr[(first + i) * 2] += static_cast<float>(v * (1 - pan));
    lr[(first + i) * 2 + 1] += static_cast<float>(v * pan);
  }
}

// Bars of 2 seconds (four beats at 120 a minute): a chord on each bar and
// an arpeggio of eighth notes over it. Chords in semitones from A4.
std::vector<float> Compose(const std::vector<std::vector<int>>& chords) {
  const double bar = 2.0;
  std::vector<float> lr(static_cast<size_t>(bar * static_cast<double>(chords.size()) * kRate) * 2, 0.0f);
  for (size_t b = 0; b < chords.size(); ++b) {
    const double at = bar * static_cast<double>(b);
    for (int n : chords[b]) AddNote(lr, at, bar, n - 12, 0.12f, 0.5f);
    for (int k = 0; k < 8; ++k) {
      // Cycles through the chord, which must not be empty, and goes up an octave from the fifth
      // note: {-9, -5, -2} plays -9, -5, -2, -9, 7, 10, 3, 7.
      const int n = chords[b][static_cast<size_t>(k) % chords[b].size()] + (k >= 4 ? 12 : 0);
      AddNote(lr, at + 0.25 * k, 0.5, n, 0.10f, k % 2 ? 0.3f : 0.7f);
    }
  }
  return lr;
}

bool EncodeOgg(const std::vector<float>& lr, const std::string& path) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, 2, kRate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "TITLE", "Tavrel demo");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 20261221);  // a fixed serial number: the same file every build

  std::string out;
  auto flush = [&](bool force) {
    ogg_page og;
    // An unforced call emits only pages that have filled up; a forced one also emits the partly
    // filled rest. The page points into the stream's own memory, so its bytes are copied at once.
    while (force ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
      out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
      out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    }
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Vorbis in Ogg requires the audio to begin on a fresh page after the headers.
  flush(true);

  const size_t frames = lr.size() / 2;
  constexpr size_t kBlock = 1024;
  for (size_t at = 0;; at += kBlock) {
    const size_t n = at < frames ? std::min(kBlock, frames - at) : 0;
    if (n > 0) {
      float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i) {
        buffer[0][i] = lr[(at + i) * 2];
        buffer[1][i] = lr[(at + i) * 2 + 1];
      }
    }
    vorbis_analysis_wrote(&vd, static_cast<int>(n));  // 0 marks the end
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        flush(false);
      }
    }
    if (n == 0) break;
  }
  flush(true);
  // The block and the encoder state refer to the info, so it is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return WriteFile(path, out);
}

}  // namespace

bool WriteTitleMidi(const std::string& path) {
  // Format 0, 480 ticks a beat, 100 beats a minute; a melody on the
  // vibraphone (channel 0) over a bass on the acoustic bass (channel 1).
  std::string track;
  // Each delta counts from the event before it, on whichever channel.
  auto event = [&](uint32_t delta, std::initializer_list<int> bytes) {
    track += VarLen(delta);
    for (int b : bytes) track.push_back(static_cast<char>(b));
  };
  event(0, {0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0});  // 600000 us a beat
  event(0, {0xC0, 11});
  event(0, {0xC1, 32});
  const int melody[] = {72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 72};
  const int bass[] = {48, 53, 48, 43};
  uint32_t rest = 0;  // ticks since the last event
  for (int i = 0; i < 16; ++i) {
    if (i % 4 == 0) {
      event(rest, {0x91, bass[i / 4], 70});
      rest = 0;
    }
    event(rest, {0x90, melody[i], 90});
    // 440 ticks of sound and 40 of rest make one beat of 480. The rest is carried into the next
    // event's delta.
    event(440, {0x80, melody[i], 0});
    rest = 40;
    // The bass ends on the beat, 1920 ticks after it began, and uses up the rest, so the next bass
    // and melody notes start together.
    if (i % 4 == 3) {
      event(rest, {0x81, bass[i / 4], 0});
      rest = 0;
    }
  }
  event(480, {0xFF, 0x2F, 0x00});
  std::string f = "MThd";
  PutBe(f, 6, 4);
  PutBe(f, 0, 2);
  PutBe(f, 1, 2);
  PutBe(f, 480, 2);
  f += "MTrk";
  PutBe(f, static_cast<uint32_t>(track.size()), 4);
  return WriteFile(path, f + track);
}

// C major around A4: C5 = 3, E5 = 7, G5 = 10, A4 = 0, F4 = -4, D5 = 5.
bool WriteStoryIntro(const std::string& path) { return EncodeOgg(Compose({{-9, -5, -2}, {-4, 0, 3}}), path); }

// Four bars make exactly 8 seconds, as the last arpeggio note, begun at 7.75, is cut at the
// buffer's end.
bool WriteStoryLoop(const std::string& path) {
  return EncodeOgg(Compose({{-9, -5, -2}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}}), path);
}

}  // namespace demo_music
