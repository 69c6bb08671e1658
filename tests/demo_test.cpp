// The demo game as the build stages it: its scripts run to the end, its
// pictures load from the archive the build packed and from the game folder,
// and its scenes reach the screen.
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <utility>

#include "app/engine.h"
#include "app/scripted_input.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/bmp_file.h"
#include "graphics/image_loader.h"
#include "platform/audio/audio.h"
#include "platform/files/file_io.h"
#include "platform/platform.h"
#include "sound/music.h"
#include "sound/sound_files.h"
#include "sound/sound_state.h"
#include "tests/game_runner.h"

namespace tavrel::test {
namespace {

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb PixelAt(const DibSection& d, int x, int y) {
  const uint8_t* p = d.Row(y) + static_cast<size_t>(x) * 3;
  return {p[2], p[1], p[0]};
}

TEST(Demo, PlaysToTheEndAndShowsItsScenes) {
  TestGame save;
  // The player looks at the title menu, hovers "はじめる" (the click that
  // --auto-click gives half a second later starts the story), reads on
  // (every wait is answered after half a second), looks at the title card
  // and at the two characters on the sky, picks the second answer of the
  // choice (within half a second of its coming at 28.2 s, before
  // --auto-click would pick the first), and closes the window once the demo
  // waits at its last line.
  std::string events = "1500 screenshot " + save.Path("menu.bmp") + "\n" + "2000 move 300 385\n" +
                       "2100 screenshot " + save.Path("hover.bmp") + "\n" + "4000 screenshot " +
                       save.Path("title.bmp") + "\n" + "10000 screenshot " + save.Path("characters.bmp") +
                       "\n" + "28400 click 100 405\n" + "400000 quit\n";
  EngineOptions o;
  std::string parseError;
  ASSERT_TRUE(ParseScriptedInput(events, save.dir(), &o.input, &parseError)) << parseError;
  o.gameDir = TAVREL_DEMO_DIR;
  o.saveDir = save.dir();
  o.headless = o.virtualTime = true;
  o.autoClickMs = 500;
  o.timeoutSeconds = 120;  // a safety net only: the run ends with the quit above
  o.transcriptPath = save.Path("transcript.txt");
  char* buffer = nullptr;
  size_t size = 0;
  o.errorStream = open_memstream(&buffer, &size);
  FILE* errors = o.errorStream;
  Engine e(std::move(o), MakeHeadlessPlatform(true));
  int code = RunEngine(e);
  std::fclose(errors);
  std::string errorText(buffer, size);
  std::free(buffer);
  EXPECT_EQ(code, kExitNormal) << errorText;
  std::string transcript = save.Read("transcript.txt");
  for (const char* line : {"あおい「おはよう、あかね。今日は(快晴/かいせい)だね。」", "クロスフェード",
                           "あかね「じゃあ、温かいお茶をいれるね。」", "ソフトマスクワイプ", "夜になりました。",
                           "デモはここまでです。"}) {
    EXPECT_NE(transcript.find(line), std::string::npos) << line << "\n" << transcript;
  }
  EXPECT_EQ(transcript.find("丘の上まで歩こう"), std::string::npos) << "only the chosen answer is told";

  // Every picture of the demo loads: archived ones and loose ones.
  for (const char* tag : {"bg\\sky.bmp", "bg\\night.bmp", ":a;chara\\aoi.bmp", ":a;chara\\akane.bmp",
                          ":a/4,150,2;effect\\star.bmp", "mask\\wipe.bmp", ":l/3,160,2;cursor0.bmp",
                          ":l/3,160,2;cursor1.bmp"}) {
    DibImage picture;
    LoadImageTag(e, picture, tag);
    EXPECT_TRUE(picture.HasBitmap()) << tag;
  }

  // The title menu: hovering "はじめる" turns it gold and shows the star
  // beside it; nothing else changes.
  DibSection menu, hover;
  ASSERT_TRUE(LoadBmpFile(menu, save.Path("menu.bmp")));
  ASSERT_TRUE(LoadBmpFile(hover, save.Path("hover.bmp")));
  for (int y = 0; y < menu.height; ++y) {
    if (y >= 364 && y < 412) continue;
    ASSERT_EQ(0, std::memcmp(menu.Row(y), hover.Row(y), static_cast<size_t>(menu.width) * 3)) << "row " << y;
  }
  EXPECT_EQ(PixelAt(hover, 238, 388), (Rgb{255, 245, 170})) << "the star's core";
  auto golden = [](const DibSection& d) {
    for (int y = 372; y < 398; ++y)
      for (int x = 268; x < 372; ++x) {
        const Rgb p = PixelAt(d, x, y);
        if (p.r > 230 && p.g > 180 && p.g < 230 && p.b < 140) return true;
      }
    return false;
  };
  EXPECT_TRUE(golden(hover));
  EXPECT_FALSE(golden(menu));

  // The title card fills the screen exactly as drawn above the text
  // window, which darkens it through its colour filter #5060a0.
  DibImage title;
  LoadImageTag(e, title, "cg\\title.bmp");
  DibSection shot;
  ASSERT_TRUE(LoadBmpFile(shot, save.Path("title.bmp")));
  ASSERT_EQ(shot.width, title.dib.width);
  ASSERT_EQ(shot.height, title.dib.height);
  for (int y = 0; y < 324; ++y) {
    ASSERT_EQ(0, std::memcmp(shot.Row(y), title.dib.Row(y), static_cast<size_t>(shot.width) * 3)) << "row " << y;
  }
  const Rgb card = PixelAt(title.dib, 30, 330);
  EXPECT_EQ(PixelAt(shot, 30, 330), (Rgb{card.r * 0x50 / 255, card.g * 0x60 / 255, card.b * 0xa0 / 255}));

  // The two characters stand at the left and right positions, their
  // dresses opaque through their masks.
  ASSERT_TRUE(LoadBmpFile(shot, save.Path("characters.bmp")));
  EXPECT_EQ(PixelAt(shot, 160, 300), (Rgb{90, 120, 200}));
  EXPECT_EQ(PixelAt(shot, 480, 300), (Rgb{200, 90, 110}));

  // The music: the title tune lies loose (16 beats and a rest at 100 a
  // minute), the two parts of the story's music come out of the archive
  // as two and four bars of 2 seconds.
  e.folders.tempDir = save.dir();
  std::optional<SoundFile> tune = FindSoundFile(e, "bgm\\title.mid", false);
  ASSERT_TRUE(tune && !tune->temporary);
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(tune->path, &bytes));
  EXPECT_EQ(MidiLengthMs(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())), 10200);
  for (auto [name, ms] : {std::pair{"bgm\\intro.ogg", 4000u}, std::pair{"bgm\\loop.ogg", 8000u}}) {
    std::optional<SoundFile> part = FindSoundFile(e, name, false);
    ASSERT_TRUE(part && part->temporary) << name;
    ASSERT_TRUE(ReadWholeFile(part->path, &bytes)) << name;
    AudioChunk chunk;
    ASSERT_TRUE(e.platform.audio->DecodeFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                                             &chunk))
        << name;
    EXPECT_EQ(chunk.LengthMs(), ms) << name;
    ReleaseSoundFile(*part);
  }
}

}  // namespace
}  // namespace tavrel::test
