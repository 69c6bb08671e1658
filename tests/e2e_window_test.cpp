// A real window on a private X server (Xvfb, SDL's x11 driver): what the X
// screen shows in the window's client area is compared, pixel for pixel,
// with the engine's own screenshot of the same moment, first at the game's
// size and then after the window was enlarged (the game scaled to twice its
// size between black bars). Then the same on a Wayland compositor (weston
// inside Xvfb, SDL's wayland driver) whose output has scale 2.
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/bytes.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The pattern of the test pictures: neighbouring pixels differ in every
// channel, so a shift, a flip or a channel swap shows everywhere.
uint32_t PatternAt(int x, int y) {
  return static_cast<uint32_t>((x * 7 + y) & 0xFF) << 16 | static_cast<uint32_t>((y * 5 + x / 3) & 0xFF) << 8 |
         static_cast<uint32_t>((x ^ y) & 0xFF);
}

// A picture as 0xRRGGBB values, top-down.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

// A binary PPM with 8-bit samples (what `import -depth 8 ppm:` writes).
bool ReadPpm(const std::string& bytes, Picture* out) {
  std::istringstream in(bytes);
  std::string magic;
  int maxval = 0;
  in >> magic >> out->w >> out->h >> maxval;
  if (!in || magic != "P6" || maxval != 255 || out->w <= 0 || out->h <= 0) return false;
  in.get();  // the one blank after the header
  const size_t count = static_cast<size_t>(out->w) * static_cast<size_t>(out->h);
  const size_t at = static_cast<size_t>(in.tellg());
  if (bytes.size() < at + 3 * count) return false;
  out->px.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at + 3 * i);
    out->px[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  return true;
}

// An uncompressed 24-bit bottom-up bitmap file (the engine's screenshots).
bool ReadBmp24(const std::string& bytes, Picture* out) {
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || bytes[28] != 24) return false;
  out->w = static_cast<int>(GetLe32(bytes, 18));
  out->h = static_cast<int>(GetLe32(bytes, 22));
  const size_t stride = (static_cast<size_t>(out->w) * 3 + 3) / 4 * 4, offset = GetLe32(bytes, 10);
  if (out->w <= 0 || out->h <= 0 || bytes.size() < offset + stride * static_cast<size_t>(out->h)) return false;
  out->px.resize(static_cast<size_t>(out->w) * static_cast<size_t>(out->h));
  for (int y = 0; y < out->h; ++y) {
    for (int x = 0; x < out->w; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + offset +
                                                       stride * static_cast<size_t>(out->h - 1 - y) + 3 * x);
      out->px[static_cast<size_t>(y) * static_cast<size_t>(out->w) + static_cast<size_t>(x)] =
          uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
  }
  return true;
}

// Counts the pixels of the X screen's region at (left, top) that differ from
// `expect(x, y)`; *first describes the first of them.
template <typename Expect>
int CountDifferences(const Picture& screen, int left, int top, int w, int h, Expect expect, std::string* first) {
  int bad = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t want = expect(x, y);
      const uint32_t got = left + x < screen.w && top + y < screen.h ? screen.At(left + x, top + y) : 0xFF000000u;
      if (got == want) continue;
      if (bad++ == 0) {
        std::ostringstream s;
        s << "at " << x << "," << y << ": " << std::hex << got << " instead of " << want;
        *first = s.str();
      }
    }
  }
  return bad;
}

// The client area stands at (20, 50) on a screen without a window manager.
constexpr int kLeft = 20, kTop = 50;

// A game that crossfades from black to a 640 x 480 picture of the pattern
// (`before` runs first) and stays until the test has looked (done.txt).
void WritePatternGame(TestGame& g, const std::string& before) {
  g.Write("pic.bmp", BitmapFile(640, 480, PatternAt));
  g.Script(Game("", before + "bg \"pic.bmp\",10,300\n"
                    "*poll\nfileexist %0,\"done.txt\"\nif %0==0 wait 20:goto *poll\nend"));
  g.Write("input.txt", "1000 screenshot engine.bmp\n");
}

// The start of a run script: under the leak checker of sanitizer builds,
// the D-Bus library that SDL's X11 start-up loads keeps one allocation to
// the end; and the player's choice of renderer does not apply.
std::string RunScriptPrologue(TestGame& g) {
  g.Write("lsan.supp", "leak:libdbus-1.so\n");
  return "LSAN_OPTIONS=\"suppressions=$PWD/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}\"; "
         "export LSAN_OPTIONS\n"
         "unset SDL_RENDER_DRIVER\n";
}

// Shell lines that wait (at most 30 s) until the engine has written its
// screenshot, and a moment more for the window to show it.
std::string WaitForEngineShot() {
  return "n=0\n"
         "until [ \"$(stat -c %s engine.bmp 2>/dev/null)\" = " + std::to_string(54 + 640 * 3 * 480) + " ]; do\n"
         "  n=$((n+1)); [ $n -gt 600 ] && break; sleep 0.05\n"
         "done\n"
         "sleep 0.3\n";
}

// Writes the run script and runs it under a private X server with a
// screen of `screen` ("1400x1100"), the program as its $1; the script's
// output goes to xvfb.log. The exit status of xvfb-run.
int RunOnXvfb(TestGame& g, const std::string& script, const std::string& screen) {
  g.Write("run.sh", script);
  const std::string command = "cd '" + g.dir() + "' && xvfb-run -a -s '-screen 0 " + screen +
                              "x24 -nolisten tcp' sh run.sh '" + std::string(TAVREL_BINARY) + "' > xvfb.log 2>&1";
  return std::system(command.c_str());
}

// Shell lines that start the engine in an X window on the game folder, with
// its scripted input, in the background ($pid).
std::string StartEngineOnX11() {
  return "SDL_VIDEODRIVER=x11; export SDL_VIDEODRIVER\n"
         "\"$1\" --timeout 60 --input input.txt . 2>engine.err &\n"
         "pid=$!\n";
}

// The engine's own screenshot, which must be the picture shown.
void ReadEngineShot(TestGame& g, Picture* shot) {
  ASSERT_TRUE(ReadBmp24(g.Read("engine.bmp"), shot)) << "no engine screenshot\n" << g.Read("engine.err");
  ASSERT_EQ(shot->w, 640);
  ASSERT_EQ(shot->h, 480);
  std::string first;
  EXPECT_EQ(CountDifferences(*shot, 0, 0, 640, 480, PatternAt, &first), 0)
      << "the engine's screenshot is the picture shown, " << first;
}

TEST(RealWindow, XScreenShowsWhatTheEngineShows) {
  for (const char* tool : {"xvfb-run", "Xvfb", "import"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (packages xvfb, imagemagick): no real-window test";
  }
  const bool canResize = OnPath("xdotool");
  TestGame g;
  // With a pointer picture set, so that the window system's colour pointer
  // is made too.
  g.Write("ptr.bmp", BitmapFile(24, 24, PatternAt));
  WritePatternGame(g, "caption \"TavrelE2E\"\nmousecursor \"ptr.bmp\"\n");
  std::string run = RunScriptPrologue(g) +
                    StartEngineOnX11() +
                    WaitForEngineShot() + "import -window root -depth 8 ppm:plain.ppm\n";
  if (canResize) {
    run +=
        "wid=$(xdotool search --name TavrelE2E | head -n 1)\n"
        "xdotool mousemove 100 100 windowsize \"$wid\" 1280 1000\n"
        "sleep 1\n"
        "import -window root -depth 8 ppm:enlarged.ppm\n";
  }
  run +=
      ": > done.txt\n"
      "wait $pid\n"
      "echo $? > exit.txt\n";
  const int status = RunOnXvfb(g, run, "1400x1100");
  ASSERT_EQ(status, 0) << g.Read("xvfb.log");
  EXPECT_EQ(g.Read("exit.txt"), "0\n") << g.Read("engine.err");

  Picture engineShot, plain;
  ReadEngineShot(g, &engineShot);
  if (HasFatalFailure()) return;
  std::string first;
  ASSERT_TRUE(ReadPpm(g.Read("plain.ppm"), &plain)) << g.Read("xvfb.log");
  EXPECT_EQ(CountDifferences(plain, kLeft, kTop, 640, 480, [&](int x, int y) { return engineShot.At(x, y); }, &first), 0)
      << "the window at its own size, " << first;

  if (!canResize) {
    std::cout << "xdotool is not installed: the enlarged window is not checked\n";
    return;
  }
  // 1280 x 1000: the game at twice its size, 1280 x 960, between bars of 20
  // rows above and below; a whole multiple is scaled without smoothing.
  Picture enlarged;
  ASSERT_TRUE(ReadPpm(g.Read("enlarged.ppm"), &enlarged));
  EXPECT_EQ(CountDifferences(enlarged, kLeft, kTop, 1280, 1000,
                             [&](int x, int y) {
                               return y < 20 || y >= 980 ? 0u : engineShot.At(x / 2, (y - 20) / 2);
                             },
                             &first),
            0)
      << "the enlarged window, " << first;
}

// Where `game` stands in `screen` scaled by `scale` (each game pixel a
// block of scale x scale pixels), found by its first two rows of eight
// pixels; false when nowhere.
bool FindScaledGame(const Picture& screen, const Picture& game, int scale, int* left, int* top) {
  constexpr int kProbe = 8;
  const int w = kProbe * scale, h = 2 * scale;
  for (int y = 0; y + h <= screen.h; ++y) {
    for (int x = 0; x + w <= screen.w; ++x) {
      bool same = true;
      for (int dy = 0; dy < h && same; ++dy) {
        for (int dx = 0; dx < w && same; ++dx) same = screen.At(x + dx, y + dy) == game.At(dx / scale, dy / scale);
      }
      if (same) {
        *left = x;
        *top = y;
        return true;
      }
    }
  }
  return false;
}

// Native Wayland: weston's x11 backend inside Xvfb (its headless backend
// offers no input seat, which SDL needs), its output at scale 2. The game
// stands in weston's screenshot at twice its size, every pixel a sharp 2 x 2
// block of the engine's own screenshot. Where the Wayland driver can make
// no window (without EGL there is no GPU renderer, and the software
// renderer has no framebuffer there), the engine opens its window on the X
// server instead.
TEST(RealWindow, WestonShowsWhatTheEngineShowsAtOutputScale2) {
  for (const char* tool : {"xvfb-run", "Xvfb", "weston", "weston-screenshooter", "xdotool", "convert"}) {
    if (!OnPath(tool)) {
      GTEST_SKIP() << tool << " is not installed (packages xvfb, weston, xdotool, imagemagick): no Wayland test";
    }
  }
  TestGame g;
  WritePatternGame(g, "");
  g.Script(Game("", "end"), "quick/0.txt");
  // Mesa's drivers, which EGL unloads before the leak checker looks, keep
  // allocations it cannot name, and SDL's Wayland driver keeps two: no leak
  // checking for these runs.
  std::string run = RunScriptPrologue(g) +
                    "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; export ASAN_OPTIONS\n"
                    "unset SDL_VIDEODRIVER\n"
                    "XDG_RUNTIME_DIR=$(mktemp -d); export XDG_RUNTIME_DIR\n"
                    "weston --backend=x11-backend.so --use-pixman --width=800 --height=600 --scale=2 "
                    "--socket=tavrel-wl --idle-time=0 --debug --no-config >weston.log 2>&1 &\n"
                    "wpid=$!\n"
                    "n=0\n"
                    "until [ -S \"$XDG_RUNTIME_DIR/tavrel-wl\" ]; do\n"
                    "  n=$((n+1))\n"
                    "  if [ $n -gt 200 ] || ! kill -0 $wpid 2>/dev/null; then : > noweston.txt; exit 0; fi\n"
                    "  sleep 0.05\n"
                    "done\n"
                    // weston's pointer onto its panel, away from the game.
                    "xdotool mousemove 2 2\n"
                    "env -u DISPLAY WAYLAND_DISPLAY=tavrel-wl \"$1\" --timeout 60 --input input.txt . 2>engine.err &\n"
                    "pid=$!\n" +
                    WaitForEngineShot() +
                    "WAYLAND_DISPLAY=tavrel-wl weston-screenshooter >>weston.log 2>&1\n"
                    "convert wayland-screenshot-*.png -depth 8 ppm:weston.ppm\n"
                    ": > done.txt\n"
                    "wait $pid\n"
                    "echo $? > exit.txt\n"
                    "export WAYLAND_DISPLAY=tavrel-wl __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent\n"
                    "SDL_VIDEODRIVER=wayland \"$1\" --virtual-time quick 2>quick-wayland.err\n"
                    "echo $? > quick-wayland.txt\n"
                    "\"$1\" --virtual-time quick 2>quick.err\n"
                    "echo $? > quick.txt\n"
                    "kill $wpid\n"
                    "wait $wpid\n"
                    "rm -rf \"$XDG_RUNTIME_DIR\"\n";
  const int status = RunOnXvfb(g, run, "1600x1200");
  if (g.Exists("noweston.txt")) GTEST_SKIP() << "weston does not start here:\n" << g.Read("weston.log");
  ASSERT_EQ(status, 0) << g.Read("xvfb.log");
  EXPECT_EQ(g.Read("exit.txt"), "0\n") << g.Read("engine.err");

  Picture engineShot, screen;
  ReadEngineShot(g, &engineShot);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ReadPpm(g.Read("weston.ppm"), &screen)) << g.Read("weston.log");
  int left = 0, top = 0;
  ASSERT_TRUE(FindScaledGame(screen, engineShot, 2, &left, &top))
      << "the game is nowhere in weston's screenshot as sharp 2 x 2 blocks\n" << g.Read("engine.err");
  std::string first;
  EXPECT_EQ(CountDifferences(screen, left, top, 1280, 960, [&](int x, int y) { return engineShot.At(x / 2, y / 2); },
                             &first),
            0)
      << "the window at output scale 2, " << first;

  EXPECT_EQ(g.Read("quick-wayland.txt"), "1\n") << "without EGL the Wayland driver made a window\n"
                                                 << g.Read("quick-wayland.err");
  EXPECT_EQ(g.Read("quick.txt"), "0\n") << "no fall back to the X server\n" << g.Read("quick.err");
}

// Sprites of three 40 x 40 cells, shown once through: each change of a cell
// reaches the window as the part that changed alone. What the X screen
// shows must still be the whole picture, at the game's size and, after the
// window was enlarged, at twice its size.
uint32_t CellPatternAt(int x, int y) {
  const int k = x / 40, cx = x % 40;
  return static_cast<uint32_t>((cx * 13 + k * 80) & 0xFF) << 16 | static_cast<uint32_t>((y * 7 + k * 40) & 0xFF) << 8 |
         static_cast<uint32_t>((cx + y + k * 90) & 0xFF);
}

TEST(RealWindow, ChangedPartsAloneReachTheWindowAndItShowsTheWholePicture) {
  for (const char* tool : {"xvfb-run", "Xvfb", "import", "xdotool"}) {
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (packages xvfb, imagemagick, xdotool)";
  }
  TestGame g;
  g.Write("pic.bmp", BitmapFile(640, 480, PatternAt));
  g.Write("cells.bmp", BitmapFile(120, 40, CellPatternAt));
  // Each sprite ends on its last cell; the second comes once the window
  // has been enlarged.
  g.Script(Game("", "caption \"TavrelE2E\"\nbg \"pic.bmp\",1\n"
                    "lsp 1,\":c/3,100,1;cells.bmp\",100,100\nprint 1\nwait 400\n"
                    "*big\nfileexist %0,\"enlarged.txt\"\nif %0==0 wait 20:goto *big\n"
                    "lsp 2,\":c/3,100,1;cells.bmp\",300,200\nprint 1\nwait 400\n"
                    "*poll\nfileexist %0,\"done.txt\"\nif %0==0 wait 20:goto *poll\nend"));
  g.Write("input.txt", "1000 screenshot engine.bmp\n");
  const std::string run =
      RunScriptPrologue(g) +
      StartEngineOnX11() +
      WaitForEngineShot() +
      "import -window root -depth 8 ppm:plain.ppm\n"
      "wid=$(xdotool search --name TavrelE2E | head -n 1)\n"
      "xdotool mousemove 1390 1090 windowsize \"$wid\" 1280 1000\n"
      "sleep 1\n"
      ": > enlarged.txt\n"
      "sleep 1.5\n"
      "import -window root -depth 8 ppm:enlarged.ppm\n"
      ": > done.txt\n"
      "wait $pid\n"
      "echo $? > exit.txt\n";
  ASSERT_EQ(RunOnXvfb(g, run, "1400x1100"), 0) << g.Read("xvfb.log");
  EXPECT_EQ(g.Read("exit.txt"), "0\n") << g.Read("engine.err");

  // The picture with the sprites that are shown on their last cell.
  auto withSprites = [](bool second) {
    return [second](int x, int y) {
      if (x >= 100 && x < 140 && y >= 100 && y < 140) return CellPatternAt(80 + x - 100, y - 100);
      if (second && x >= 300 && x < 340 && y >= 200 && y < 240) return CellPatternAt(80 + x - 300, y - 200);
      return PatternAt(x, y);
    };
  };
  Picture engineShot, plain, enlarged;
  ASSERT_TRUE(ReadBmp24(g.Read("engine.bmp"), &engineShot)) << g.Read("engine.err");
  std::string first;
  EXPECT_EQ(CountDifferences(engineShot, 0, 0, 640, 480, withSprites(false), &first), 0) << "the engine's screenshot, " << first;
  ASSERT_TRUE(ReadPpm(g.Read("plain.ppm"), &plain)) << g.Read("xvfb.log");
  EXPECT_EQ(CountDifferences(plain, kLeft, kTop, 640, 480, withSprites(false), &first), 0)
      << "the window at its own size, " << first;
  ASSERT_TRUE(ReadPpm(g.Read("enlarged.ppm"), &enlarged)) << g.Read("xvfb.log");
  const auto big = withSprites(true);
  EXPECT_EQ(CountDifferences(enlarged, kLeft, kTop, 1280, 1000,
                             [&](int x, int y) { return y < 20 || y >= 980 ? 0u : big(x / 2, (y - 20) / 2); }, &first),
            0)
      << "the enlarged window, " << first;
}

}  // namespace
}  // namespace tavrel::test
