// Draws the demo game's pictures: simple procedural art, the same every time,
// so the repository holds no picture files.
//
//   tavrel-demo-art FOLDER
//
// writes FOLDER/archive/… (packed into arc.zrc by the build) and
// FOLDER/loose/… (copied next to the scripts).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/dib_image.h"
#include "graphics/bmp_file.h"
#include "platform/system/folders.h"
#include "tools/demo_art/demo_music.h"

namespace {

using tavrel::DibSection;

struct Rgb {
  int r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t) {
  auto lerp = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return {lerp(a.r, b.r), lerp(a.g, b.g), lerp(a.b, b.b)};
}

void Put(DibSection& d, int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= d.width || y >= d.height) return;
  uint8_t* p = d.Row(y) + static_cast<size_t>(x) * 3;
  p[0] = static_cast<uint8_t>(c.b);
  p[1] = static_cast<uint8_t>(c.g);
  p[2] = static_cast<uint8_t>(c.r);
}

// A picture of w × h whose pixel colours the function gives.
DibSection Paint(int w, int h, const std::function<Rgb(int, int)>& colour) {
  DibSection d;
  d.Create(w, h, 24);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) Put(d, x, y, colour(x, y));
  }
  return d;
}

bool Save(const DibSection& d, const std::string& path) {
  size_t slash = path.find_last_of('/');
  tavrel::MakeFolders(path.substr(0, slash));
  if (SaveBmpFile(d, path)) return true;
  std::fprintf(stderr, "tavrel-demo-art: cannot write %s\n", path.c_str());
  return false;
}

double Distance(int x, int y, double cx, double cy) { return std::hypot(x - cx, y - cy); }

// A clear sky with the sun.
DibSection Sky() {
  return Paint(640, 480, [](int x, int y) {
    Rgb c = Mix({70, 130, 220}, {200, 225, 250}, y / 479.0);
    double d = Distance(x, y, 500, 110);
    if (d < 48) return Mix({255, 250, 210}, c, std::max(0.0, (d - 40) / 8));
    return c;
  });
}

// A night sky with stars from a fixed sequence.
DibSection Night() {
  DibSection d = Paint(640, 480, [](int, int y) { return Mix({8, 10, 40}, {40, 30, 80}, y / 479.0); });
  uint32_t state = 12345;
  for (int i = 0; i < 160; ++i) {
    state = state * 1103515245u + 12345u;
    int x = static_cast<int>(state >> 16) % 640;
    state = state * 1103515245u + 12345u;
    int y = static_cast<int>(state >> 16) % 360;
    Put(d, x, y, {255, 255, 230});
  }
  return d;
}

// The title card: soft diagonal bands.
DibSection Title() {
  return Paint(640, 480, [](int x, int y) {
    double band = 0.5 + 0.5 * std::sin((x + y) / 40.0);
    return Mix({250, 235, 240}, {230, 180, 200}, band * 0.6);
  });
}

// A standing figure as an alpha-mask picture: the colour picture on the
// left, its mask on the right (black = opaque, white = transparent).
DibSection Figure(Rgb dress) {
  const int w = 200, h = 400;
  auto inside = [](int x, int y) {
    bool head = Distance(x, y, 100, 80) < 45;
    bool body = y > 120 && y < 390 && std::abs(x - 100) < 30 + (y - 120) / 5;
    return head || body;
  };
  return Paint(2 * w, h, [&](int x, int y) -> Rgb {
    if (x >= w) return inside(x - w, y) ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    if (!inside(x, y)) return {0, 0, 0};
    return y < 125 ? Rgb{250, 220, 200} : dress;
  });
}

// A click cursor of three 24 × 24 cells on a magenta ground, which the
// top-left transparency makes invisible.
DibSection Cursor(Rgb colour) {
  return Paint(72, 24, [&](int x, int y) -> Rgb {
    int cell = x / 24;
    double d = Distance(x % 24, y, 11.5, 11.5);
    return d < 4.0 + 2.5 * cell ? colour : Rgb{255, 0, 255};
  });
}

// A twinkling star: four cells of 48 × 48, each followed by its mask, for an
// alpha-mask sprite with animation.
DibSection Star() {
  const int cell = 48;
  return Paint(4 * 2 * cell, cell, [&](int x, int y) -> Rgb {
    int k = x / (2 * cell);
    bool mask = (x / cell) % 2 == 1;
    int cx = x % cell;
    double d = Distance(cx, y, 23.5, 23.5);
    double radius = 10 + 3 * k;
    // A four-pointed glow: bright core, rays along the axes.
    double ray = std::min(std::abs(cx - 23.5), std::abs(y - 23.5));
    double strength = std::clamp(1.0 - d / radius, 0.0, 1.0) + std::clamp(1.0 - ray / 2.5, 0.0, 1.0) *
                                                                   std::clamp(1.0 - d / (radius * 2), 0.0, 1.0);
    strength = std::clamp(strength, 0.0, 1.0);
    int level = static_cast<int>(std::lround(255 * strength));
    if (mask) return {255 - level, 255 - level, 255 - level};
    return Mix({0, 0, 0}, {255, 245, 170}, strength);
  });
}

// A wipe mask: the blue byte rises from left to right with a soft wave, for
// the mask wipes.
DibSection WipeMask() {
  return Paint(640, 480, [](int x, int y) -> Rgb {
    int v = std::clamp(static_cast<int>(x * 255 / 639 + 20 * std::sin(y / 30.0)), 0, 255);
    return {v, v, v};
  });
}

// Sounds: 22050 Hz mono 16-bit wave files.
constexpr int kSoundRate = 22050;

bool SaveWave(const std::vector<int16_t>& samples, const std::string& path) {
  size_t slash = path.find_last_of('/');
  tavrel::MakeFolders(path.substr(0, slash));
  std::string bytes = "RIFF";
  auto u16 = [&bytes](uint32_t v) {
    bytes.push_back(static_cast<char>(v & 0xFF));
    bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&u16](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  u32(36 + dataBytes);
  bytes += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(kSoundRate);
  u32(kSoundRate * 2);
  u16(2);
  u16(16);
  bytes += "data";
  u32(dataBytes);
  for (int16_t s : samples) u16(static_cast<uint16_t>(s));
  FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) ok = std::fclose(f) == 0 && ok;
  if (!ok) std::fprintf(stderr, "tavrel-demo-art: cannot write %s\n", path.c_str());
  return ok;
}

// Adds a tone with a soft attack and an exponential decay.
void AddTone(std::vector<int16_t>& out, double startS, double lengthS, double hz, double level) {
  const auto first = static_cast<size_t>(startS * kSoundRate);
  const auto count = static_cast<size_t>(lengthS * kSoundRate);
  if (out.size() < first + count) out.resize(first + count, 0);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double envelope = std::min(1.0, t / 0.005) * std::exp(-4.0 * t / lengthS);
    const double v = out[first + i] + level * 32767 * envelope * std::sin(2 * M_PI * hz * t);
    out[first + i] = static_cast<int16_t>(std::clamp(v, -32767.0, 32767.0));
  }
}

// The title menu's hover chime: two short bell tones.
std::vector<int16_t> Chime() {
  std::vector<int16_t> s;
  AddTone(s, 0.0, 0.25, 1318.5, 0.25);
  AddTone(s, 0.06, 0.3, 1760.0, 0.2);
  return s;
}

// A stand-in for a spoken line: a rising and falling hum of syllables.
std::vector<int16_t> Voice() {
  std::vector<int16_t> s;
  const double pitches[] = {330, 370, 349, 392, 440, 392, 349, 294};
  for (int i = 0; i < 8; ++i) AddTone(s, i * 0.16, 0.2, pitches[i], 0.3);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tavrel-demo-art FOLDER\n");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = Save(Sky(), root + "/archive/bg/sky.bmp") && Save(Night(), root + "/archive/bg/night.bmp") &&
            Save(Title(), root + "/archive/cg/title.bmp") &&
            Save(Figure({90, 120, 200}), root + "/archive/chara/aoi.bmp") &&
            Save(Figure({200, 90, 110}), root + "/archive/chara/akane.bmp") &&
            Save(Star(), root + "/archive/effect/star.bmp") && Save(WipeMask(), root + "/loose/mask/wipe.bmp") &&
            Save(Cursor({255, 255, 255}), root + "/loose/cursor0.bmp") &&
            Save(Cursor({255, 220, 120}), root + "/loose/cursor1.bmp");
  ok = ok && SaveWave(Chime(), root + "/loose/se/hover.wav") && SaveWave(Voice(), root + "/loose/voice/aoi001.wav");
  // The title tune lies loose; the story's two-part music is in the
  // archive, from which the engine extracts it when it plays.
  ok = ok && tavrel::MakeFolders(root + "/loose/bgm") && tavrel::MakeFolders(root + "/archive/bgm") &&
       demo_music::WriteTitleMidi(root + "/loose/bgm/title.mid") &&
       demo_music::WriteStoryIntro(root + "/archive/bgm/intro.ogg") &&
       demo_music::WriteStoryLoop(root + "/archive/bgm/loop.ogg");
  return ok ? 0 : 1;
}
