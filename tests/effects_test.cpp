// Transition effects: the effect table and argument, the frames and timing
// of every type, the speed, skip and cut rules, the plug-in call, the shakes
// and the white-out, and the crossfade kernels.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/product_table.h"
#include "graphics/scene.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/video/video.h"
#include "tests/game_runner.h"

namespace tavrel {
void Cmd_effect(Engine& e);
void Cmd_effectcut(Engine& e);
void Cmd_flushout(Engine& e);
void Cmd_print(Engine& e);
void Cmd_quake(Engine& e);
void Cmd_quakex(Engine& e);
void Cmd_quakey(Engine& e);
void Cmd_seteffectspeed(Engine& e);
void Cmd_windoweffect(Engine& e);
}  // namespace tavrel

namespace tavrel::test {
namespace {

struct Frame {
  uint32_t time = 0;
  std::vector<uint8_t> bits;  // the presented rows, as `shown` holds them
};

// A headless window that keeps every presented picture with its time.
class RecordingVideo : public VideoDriver {
 public:
  RecordingVideo(std::unique_ptr<VideoDriver> inner, Clock& clock) : inner_(std::move(inner)), clock_(clock) {}
  bool CreateMainWindow(int width, int height, std::string* error) override {
    return inner_->CreateMainWindow(width, height, error);
  }
  void SetClientSize(int width, int height) override { inner_->SetClientSize(width, height); }
  void SetVisible(bool visible) override { inner_->SetVisible(visible); }
  void SetTitle(std::string_view utf8) override { inner_->SetTitle(utf8); }
  void Minimize() override {}
  void Present(const uint8_t* pixels, int, int height, int stride) override {
    if (presentCostMs > 0) clock_.SleepMs(presentCostMs);
    if (repainting) {
      repainting = false;  // the repaint's own present
      return;
    }
    paintDue = paintAfterEveryFrame;
    Frame f;
    f.time = clock_.NowMs();
    if (keepPixels) f.bits.assign(pixels, pixels + static_cast<size_t>(stride) * height);
    frames.push_back(std::move(f));
  }
  bool PollEvent(Message* out) override {
    if (paintDue) {
      paintDue = false;
      repainting = true;
      *out = Message{MsgKind::kPaint};
      return true;
    }
    return inner_->PollEvent(out);
  }
  void WaitForEvent(uint32_t timeoutMs) override { inner_->WaitForEvent(timeoutMs); }
  bool HasFocus() override { return true; }
  int DisplayBitsPerPixel() override { return 24; }
  void* NativeWindowHandle() override { return this; }

  std::vector<Frame> frames;
  bool keepPixels = true;
  uint32_t presentCostMs = 0;  // engine time each present takes
  // The window system asks for a repaint after every recorded frame (whose
  // own present is not recorded).
  bool paintAfterEveryFrame = false;
  bool paintDue = false, repainting = false;

 private:
  std::unique_ptr<VideoDriver> inner_;
  Clock& clock_;
};

// The old picture (on the screen) and the new one (composed in the scene).
uint32_t OldColor(int32_t x, int32_t y) {
  return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 16 | ((x * 5 + 40) & 0xFF) << 8 | ((y * 11) & 0xFF);
}
uint32_t NewColor(int32_t x, int32_t y) {
  return static_cast<uint32_t>((200 - x * 3) & 0xFF) << 16 | ((y * 13 + 9) & 0xFF) << 8 | ((x + y * 2 + 77) & 0xFF);
}

void Paint(DibImage& image, const std::function<uint32_t(int32_t, int32_t)>& color) {
  for (int32_t y = 0; y < image.dib.height; ++y) {
    for (int32_t x = 0; x < image.dib.width; ++x) {
      const uint32_t c = color(x, y);
      uint8_t* p = image.dib.Row(y) + static_cast<size_t>(x) * 3;
      p[0] = c & 0xFF;
      p[1] = c >> 8 & 0xFF;
      p[2] = c >> 16 & 0xFF;
    }
  }
}

// An engine with its surfaces, the old picture on the screen and the new
// one in the scene, whose commands run directly on an argument line.
class EffectsTest : public ::testing::Test {
 protected:
  explicit EffectsTest(int32_t w = 160, int32_t h = 120) : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    auto recording = std::make_unique<RecordingVideo>(std::move(e.platform.video), e.clock());
    video = recording.get();
    e.platform.video = std::move(recording);
    e.folders.game = PathResolver(game.dir());
    e.app.screenWidth = w;
    e.app.screenHeight = h;
    test::PrepareScreen(e, w, h);
    GraphicsState& g = *e.graphics;
    Paint(g.screen, OldColor);
    Paint(g.shown, OldColor);
    Paint(g.scene, NewColor);
    e.clock().SleepMs(1000);
  }

  void Run(void (*command)(Engine&), const std::string& arguments) { RunOnLine(e, command, arguments); }

  // Runs the effect argument over the whole screen, the scene as painted
  // (not recomposed); the time it took.
  uint32_t Effect(const std::string& argument, const ScreenRect* rect = nullptr) {
    static EffectArgument read;
    Run([](Engine& engine) { read = ReadEffectArgument(engine); }, argument);
    MarkWholeScreenDirty(e);
    video->frames.clear();
    const uint32_t start = e.clock().NowMs();
    if (!read.none) RunEffect(e, read.spec, rect);
    return e.clock().NowMs() - start;
  }

  // The colour of (x, y) in a recorded frame, 0xRRGGBB.
  uint32_t At(const Frame& f, int32_t x, int32_t y) const {
    const DibSection& d = e.graphics->shown.dib;
    const uint8_t* p = f.bits.data() + d.RowOffset(y) + static_cast<size_t>(x) * 3;
    return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
  }
  // True when every pixel of the frame is the colour the function gives.
  bool FrameIs(const Frame& f, const std::function<uint32_t(int32_t, int32_t)>& color, std::string* where) const {
    for (int32_t y = 0; y < e.app.screenHeight; ++y) {
      for (int32_t x = 0; x < e.app.screenWidth; ++x) {
        if (At(f, x, y) != color(x, y)) {
          *where = std::to_string(x) + "," + std::to_string(y);
          return false;
        }
      }
    }
    return true;
  }
  bool ScreenIsNew() const { return e.graphics->screen.dib.bits == e.graphics->scene.dib.bits; }

  TestGame game;
  Engine e;
  RecordingVideo* video = nullptr;
};

// Every type over the whole screen ends with the new picture on the screen
// surface and in the window; 16 and 90 leave the old one.
TEST_F(EffectsTest, EveryTypeEndsWithTheNewPicture) {
  game.Write("mask.bmp", test::BitmapFile(16, 8, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 16 + y); }));
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18}) {
    Paint(e.graphics->screen, OldColor);
    Paint(e.graphics->shown, OldColor);
    Effect(std::to_string(type) + ",400,\"mask.bmp\"");
    ASSERT_FALSE(video->frames.empty()) << type;
    std::string where;
    EXPECT_TRUE(FrameIs(video->frames.back(), NewColor, &where)) << "type " << type << " at " << where;
    EXPECT_TRUE(ScreenIsNew()) << type;
    EXPECT_TRUE(DirtyIsEmpty(e.scene)) << type;
  }
  for (int type : {16, 90}) {
    Paint(e.graphics->screen, OldColor);
    Paint(e.graphics->shown, OldColor);
    Effect(std::to_string(type) + ",400");
    std::string where;
    if (type == 90) {
      EXPECT_TRUE(FrameIs(video->frames.back(), OldColor, &where)) << where;
    }
    EXPECT_FALSE(ScreenIsNew()) << type;
    EXPECT_EQ(e.scene.dirty.right, e.app.screenWidth - 1) << type << ": the whole screen is dirty again";
  }
}

// A rectangle: only its pixels change, and only they are copied.
TEST_F(EffectsTest, OnlyTheAreaChanges) {
  for (int type : {2, 6, 10}) {
    Paint(e.graphics->screen, OldColor);
    Paint(e.graphics->shown, OldColor);
    video->frames.clear();
    ScreenRect rect{10, 20, 49, 69};
    RunEffect(e, EffectSpec{type, 200, ""}, &rect);
    auto inside = [](int32_t x, int32_t y) { return x >= 10 && x <= 49 && y >= 20 && y <= 69; };
    std::string where;
    for (const Frame& f : video->frames) {
      for (int32_t y = 0; y < 120; y += 3) {
        for (int32_t x = 0; x < 160; x += 3) {
          if (!inside(x, y)) {
            ASSERT_EQ(At(f, x, y), OldColor(x, y)) << type << " at " << x << "," << y;
          }
        }
      }
    }
    EXPECT_TRUE(FrameIs(video->frames.back(), [&](int32_t x, int32_t y) {
      return inside(x, y) ? NewColor(x, y) : OldColor(x, y);
    }, &where)) << type << " at " << where;
  }
}

// First, middle and last frames of the line-by-line types.
TEST_F(EffectsTest, BlindsSweepsAndPushesFrameByFrame) {
  struct Case {
    int type;
    size_t frame;
    std::function<bool(int32_t, int32_t)> fresh;  // which pixels show the new picture
  };
  const std::vector<Case> cases = {
      {2, 0, [](int32_t x, int32_t) { return x % 16 == 0; }},
      {2, 7, [](int32_t x, int32_t) { return x % 16 <= 7; }},
      {3, 0, [](int32_t x, int32_t) { return x % 16 == 15; }},
      {4, 3, [](int32_t, int32_t y) { return y % 16 <= 3; }},
      {5, 15, [](int32_t, int32_t) { return true; }},
      // Sweeps: frame s copies the lines s − 23j.
      {6, 0, [](int32_t x, int32_t) { return x == 0; }},
      {6, 1, [](int32_t x, int32_t) { return x == 0 || x == 24 || x == 1; }},
      {8, 2, [](int32_t, int32_t y) { return y == 0 || y == 24 || y == 1 || y == 48 || y == 25 || y == 2; }},
  };
  for (const Case& c : cases) {
    Paint(e.graphics->shown, OldColor);
    Effect(std::to_string(c.type) + ",1600");
    ASSERT_GT(video->frames.size(), c.frame) << c.type;
    std::string where;
    EXPECT_TRUE(FrameIs(video->frames[c.frame], [&](int32_t x, int32_t y) {
      return c.fresh(x, y) ? NewColor(x, y) : OldColor(x, y);
    }, &where)) << "type " << c.type << " frame " << c.frame << " at " << where;
  }
  // Type 7 starts at the far end: n = 160 · 1170 / 640 − 1 = 291.
  Paint(e.graphics->shown, OldColor);
  Effect("7,1600");
  std::string where;
  EXPECT_TRUE(FrameIs(video->frames[0], [](int32_t x, int32_t y) {
    return (291 - x) % 23 == 0 && (291 - x) / 23 <= 23 ? NewColor(x, y) : OldColor(x, y);
  }, &where)) << where;

  // Pushes scroll the window: after frame k of type 11 the left 8(k+1)
  // columns are the new picture's last ones, the old picture shifted right.
  Paint(e.graphics->shown, OldColor);
  Effect("11,1600");
  for (size_t k : {size_t{0}, size_t{9}}) {
    const int32_t shift = 8 * static_cast<int32_t>(k + 1);
    EXPECT_TRUE(FrameIs(video->frames[k], [&](int32_t x, int32_t y) {
      return x < shift ? NewColor(160 - shift + x, y) : OldColor(x - shift, y);
    }, &where)) << "type 11 frame " << k << " at " << where;
  }
  Paint(e.graphics->shown, OldColor);
  Effect("14,1600");
  EXPECT_TRUE(FrameIs(video->frames[1], [&](int32_t x, int32_t y) {
    return y >= 108 ? NewColor(x, y - 108) : OldColor(x, y + 12);
  }, &where)) << "type 14 frame 1 at " << where;
}

uint32_t Mix(uint32_t fresh, uint32_t old, uint32_t a) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint8_t n = fresh >> shift & 0xFF, o = old >> shift & 0xFF;
    out |= static_cast<uint32_t>(Product(static_cast<uint8_t>(a), n) + Product(static_cast<uint8_t>(255 - a), o))
           << shift;
  }
  return out;
}

// The crossfade: level 1 on the even bytes first, then the odd ones, one
// level a frame in virtual time, the last frame at 255.
TEST_F(EffectsTest, CrossfadeLevelsAndParity) {
  Effect("10,2560");
  ASSERT_EQ(video->frames.size(), 256u);  // levels 1 … 255, then the common end
  const Frame& first = video->frames[0];
  const DibSection& d = e.graphics->screen.dib;
  const DibSection& scene = e.graphics->scene.dib;
  DibImage old;
  old.CreateSurface(160, 120);
  Paint(old, OldColor);
  size_t checked = 0;
  for (size_t i = 0; i < d.bits.size(); i += 7) {
    const uint8_t expected =
        i % 2 == 0 ? static_cast<uint8_t>(Product(1, scene.bits[i]) + Product(254, old.dib.bits[i])) : old.dib.bits[i];
    ASSERT_EQ(first.bits[i], expected) << i;
    const uint8_t second = static_cast<uint8_t>(i % 2 == 1 ? Product(2, scene.bits[i]) + Product(253, old.dib.bits[i])
                                                           : expected);
    ASSERT_EQ(video->frames[1].bits[i], second) << i;
    ++checked;
  }
  EXPECT_GT(checked, 1000u);
  // Frame 254 is level 255 on the even bytes; the odd ones hold level 254.
  const Frame& last = video->frames[254];
  for (size_t i = 0; i < d.bits.size(); i += 5) {
    const uint8_t expected = i % 2 == 0 ? scene.bits[i]
                                        : static_cast<uint8_t>(Product(254, scene.bits[i]) + Product(1, old.dib.bits[i]));
    ASSERT_EQ(last.bits[i], expected) << i;
  }
  // Repaints between the frames (which show the old picture for a moment)
  // change no frame of the fade.
  std::vector<Frame> quiet = std::move(video->frames);
  Paint(e.graphics->screen, OldColor);
  Paint(e.graphics->shown, OldColor);
  video->paintAfterEveryFrame = true;
  Effect("10,2560");
  video->paintAfterEveryFrame = false;
  ASSERT_EQ(video->frames.size(), quiet.size());
  for (size_t k = 0; k < quiet.size(); ++k) ASSERT_EQ(video->frames[k].bits, quiet[k].bits) << "frame " << k;
}

// Mask wipes: the blue byte of the tiled mask picks when a pixel changes.
TEST_F(EffectsTest, MaskWipesFollowTheBlueByteTiled) {
  // An 8 × 4 mask, tiled: blue 0 on the left half, 100 on the right half;
  // red and green high, so that only blue counts.
  game.Write("m.bmp", test::BitmapFile(8, 4, [](int32_t x, int32_t) { return 0xFFFF00u | (x < 4 ? 0u : 100u); }));
  auto half = [](int32_t x) { return x % 8 < 4; };
  Effect("15,2560,\"m.bmp\"");
  std::string where;
  EXPECT_TRUE(FrameIs(video->frames[0], [&](int32_t x, int32_t y) {
    return half(x) ? NewColor(x, y) : OldColor(x, y);
  }, &where)) << "threshold 1 at " << where;
  EXPECT_TRUE(FrameIs(video->frames[99], [&](int32_t x, int32_t y) {
    return NewColor(x, y);
  }, &where)) << "threshold 100 at " << where;
  EXPECT_TRUE(FrameIs(video->frames[98], [&](int32_t x, int32_t y) {
    return half(x) ? NewColor(x, y) : OldColor(x, y);
  }, &where)) << "threshold 99 at " << where;
  // The tiles start at the screen's top-left corner, not at the area's.
  Paint(e.graphics->screen, OldColor);
  Paint(e.graphics->shown, OldColor);
  const ScreenRect rect{2, 0, 13, 119};
  Effect("15,2560,\"m.bmp\"", &rect);
  EXPECT_TRUE(FrameIs(video->frames[0], [&](int32_t x, int32_t y) {
    return x >= 2 && x <= 13 && half(x) ? NewColor(x, y) : OldColor(x, y);
  }, &where)) << "in an area at " << where;

  // Soft: level L blends pixels of mask m with L − m, done at 255 beyond.
  Paint(e.graphics->screen, OldColor);
  Paint(e.graphics->shown, OldColor);
  Effect("18,5120,\"m.bmp\"");
  for (size_t frame : {size_t{0}, size_t{149}, size_t{299}}) {
    const uint32_t level = static_cast<uint32_t>(frame + 1);
    EXPECT_TRUE(FrameIs(video->frames[frame], [&](int32_t x, int32_t y) {
      const int32_t dd = static_cast<int32_t>(level) - (half(x) ? 0 : 100);
      if (dd >= 255) return NewColor(x, y);
      if (dd > 0) return Mix(NewColor(x, y), OldColor(x, y), static_cast<uint32_t>(dd));
      return OldColor(x, y);
    }, &where)) << "level " << level << " at " << where;
  }
}

// Mosaics: blocks aligned to the bottom-left corner, coloured by their
// bottom-left pixel; 16 takes the old picture, 17 the new one.
TEST_F(EffectsTest, MosaicBlocksFromTheBottomLeft) {
  auto block = [](const std::function<uint32_t(int32_t, int32_t)>& color, int32_t size) {
    return [=](int32_t x, int32_t y) {
      const int32_t bottom = 119 - (119 - y) / size * size;
      return color(x / size * size, bottom);
    };
  };
  Effect("16,1000");
  ASSERT_EQ(video->frames.size(), 6u);
  std::string where;
  EXPECT_TRUE(FrameIs(video->frames[0], block(OldColor, 5), &where)) << where;
  EXPECT_TRUE(FrameIs(video->frames[5], block(OldColor, 160), &where)) << where;
  EXPECT_EQ(e.graphics->screen.dib.bits, video->frames[5].bits) << "the blocks stay on the screen surface";

  Effect("17,1000");
  ASSERT_EQ(video->frames.size(), 7u);
  EXPECT_TRUE(FrameIs(video->frames[0], block(NewColor, 160), &where)) << where;
  EXPECT_TRUE(FrameIs(video->frames[5], block(NewColor, 5), &where)) << where;
  EXPECT_TRUE(FrameIs(video->frames[6], NewColor, &where)) << where;
}

// Timing on a 640 × 480 screen in virtual time: frames shown and engine
// time, including the 30 ms effect pause.
class EffectTiming : public EffectsTest {
 protected:
  EffectTiming() : EffectsTest(640, 480) { video->keepPixels = false; }
};

TEST_F(EffectTiming, FramesAndDurations) {
  game.Write("m.bmp", test::BitmapFile(4, 4, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 60 + y); }));
  struct Case {
    std::string argument;
    size_t presents;
    uint32_t ms;
  };
  const std::vector<Case> cases = {
      {"1", 1, 0},
      {"2,1600", 17, 1600 + 30},          // 16 frames of 100 ms
      {"5,1600", 17, 1600 + 30},
      {"6,1600", 50, 49 * 33 + 30},       // s = 0 … 1152, frame time 640 · 1600 / 30720
      {"9,1600", 44, 43 * 38 + 30},       // s = 1009 … 1, frame time 480 · 1600 / 20160
      {"10,1600", 256, 1588 + 30},        // levels 1 … 255, one every 6.25 ms: 255 at 254 · 6.25
      {"10,2560", 256, 2540 + 30},
      {"10,1000", 256, 993 + 30},         // a 1,000 ms fade ends within its 1,000 ms
      {"12,1600", 81, 80 * 20 + 30},      // 80 pushes of 8 columns
      {"13,1600", 81, 80 * 20 + 30},      // 80 pushes of 6 rows
      {"15,1600,\"m.bmp\"", 255, 1588 + 30},
      {"18,1600,\"m.bmp\"", 512, 1597 + 30},  // 512 at 511 · 1600 / 512 ms
      {"16,1000", 6, 600 + 30},
      {"17,1000", 7, 600 + 30},
      {"90,1000", 10, 1000 + 30},
      {"10,0", 3, 30},                    // no duration: levels 1 and 255
      {"2,-50", 17, 30},
  };
  for (const Case& c : cases) {
    const uint32_t ms = Effect(c.argument);
    EXPECT_EQ(video->frames.size(), c.presents) << c.argument;
    EXPECT_EQ(ms, c.ms) << c.argument;
  }
}

// Slow frames make bigger steps, and a jump of the clock ends the fade at
// once.
TEST_F(EffectTiming, SlowFramesAndClockJumps) {
  e.effects.pause = 0;
  // Every frame takes 40 ms: the level after k frames is 1 + 40k · 256 / 1600,
  // 1, 7, 13, 20, … 250, then 255.
  video->presentCostMs = 40;
  Effect("10,1600");
  EXPECT_EQ(video->frames.size(), 42u);
  video->presentCostMs = 100000;
  const uint32_t ms = Effect("10,1600");
  EXPECT_EQ(video->frames.size(), 3u);
  EXPECT_EQ(ms, 300000u);
  // A sweep whose frames are slower than its frame time sleeps no more.
  video->presentCostMs = 50;
  EXPECT_EQ(Effect("2,160"), 17u * 50);
}

// Speed, skipping and cut: halved, instant, an eighth, instant.
TEST_F(EffectTiming, SpeedSkipAndCut) {
  struct Case {
    int32_t speed;
    bool skip;
    bool cut;
    size_t presents;
    uint32_t ms;
  };
  const std::vector<Case> cases = {
      {0, false, false, 256, 254 * 10 + 30},  // 2560 ms
      {1, false, false, 256, 254 * 5 + 30},   // 1280 ms
      {2, false, false, 1, 0},                // instant, no pause
      {0, true, false, 256, 318 + 30},        // 320 ms
      {0, true, true, 1, 0},
      {1, true, false, 161, 159 + 30},        // 160 ms: 1.6 levels a millisecond
      {0, false, true, 256, 254 * 10 + 30},   // cut matters only while skipping
  };
  for (const Case& c : cases) {
    e.effects.speed = c.speed;
    e.effects.cut = c.cut;
    e.wait.skipMode = c.skip;
    const uint32_t ms = Effect("10,2560");
    EXPECT_EQ(video->frames.size(), c.presents) << c.speed << c.skip << c.cut;
    EXPECT_EQ(ms, c.ms) << c.speed << c.skip << c.cut;
    EXPECT_TRUE(ScreenIsNew());
  }
  // The Ctrl key counts as skipping.
  e.effects.speed = 0;
  e.effects.cut = true;
  e.wait.skipMode = false;
  e.input.focused = true;
  e.input.keyDown[vk::kControl] = true;
  EXPECT_EQ(Effect("10,2560"), 0u);
  e.input.keyDown[vk::kControl] = false;
  // effectcut and seteffectspeed as commands.
  e.effects.cut = false;
  Run(Cmd_effectcut, "");
  Run(Cmd_seteffectspeed, "2");
  EXPECT_TRUE(e.effects.cut);
  EXPECT_EQ(Effect("10,2560"), 0u);
}

// The effect argument: 0 shows nothing (the dirty rectangle stays for a
// later effect), a table number runs its entry, 1 is instant.
TEST_F(EffectsTest, ArgumentAndTable) {
  MarkWholeScreenDirty(e);
  video->frames.clear();
  Run(Cmd_print, "0");
  EXPECT_TRUE(video->frames.empty());
  EXPECT_FALSE(DirtyIsEmpty(e.scene));
  EXPECT_FALSE(ScreenIsNew());

  Run(Cmd_effect, "5,10,2560");
  Run(Cmd_effect, "6,1,999");  // type 1 reads no duration
  Run(Cmd_effect, "7,15,300,\"mask.bmp\"");
  Run(Cmd_effect, "8,10,300,\"ignored\"");  // the mask only for 15 and 18
  EXPECT_EQ(e.effects.table[5].type, 10);
  EXPECT_EQ(e.effects.table[5].duration, 2560);
  EXPECT_EQ(e.effects.table[6].duration, 0);
  EXPECT_EQ(e.effects.table[7].mask, "mask.bmp");
  EXPECT_EQ(e.effects.table[8].mask, "");
  EXPECT_EQ(Effect("5"), 2540u + 30);
  EXPECT_EQ(video->frames.size(), 256u);
  // print recomposes the dirty rectangle and runs the effect over it.
  e.scene.dirty = ScreenRect{0, 0, 9, 9};
  video->frames.clear();
  const uint32_t start = e.clock().NowMs();
  Run(Cmd_print, "2,160");
  EXPECT_EQ(e.clock().NowMs() - start, 160u + 30);
  EXPECT_EQ(video->frames.size(), 17u);
  EXPECT_TRUE(DirtyIsEmpty(e.scene));

  // An empty dirty rectangle shows nothing.
  Paint(e.graphics->screen, OldColor);
  video->frames.clear();
  Run(Cmd_print, "1");
  EXPECT_TRUE(video->frames.empty());

  Run(Cmd_windoweffect, "10,500");
  EXPECT_EQ(e.effects.windowEffect.type, 10);
  EXPECT_EQ(e.effects.windowEffect.duration, 500);
  Run(Cmd_windoweffect, "18,300,\"w.bmp\"");
  EXPECT_EQ(e.effects.windowEffect.mask, "w.bmp");
  Run(Cmd_windoweffect, "1");
  EXPECT_EQ(e.effects.windowEffect.type, 1);
}

// Errors of the effect commands, in whole games.
TEST(EffectErrors, Messages) {
  struct Case {
    std::string define, start, caption, message;
  };
  const std::vector<Case> cases = {
      {"effect 1,10,100", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"effect 256,10,100", "", "パラメータエラー", "effect命令の第一パラメータは2～255です。"},
      {"", "print 7", "エラー", "未定義のエフェクトを使いました"},
      {"", "print 300", "エラー", "未定義のエフェクトを使いました"},
      {"", "bg black,19,100", "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {"effect 9,42,100", "bg white,9", "エラー", "不正なエフェクト番号です。EFFECT命令をチェックしてください。"},
      {"", "geteffectspeed $1", "構文エラー", "geteffectspeedの第一引数は数字変数です。"},
      {"", "bg black,99,100,\"nothere.dll/x\"", "エラー", "エフェクトに指定したDLLが不正です"},
  };
  for (const Case& c : cases) {
    GameRun r = RunGameToEnd(c.define, c.start);
    ExpectFatal(r, c.caption, c.message, c.define + c.start);
  }
  // An unknown type over an empty area is never looked at.
  GameRun r = RunGameToEnd("", "print 19,100");
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  // geteffectspeed stores the speed; the define-only commands are refused
  // in the game.
  r = RunGameToEnd("effectblank 5:effectcut", "seteffectspeed 1:geteffectspeed %3");
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[3], 1);
  EXPECT_EQ(r.engine->effects.pause, 5);
  EXPECT_TRUE(r.engine->effects.cut);
  r = RunGameToEnd("", "effectcut");
  EXPECT_EQ(r.exitCode, 1);
}

// A whole game: bg with a crossfade shows the picture on the screen
// surface and in the window when it ends; print 0 keeps a change back
// until the next effect.
TEST(EffectGame, BackgroundThroughCrossfadeAndDeferredPrint) {
  TestGame g;
  g.Write("a.bmp", test::BitmapFile(640, 480, NewColor));
  g.Script(Game("", "bg \"a.bmp\",10,500\nmov %1,0\nbg black,0\nmov %2,0\nend"));
  GameRun r = g.Run();
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  // After the last bg (effect 0) the screen still shows the picture.
  DibImage expected;
  expected.CreateSurface(640, 480);
  Paint(expected, NewColor);
  EXPECT_EQ(r.engine->graphics->screen.dib.bits, expected.dib.bits);
  EXPECT_EQ(r.engine->graphics->shown.dib.bits, expected.dib.bits);
  EXPECT_FALSE(DirtyIsEmpty(r.engine->scene));
}

bool CopyLibrary(TestGame& g, const char* from, const std::string& name) {
  std::string bytes;
  if (!ReadWholeFile(from, &bytes)) return false;
  g.Write(name, bytes);
  return true;
}

struct TestEffectCall {
  int32_t calls;
  void* window;
  void* screenSurface;
  void* sceneSurface;
  uint8_t* screenBits;
  uint8_t* sceneBits;
  int32_t rect[4];
  char parameters[256];
  int32_t duration;
};

// The plug-in gets the window, both surfaces and their pixels, the cut
// rectangle, the parameters and the adjusted duration; afterwards the area
// shows the new picture. Effect speed 2 and cut while skipping bypass it.
TEST_F(EffectsTest, PlugInCall) {
  ASSERT_TRUE(CopyLibrary(game, TAVREL_TEST_EFFECT, "fx.so"));
  using LastCall = const TestEffectCall* (*)();
  auto last = reinterpret_cast<LastCall>(e.effects.plugIns.GetProc(e.folders.game, "fx.dll", "TestLastEffect"));
  ASSERT_NE(last, nullptr);
  const int32_t before = last()->calls;
  e.effects.speed = 1;
  const ScreenRect rect{-5, 10, 500, 30};
  Effect("99,800,\"fx.dll/wave 3\"", &rect);
  const TestEffectCall& call = *last();
  EXPECT_EQ(call.calls, before + 1);
  EXPECT_EQ(call.window, static_cast<void*>(video));
  EXPECT_EQ(call.screenSurface, static_cast<void*>(&e.graphics->screen.dib));
  EXPECT_EQ(call.sceneSurface, static_cast<void*>(&e.graphics->scene.dib));
  EXPECT_EQ(call.screenBits, e.graphics->screen.dib.bits.data());
  EXPECT_EQ(call.sceneBits, e.graphics->scene.dib.bits.data());
  EXPECT_EQ(std::vector<int32_t>(call.rect, call.rect + 4), (std::vector<int32_t>{0, 10, 159, 30}));
  EXPECT_STREQ(call.parameters, "wave 3");
  EXPECT_EQ(call.duration, 400);
  EXPECT_TRUE(DirtyIsEmpty(e.scene));
  ASSERT_EQ(video->frames.size(), 1u);
  std::string where;
  EXPECT_TRUE(FrameIs(video->frames[0], [](int32_t x, int32_t y) {
    return y >= 10 && y <= 30 ? NewColor(x, y) : OldColor(x, y);
  }, &where)) << where;

  e.effects.speed = 0;
  e.wait.skipMode = true;
  Effect("99,800,\"fx.dll\"");
  EXPECT_EQ(last()->duration, 100);
  EXPECT_STREQ(last()->parameters, "");
  e.effects.cut = true;
  Effect("99,800,\"fx.dll\"");
  e.wait.skipMode = false;
  e.effects.speed = 2;
  Effect("99,800,\"fx.dll\"");
  EXPECT_EQ(last()->calls, before + 2);
  EXPECT_TRUE(ScreenIsNew());
}

// A library without Effect is refused.
TEST(EffectErrors, PlugInWithoutEffect) {
  TestGame g;
  ASSERT_TRUE(CopyLibrary(g, TAVREL_TEST_PLUGIN, "other.so"));
  g.Script(Game("", "print 99,100,\"other.dll\"\nend"));
  ExpectFatal(g.Run(), "エラー", "エフェクトに指定したDLLが不正です");
}

// Shakes: frames and time; nothing and no division for amplitudes or
// durations of 0 or below; the window gets the screen back.
TEST_F(EffectsTest, ShakesEndAndRestore) {
  struct Case {
    void (*command)(Engine&);
    std::string arguments;
    size_t presents;
    uint32_t ms;
  };
  const std::vector<Case> cases = {
      {Cmd_quake, "2,1000", 11, 1000},      // 10 frames of 100 ms, then the screen
      {Cmd_quake, "0,1000", 11, 1000},
      {Cmd_quake, "5,-100", 1, 0},
      {Cmd_quakex, "2,1600", 33, 1600},     // 2 cycles of 16 frames of 50 ms
      {Cmd_quakey, "1,320", 17, 320},
      {Cmd_quakex, "0,1000", 1, 0},
      {Cmd_quakey, "-3,1000", 1, 0},
      {Cmd_quakex, "3,0", 49, 0},
  };
  for (const Case& c : cases) {
    video->frames.clear();
    const uint32_t start = e.clock().NowMs();
    Run(c.command, c.arguments);
    EXPECT_EQ(video->frames.size(), c.presents) << c.arguments;
    EXPECT_EQ(e.clock().NowMs() - start, c.ms) << c.arguments;
    std::string where;
    EXPECT_TRUE(FrameIs(video->frames.back(), OldColor, &where)) << c.arguments << " at " << where;
  }
  // quakex 1: offsets 0, 4, 8, 12, 16, 12, 8, 4, 0, −4 … −16, −12, −8, −4.
  video->frames.clear();
  Run(Cmd_quakex, "1,160");
  const int32_t offsets[16] = {0, 4, 8, 12, 16, 12, 8, 4, 0, -4, -8, -12, -16, -12, -8, -4};
  for (int k = 0; k < 16; ++k) {
    std::string where;
    EXPECT_TRUE(FrameIs(video->frames[static_cast<size_t>(k)], [&](int32_t x, int32_t y) {
      const int32_t sx = x - offsets[k];
      return sx >= 0 && sx < 160 ? OldColor(sx, y) : 0u;
    }, &where)) << "frame " << k << " at " << where;
  }
  // quake offsets are multiples of the amplitude within ±3a.
  video->frames.clear();
  Run(Cmd_quake, "4,300");
  for (size_t k = 0; k + 1 < video->frames.size(); ++k) {
    bool found = false;
    for (int32_t dy = -12; dy <= 12 && !found; dy += 4) {
      for (int32_t dx = -12; dx <= 12 && !found; dx += 4) {
        std::string where;
        found = FrameIs(video->frames[k], [&](int32_t x, int32_t y) {
          const int32_t sx = x - dx, sy = y - dy;
          return sx >= 0 && sx < 160 && sy >= 0 && sy < 120 ? OldColor(sx, sy) : 0u;
        }, &where);
      }
    }
    EXPECT_TRUE(found) << "frame " << k;
  }
}

// The white-out: 28 frames D/27 apart, brightening; everything white at
// the end with the tags emptied.
TEST_F(EffectsTest, FlushoutEndsWhite) {
  e.graphics->background.tag = "bg.bmp";
  e.graphics->screen.tag = "x";
  const uint32_t start = e.clock().NowMs();
  Run(Cmd_flushout, "270");
  EXPECT_EQ(e.clock().NowMs() - start, 280u);
  ASSERT_EQ(video->frames.size(), 29u);
  // The first frame: the centre 3/4 of the old picture, raised by 32,
  // a quarter over the new scene.
  const int32_t x = 50, y = 40;
  const uint32_t zoomed = OldColor(20 + x * 120 / 160, 15 + y * 90 / 120);
  uint32_t raised = 0;
  for (int shift = 0; shift < 24; shift += 8) raised |= std::min<uint32_t>((zoomed >> shift & 0xFF) + 32, 255) << shift;
  EXPECT_EQ(At(video->frames[0], x, y), Mix(raised, NewColor(x, y), 64));
  std::string where;
  EXPECT_TRUE(FrameIs(video->frames.back(), [](int32_t, int32_t) { return 0xFFFFFFu; }, &where)) << where;
  for (DibImage* s : {&e.graphics->screen, &e.graphics->scene, &e.graphics->background}) {
    EXPECT_TRUE(s->tag.empty());
    EXPECT_EQ(s->dib.bits[100], 0xFF);
  }
}

// Every crossfade kernel gives exactly the product table for every level
// and byte pair, on both parities, with the other parity at its own level
// (or, for the parity kernels, left alone).
TEST(CrossfadeKernel, ExactForEveryLevelAndPair) {
  constexpr size_t kPairs = 65536;
  std::vector<uint8_t> fresh(2 * kPairs), old(2 * kPairs), row(2 * kPairs);
  for (size_t k = 0; k < kPairs; ++k) {
    fresh[2 * k] = fresh[2 * k + 1] = static_cast<uint8_t>(k & 0xFF);
    old[2 * k] = old[2 * k + 1] = static_cast<uint8_t>(k >> 8);
  }
  for (CrossfadeKernel kernel : {CrossfadeKernel::kPortable, CrossfadeKernel::kSse2, CrossfadeKernel::kAvx2}) {
    if (!CrossfadeKernelAvailable(kernel)) continue;
    for (uint32_t a = 0; a < 256; ++a) {
      const uint32_t other = (a * 37 + 11) & 0xFF;
      for (uint32_t parity = 0; parity < 2; ++parity) {
        CrossfadeRowWith(kernel, row.data(), fresh.data(), old.data(), 0, row.size(), a, other, parity);
        std::vector<uint8_t> half(row.size(), 0x5A);
        CrossfadeParityRowWith(kernel, half.data(), fresh.data(), old.data(), 0, half.size(), a, parity);
        for (size_t i = 0; i < row.size(); ++i) {
          const uint8_t w = static_cast<uint8_t>(i % 2 == parity ? a : other);
          const uint8_t expected =
              static_cast<uint8_t>(Product(w, fresh[i]) + Product(static_cast<uint8_t>(255 - w), old[i]));
          if (row[i] != expected) {
            FAIL() << "kernel " << static_cast<int>(kernel) << " level " << a << " byte " << i;
          }
          if (half[i] != (i % 2 == parity ? expected : 0x5A)) {
            FAIL() << "parity kernel " << static_cast<int>(kernel) << " level " << a << " byte " << i;
          }
        }
      }
    }
  }
}

// Ranges that start and end anywhere touch only their own bytes.
TEST(CrossfadeKernel, RangesAtAnyOffset) {
  std::mt19937 random(7);
  std::vector<uint8_t> fresh(300), old(300);
  for (size_t i = 0; i < 300; ++i) {
    fresh[i] = static_cast<uint8_t>(random());
    old[i] = static_cast<uint8_t>(random());
  }
  for (int trial = 0; trial < 400; ++trial) {
    const size_t begin = random() % 300, end = begin + random() % (301 - begin);
    const uint32_t a = random() % 256, other = random() % 256, parity = random() % 2;
    std::vector<uint8_t> expected(300, 0x33);
    for (size_t i = begin; i < end; ++i) {
      const uint8_t w = static_cast<uint8_t>(i % 2 == parity ? a : other);
      expected[i] = static_cast<uint8_t>(Product(w, fresh[i]) + Product(static_cast<uint8_t>(255 - w), old[i]));
    }
    for (CrossfadeKernel kernel : {CrossfadeKernel::kPortable, CrossfadeKernel::kSse2, CrossfadeKernel::kAvx2}) {
      if (!CrossfadeKernelAvailable(kernel)) continue;
      std::vector<uint8_t> got(300, 0x33);
      CrossfadeRowWith(kernel, got.data(), fresh.data(), old.data(), begin, end, a, other, parity);
      ASSERT_EQ(got, expected) << static_cast<int>(kernel) << " " << begin << ".." << end;
      std::vector<uint8_t> half(300, 0x33), expectedHalf(300, 0x33);
      for (size_t i = begin; i < end; ++i) {
        if (i % 2 == parity) expectedHalf[i] = expected[i];
      }
      CrossfadeParityRowWith(kernel, half.data(), fresh.data(), old.data(), begin, end, a, parity);
      ASSERT_EQ(half, expectedHalf) << static_cast<int>(kernel) << " " << begin << ".." << end;
    }
  }
}

}  // namespace
}  // namespace tavrel::test
