// The real window path: the tavrel program with SDL's dummy video driver,
// driven by scripted input exactly as a window would be.
#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <time.h>
#include <vector>

#include "app/engine.h"
#include "app/window_proc.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/clock/clock.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/sdl/sdl_dialogs.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/system/folders.h"
#include "platform/video/headless/headless_video.h"
#include "platform/video/letterbox.h"
#include "platform/video/sdl/sdl_video.h"
#include "platform/video/video.h"
#include "tests/archive_bytes.h"
#include "tests/bytes.h"
#include "tests/game_runner.h"
#include "wait/message_pump.h"

namespace tavrel::test {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override { unsetenv("SDL_VIDEODRIVER"); }
};

TEST_F(WindowTest, ScreenshotOfTheWindowAndConfirmedQuit) {
  struct Case {
    const char* firstLine;
    uint32_t width, height;
  };
  for (const Case& c : {Case{";plain", 640, 480}, Case{";mode800", 800, 600}, Case{";mode320", 320, 240}}) {
    TestGame g;
    g.Script(std::string(c.firstLine) + "\n" + Game("globalon", "caption \"窓\"\nmov %200,1\nwait 100000"));
    g.Write("input.txt", "50 screenshot " + g.Path("shot.bmp") + "\n100 quit\n");
    GameRun r = g.RunProgram({"--virtual-time", "--input", g.Path("input.txt"), g.dir()});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string bmp = g.Read("shot.bmp");
    ASSERT_GE(bmp.size(), 54u) << c.firstLine;
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(GetLe32(bmp, 18), c.width);
    EXPECT_EQ(GetLe32(bmp, 22), c.height);
    EXPECT_EQ(bmp[28], 24);  // bits per pixel
    EXPECT_EQ(bmp.size(), 54u + c.width * 3 * c.height);
    // The quit was an orderly shutdown: the global variables were written.
    EXPECT_EQ(GlobalNumber(g.Read("gloval.sav"), 200), 1);
  }
}

// In real time a present that follows the previous one within a refresh
// period (60 Hz on the dummy display, which names no rate) sleeps for the
// rest of it; in virtual time presents never wait.
TEST_F(WindowTest, PresentsArePacedToTheRefreshInRealTimeOnly) {
  constexpr int kW = 64, kH = 48, kPresents = 31;
  const std::vector<uint8_t> pixels(size_t{kW} * 3 * kH, 0x5A);
  for (bool virtualTime : {false, true}) {
    std::unique_ptr<Clock> clock = virtualTime ? MakeVirtualClock() : MakeRealClock();
    std::string error;
    std::unique_ptr<VideoDriver> video = MakeSdlVideo(*clock, &error);
    ASSERT_TRUE(video) << error;
    ASSERT_TRUE(video->CreateMainWindow(kW, kH, &error)) << error;
    timespec cpu0{}, cpu1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPresents; ++i) video->Present(pixels.data(), kW, kH, kW * 3);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
    const double cpuMs = (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
    const double periods = (kPresents - 1) * 1000.0 / 60;
    if (virtualTime) {
      EXPECT_LT(ms, periods) << "virtual time does not wait for the display";
    } else {
      EXPECT_GE(ms, periods - 2) << "presents were not paced";
      EXPECT_LT(cpuMs, periods / 2) << "the pacing sleeps rather than spins";
    }
  }
}

TEST_F(WindowTest, FatalErrorIsWrittenToStandardErrorToo) {
  TestGame g;
  g.Script(Game("", "nosuchcommand"));
  // The dummy driver cannot show a box; the error still reaches stderr.
  GameRun r = g.RunProgram({"--virtual-time", g.dir()});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.errors.find("不正な命令\"nosuchcommand\"です。"), std::string::npos) << r.errors;
}

// A window system that shows no box over the game window ("No message
// system available") but may show one of its own, standing in for
// SDL_ShowMessageBox: every box asked for is noted; an unparented box is
// answered with the button `press` (-1: closed by its close box), or fails
// too when there is no box at all.
struct BoxSystem {
  struct Asked {
    bool parented;
    std::string title, message;
  };
  static constexpr int kNoBoxAtAll = -2;
  static inline std::vector<Asked> asked;
  static inline int press = kNoBoxAtAll;

  static int Show(const SDL_MessageBoxData* box, int* button) {
    asked.push_back({box->window != nullptr, box->title, box->message});
    if (box->window || press == kNoBoxAtAll) return SDL_SetError("No message system available");
    *button = press;
    return 0;
  }
};

// An engine on SDL's dummy video, its window made, its boxes shown through
// the BoxSystem with `press`; errors go to `errors`.
Platform BoxSystemPlatform(int press) {
  BoxSystem::asked.clear();
  BoxSystem::press = press;
  Platform p = MakeHeadlessPlatform(true);
  std::string error;
  p.video = MakeSdlVideo(*p.clock, &error);
  EXPECT_TRUE(p.video) << error;
  p.dialogs = MakeSdlDialogs(*p.video, &BoxSystem::Show);
  return p;
}

TEST_F(WindowTest, BoxesTheGameWindowCannotHoldAreShownOnTheirOwn) {
  struct Case {
    const char* what;
    int press;
    bool quits;
    std::string errors;
  };
  const std::string noBox = "tavrel: cannot show a message box: No message system available\n終了確認\n終了しますか？\n";
  for (const Case& c : {Case{"No", static_cast<int>(BoxAnswer::kNo), false, ""},
                        Case{"Yes", static_cast<int>(BoxAnswer::kYes), true, ""},
                        Case{"the close box, as Escape", -1, false, ""},
                        Case{"no box at all: the default", BoxSystem::kNoBoxAtAll, true, noBox}}) {
    char* buffer = nullptr;
    size_t size = 0;
    FILE* errors = open_memstream(&buffer, &size);
    bool quit = false;
    {
      EngineOptions options;
      options.errorStream = errors;
      Engine e(std::move(options), BoxSystemPlatform(c.press));
      std::string error;
      ASSERT_TRUE(e.video().CreateMainWindow(64, 48, &error)) << error;
      StartMaintenanceTimer(e);
      try {
        WindowProc(e, Message{MsgKind::kClose});
      } catch (const EngineExit& x) {
        EXPECT_EQ(x.code, kExitNormal) << c.what;
        quit = true;
      }
    }
    std::fclose(errors);
    EXPECT_EQ(quit, c.quits) << c.what;
    EXPECT_EQ(std::string(buffer, size), c.errors) << c.what;
    std::free(buffer);
    // Over the window first, then on its own.
    ASSERT_EQ(BoxSystem::asked.size(), 2u) << c.what;
    EXPECT_TRUE(BoxSystem::asked[0].parented);
    EXPECT_FALSE(BoxSystem::asked[1].parented);
    EXPECT_EQ(BoxSystem::asked[1].title, "終了確認");
    EXPECT_EQ(BoxSystem::asked[1].message, "終了しますか？");
  }
}

TEST_F(WindowTest, FatalErrorIsShownOnItsOwnAndWrittenOnce) {
  const std::string report = "構文エラー\n不正な命令\"bad\"です。\n\n0.txt line:4\n\n|game\n|*start\n>bad\n";
  for (int press : {static_cast<int>(BoxAnswer::kOk), BoxSystem::kNoBoxAtAll}) {
    TestGame g;
    g.Script(Game("", "bad"));
    GameRun r = g.Run({}, "", BoxSystemPlatform(press));
    EXPECT_EQ(r.exitCode, kExitFatalError);
    EXPECT_EQ(r.errors, report) << "press " << press;
    ASSERT_EQ(BoxSystem::asked.size(), 2u) << "press " << press;
    EXPECT_FALSE(BoxSystem::asked[1].parented);
    EXPECT_EQ(BoxSystem::asked[1].title + "\n" + BoxSystem::asked[1].message + "\n", report);
  }
}

// Where the game screen stands in an enlarged window, and which game pixel
// a window point falls on.
TEST(Letterbox, FitsTheGameScreenAndMapsPointsBack) {
  struct Fit {
    int32_t outW, outH, gameW, gameH;
    ViewRect view;
  };
  for (const Fit& c : {
           Fit{640, 480, 640, 480, {0, 0, 640, 480}},       // exact fit
           Fit{1280, 960, 640, 480, {0, 0, 1280, 960}},     // a whole multiple
           Fit{1920, 1080, 640, 480, {240, 0, 1440, 1080}}, // wider: bars left and right
           Fit{800, 1000, 800, 600, {0, 200, 800, 600}},    // taller: bars above and below
           Fit{1001, 600, 800, 600, {100, 0, 800, 600}},    // an odd bar width
           Fit{1000, 751, 800, 600, {0, 0, 1000, 750}},     // 750.0 rounded, the odd pixel below
           Fit{0, 0, 640, 480, {0, 0, 0, 0}},               // a minimised window
       }) {
    EXPECT_EQ(FitGameScreen(c.outW, c.outH, c.gameW, c.gameH), c.view) << c.outW << "x" << c.outH;
  }

  struct Point {
    ViewRect view;
    int32_t px, py, gx, gy;
  };
  const ViewRect doubled{240, 0, 1280, 960};  // 640 x 480 at twice its size in 1760 x 960
  const ViewRect fractional{0, 40, 1000, 750};  // 800 x 600 at 1.25
  for (const Point& c : {
           Point{doubled, 240, 0, 0, 0},
           Point{doubled, 241, 1, 0, 0},
           Point{doubled, 242, 2, 1, 1},
           Point{doubled, 1519, 959, 639, 479},  // the last point of the view
           Point{doubled, 1520, 960, 640, 480},  // just past it
           Point{doubled, 239, 0, -1, 0},        // the left bar reads as negative
           Point{doubled, 0, 0, -120, 0},
           Point{fractional, 999, 789, 799, 599},
           Point{fractional, 5, 44, 4, 3},       // 5 / 1.25 = 4, 4 / 1.25 = 3.2
           Point{fractional, 0, 39, 0, -1},      // the top bar
       }) {
    int32_t gx = 0, gy = 0;
    WindowPointToGame(c.view, c.view.w == 1280 ? 640 : 800, c.view.w == 1280 ? 480 : 600, c.px, c.py, &gx, &gy);
    EXPECT_EQ(gx, c.gx) << c.px << "," << c.py;
    EXPECT_EQ(gy, c.gy) << c.px << "," << c.py;
  }
}

// Pointer files built byte by byte.
using PixelFn = std::function<uint32_t(int x, int y)>;  // 0xAARRGGBB, or a palette index
using MaskFn = std::function<bool(int x, int y)>;       // true: masked (transparent)

// One image of a cursor or icon file: header, palette, colour rows and mask
// rows, both bottom-up.
std::string IconImage(int w, int h, int bits, const std::vector<uint32_t>& palette, const PixelFn& pixel,
                      const MaskFn& mask) {
  std::string out;
  PutLe32(out, 40);
  PutLe32(out, static_cast<uint32_t>(w));
  PutLe32(out, static_cast<uint32_t>(2 * h));
  PutLe16(out, 1);
  PutLe16(out, static_cast<uint32_t>(bits));
  for (int i = 0; i < 4; ++i) PutLe32(out, 0);
  PutLe32(out, static_cast<uint32_t>(palette.size()));  // colours used: a short palette
  PutLe32(out, 0);
  for (uint32_t c : palette) PutLe32(out, c & 0xFFFFFF);
  auto rows = [&](int rowBits, const std::function<uint32_t(int, int)>& value) {
    const int stride = (w * rowBits + 31) / 32 * 4;
    for (int y = h - 1; y >= 0; --y) {
      std::string row(static_cast<size_t>(stride), '\0');
      for (int x = 0; x < w; ++x) {
        const uint32_t v = value(x, y);
        if (rowBits >= 24) {
          for (int b = 0; b < rowBits / 8; ++b) row[static_cast<size_t>(x * rowBits / 8 + b)] = static_cast<char>(v >> (8 * b));
        } else {
          const int bit = x * rowBits;
          row[static_cast<size_t>(bit / 8)] |= static_cast<char>(v << (8 - rowBits - bit % 8));
        }
      }
      out += row;
    }
  };
  rows(bits, pixel);
  rows(1, [&](int x, int y) { return mask(x, y) ? 1u : 0u; });
  return out;
}

struct CurImage {
  int w, h, hotX, hotY;
  std::string bytes;
};

// A cursor (type 2) or icon (type 1) file.
std::string CursorFile(const std::vector<CurImage>& images, int type = 2) {
  std::string out;
  PutLe16(out, 0);
  PutLe16(out, static_cast<uint32_t>(type));
  PutLe16(out, static_cast<uint32_t>(images.size()));
  uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
  for (const CurImage& i : images) {
    out += static_cast<char>(i.w);
    out += static_cast<char>(i.h);
    out += '\0';
    out += '\0';
    PutLe16(out, static_cast<uint32_t>(i.hotX));
    PutLe16(out, static_cast<uint32_t>(i.hotY));
    PutLe32(out, static_cast<uint32_t>(i.bytes.size()));
    PutLe32(out, offset);
    offset += static_cast<uint32_t>(i.bytes.size());
  }
  for (const CurImage& i : images) out += i.bytes;
  return out;
}

std::string Chunk(const std::string& id, const std::string& body) {
  std::string out = id;
  PutLe32(out, static_cast<uint32_t>(body.size()));
  out += body;
  if (body.size() % 2) out += '\0';
  return out;
}

// An animated cursor with these frames, shown in the order `sequence`.
std::string AnimatedCursor(const std::vector<std::string>& frames, const std::vector<uint32_t>& sequence) {
  std::string header(36, '\0');
  header[0] = 36;
  std::string seq;
  for (uint32_t s : sequence) PutLe32(seq, s);
  std::string icons = "fram";
  for (const std::string& f : frames) icons += Chunk("icon", f);
  std::string body = "ACON" + Chunk("anih", header) + (sequence.empty() ? "" : Chunk("seq ", seq)) + Chunk("LIST", icons);
  return Chunk("RIFF", body);
}

// A 32 x 32 image with alpha: red rising to the right, green downwards,
// alpha 128 in the top row, 255 below.
std::string Alpha32() {
  return IconImage(
      32, 32, 32, {}, [](int x, int y) { return (y == 0 ? 0x80000000u : 0xFF000000u) | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | 0x11; },
      [](int, int) { return false; });
}

// A 16 x 16 image of four colours: index (x + y) % 4; the mask covers the
// left half, where index 0 (black) becomes transparent and the others stay.
std::string Paletted4() {
  return IconImage(16, 16, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, [](int x, int y) { return uint32_t((x + y) % 4); },
                   [](int x, int) { return x < 8; });
}

std::string PointerRgba(const PointerPicture& p, int x, int y) {
  char buf[16];
  const uint8_t* q = p.rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)) * 4;
  std::snprintf(buf, sizeof buf, "%02x%02x%02x%02x", q[0], q[1], q[2], q[3]);
  return buf;
}

// The pointer picture after the game's mousecursor lines, as a short text:
// "WxH hot X,Y" and the pixels asked for as rrggbbaa; "arrow" for none.
std::string PointerAfter(TestGame& g, const std::string& lines, const std::vector<std::pair<int, int>>& pixels,
                         std::string* errors = nullptr) {
  g.Script(Game("", lines + "\nend"));
  GameRun r = g.Run();
  if (errors) *errors = r.errors;
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  const PointerPicture* p = HeadlessPointerPicture(r.engine->video());
  if (!p) return "arrow";
  std::string out = std::to_string(p->width) + "x" + std::to_string(p->height) + " hot " + std::to_string(p->hotX) +
                    "," + std::to_string(p->hotY);
  for (auto [x, y] : pixels) out += " " + PointerRgba(*p, x, y);
  return out;
}

TEST(MouseCursor, PictureOfEachKindOfPointerFile) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::pair<int, int>> pixels;
    std::string expect;
  };
  const std::string alpha32 = Alpha32(), paletted = Paletted4();
  const std::string twoImages = CursorFile({{16, 16, 1, 2, paletted}, {32, 32, 5, 7, alpha32}});
  const std::vector<Case> cases = {
      {"the image nearest 32 x 32, with its hot spot and alpha", twoImages, {{0, 0}, {31, 1}, {2, 31}},
       "32x32 hot 5,7 00001180 f80811ff 10f811ff"},
      {"a paletted image drawn through its mask", CursorFile({{16, 16, 3, 4, paletted}}), {{0, 0}, {1, 0}, {9, 0}, {8, 0}},
       // masked black is transparent; masked colour stays; unmasked black is shown
       "16x16 hot 3,4 00000000 ff0000ff ff0000ff 000000ff"},
      {"an icon points with its centre", CursorFile({{16, 16, 0, 0, paletted}}, 1), {}, "16x16 hot 8,8"},
      {"an animated cursor shows the first frame of its sequence",
       AnimatedCursor({CursorFile({{16, 16, 1, 1, paletted}}), CursorFile({{32, 32, 2, 2, alpha32}})}, {1, 0}), {},
       "32x32 hot 2,2"},
      {"an animated cursor without a sequence shows its first frame",
       AnimatedCursor({CursorFile({{16, 16, 1, 1, paletted}}), CursorFile({{32, 32, 2, 2, alpha32}})}, {}), {},
       "16x16 hot 1,1"},
      {"a bitmap is transparent in the colour of its top-left pixel",
       BitmapFile(4, 3, [](int x, int y) { return x == 0 || y == 2 ? 0x123456u : 0xABCDEFu; }), {{0, 0}, {1, 0}, {1, 2}},
       "4x3 hot 0,0 12345600 abcdefff 12345600"},
      {"garbage leaves the standard arrow", std::string("\0\0\7\0garbage", 11), {}, "arrow"},
      {"a hot spot outside the picture is kept inside", CursorFile({{16, 16, 300, 20, paletted}}), {}, "16x16 hot 15,15"},
  };
  for (const Case& c : cases) {
    TestGame g;
    g.Write("Ptr.CUR", c.file);
    EXPECT_EQ(PointerAfter(g, "mousecursor \"ptr.cur\"", c.pixels), c.expect) << c.what;
  }
  // off, and any bare word beginning with o, brings the arrow back.
  for (const char* word : {"off", "OFF", "ok"}) {
    TestGame g;
    g.Write("a.cur", twoImages);
    EXPECT_EQ(PointerAfter(g, std::string("mousecursor \"a.cur\"\nmousecursor ") + word, {}), "arrow") << word;
  }
  // A string variable names the file.
  TestGame g;
  g.Write("a.cur", twoImages);
  EXPECT_EQ(PointerAfter(g, "mov $1,\"a.cur\"\nmousecursor $1", {}), "32x32 hot 5,7");
}

TEST(MouseCursor, BadParameterAndMissingFileAreFatal) {
  GameRun word = RunGame("", "mousecursor none");
  ExpectFatal(word, "エラー", "mousecursorのパラメータは、offかファイル名です。", "a word that is not off");
  GameRun missing = RunGame("", "mousecursor \"nothere.cur\"");
  ExpectFatal(missing, "エラー", "カーソルファイルが見つかりません。", "no such file");
  TestGame folder;
  MakeFolders(folder.Path("sub.cur"));
  folder.Script(Game("", "mousecursor \"sub.cur\""));
  ExpectFatal(folder.Run(), "エラー", "カーソルファイルが見つかりません。", "a folder of that name");
}

// Files cut short anywhere, and headers that lie, never crash and never give
// a picture larger than a pointer may be.
TEST(MouseCursor, DamagedFilesGiveABoundedPictureOrTheArrow) {
  std::vector<std::string> files;
  const std::string cur = CursorFile({{16, 16, 1, 2, Paletted4()}, {32, 32, 5, 7, Alpha32()}});
  const std::string ani = AnimatedCursor({cur, cur}, {1, 0});
  const std::string bmp = BitmapFile(5, 5, [](int x, int y) { return uint32_t(x * y); });
  for (const std::string* whole : {&cur, &ani, &bmp}) {
    for (size_t n = 0; n < whole->size(); n += n < 120 ? 1 : 37) files.push_back(whole->substr(0, n));
  }
  auto patched = [](std::string s, size_t at, uint32_t v) {
    SetLe(s, at, v, 4);
    return s;
  };
  const size_t firstImage = 6 + 32;  // the first image's header in `cur`
  for (uint32_t v : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x1000u}) {
    files.push_back(patched(cur, 4, v));                   // image count
    files.push_back(patched(cur, 6 + 8, v));               // image size
    files.push_back(patched(cur, 6 + 12, v));              // image offset
    files.push_back(patched(cur, firstImage + 0, v));      // header size
    files.push_back(patched(cur, firstImage + 4, v));      // width
    files.push_back(patched(cur, firstImage + 8, v));      // height
    files.push_back(patched(cur, firstImage + 14, v));     // bit count
    files.push_back(patched(cur, firstImage + 32, v));     // colours used
    files.push_back(patched(ani, 4, v));                   // RIFF size
    files.push_back(patched(ani, 12 + 4, v));              // first chunk size
    files.push_back(patched(bmp, 18, v));                  // bitmap width
    files.push_back(patched(bmp, 22, v));                  // bitmap height
  }
  TestGame g;
  std::string lines;
  for (size_t i = 0; i < files.size(); ++i) {
    g.Write("p" + std::to_string(i) + ".cur", files[i]);
    lines += "mousecursor \"p" + std::to_string(i) + ".cur\"\n";
  }
  g.Script(Game("", lines + "end"));
  GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  if (const PointerPicture* p = HeadlessPointerPicture(r.engine->video())) {
    EXPECT_LE(p->width, kMaxPointerSide);
    EXPECT_LE(p->height, kMaxPointerSide);
    EXPECT_EQ(p->rgba.size(), size_t{4} * p->width * p->height);
  }
}

// A headless driver that notes, each time the pointer picture is set, which
// files the engine's TempDir holds.
class TempDirWatchingVideo final : public VideoDriver {
 public:
  TempDirWatchingVideo(std::unique_ptr<VideoDriver> inner, const std::string* tempDir, std::vector<std::string>* seen)
      : inner_(std::move(inner)), tempDir_(tempDir), seen_(seen) {}
  bool CreateMainWindow(int w, int h, std::string* error) override { return inner_->CreateMainWindow(w, h, error); }
  void SetClientSize(int w, int h) override { inner_->SetClientSize(w, h); }
  void SetVisible(bool v) override { inner_->SetVisible(v); }
  void SetTitle(std::string_view t) override { inner_->SetTitle(t); }
  void Minimize() override { inner_->Minimize(); }
  void Present(const uint8_t* p, int w, int h, int s) override { inner_->Present(p, w, h, s); }
  bool PollEvent(Message* out) override { return inner_->PollEvent(out); }
  void WaitForEvent(uint32_t ms) override { inner_->WaitForEvent(ms); }
  bool HasFocus() override { return inner_->HasFocus(); }
  int DisplayBitsPerPixel() override { return inner_->DisplayBitsPerPixel(); }
  void* NativeWindowHandle() override { return inner_->NativeWindowHandle(); }
  void SetPointerPicture(const PointerPicture* picture) override {
    std::string files = picture ? "picture:" : "arrow:";
    for (const auto& entry : std::filesystem::directory_iterator(*tempDir_)) files += " " + entry.path().filename().string();
    seen_->push_back(files);
  }

 private:
  std::unique_ptr<VideoDriver> inner_;
  const std::string* tempDir_;
  std::vector<std::string>* seen_;
};

TEST(MouseCursor, ArchiveMemberIsUsedAndItsCopyRemoved) {
  TestGame g;
  g.Write("arc.zrc", Zrc({{"cursor\\hand.cur", 0, CursorFile({{32, 32, 5, 7, Alpha32()}})}}));
  g.Script(Game("zrc", "mousecursor \"cursor\\hand.cur\"\nend"));
  EngineOptions options;
  options.gameDir = g.dir();
  options.headless = true;
  options.virtualTime = true;
  options.timeoutSeconds = 20;
  std::FILE* errors = std::tmpfile();
  options.errorStream = errors;
  std::vector<std::string> seen;
  Platform platform = MakeHeadlessPlatform(true);
  auto engine = std::make_unique<Engine>(std::move(options), std::move(platform));
  engine->platform.video =
      std::make_unique<TempDirWatchingVideo>(std::move(engine->platform.video), &engine->folders.tempDir, &seen);
  EXPECT_EQ(RunEngine(*engine), 0);
  std::fclose(errors);
  EXPECT_EQ(seen, std::vector<std::string>{"picture:"}) << "the picture was read and the copy already gone";
}

}  // namespace
}  // namespace tavrel::test
