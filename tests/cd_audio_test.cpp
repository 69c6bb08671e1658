// CD audio from the cd/trackNN files: looping and once, the same track not
// restarted, the last track for a number beyond the disc, the fade-out and
// cdfadeoff, and the CD line volume commands.
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "core/engine.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "sound/all_sound.h"
#include "sound/cd_audio.h"
#include "sound/lines.h"
#include "sound/sound_service.h"
#include "tests/game_runner.h"
#include "tests/sound_files.h"
#include "wait/message_pump.h"

namespace tavrel {

void Cmd_cdfadeout(Engine& e);
void Cmd_getcdvol(Engine& e);
void Cmd_play(Engine& e);
void Cmd_playonce(Engine& e);
void Cmd_playstop(Engine& e);
void Cmd_resetcdrestorevol(Engine& e);
void Cmd_restorecdvol(Engine& e);
void Cmd_setcdrestorevol(Engine& e);
void Cmd_setcdvol(Engine& e);
void Cmd_stop(Engine& e);

namespace {

using test::ToneWave;

// Half a second of tone as OGG.
std::string OggTone() {
  std::string bytes;
  const auto path = std::filesystem::path(__FILE__).parent_path() / "sound_data" / "tone_half_second.ogg";
  EXPECT_TRUE(ReadWholeFile(path.string(), &bytes));
  return bytes;
}

class CdTest : public ::testing::Test {
 protected:
  CdTest() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    e.folders.game = PathResolver(game.dir());
    e.folders.tempDir = game.dir();
    StartMaintenanceTimer(e);
    StartSoundService(e);
  }
  // A disc of `tracks` tracks; track n lasts 100 * n ms.
  void Disc(int tracks) {
    const char* ext[] = {"ogg", "wav", "wav", "wav"};
    for (int n = 1; n <= tracks; ++n) {
      std::string name = "cd/track" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".";
      // Track 1 is an OGG; the others are WAV files.
      if (n == 1) {
        game.Write(name + ext[0], OggTone());
      } else {
        game.Write(name + ext[n % 3 + 1], ToneWave(100 * static_cast<uint32_t>(n)));
      }
    }
  }
  uint32_t Now() { return e.clock().NowMs(); }
  void PumpFor(uint32_t ms) {
    const uint32_t t = Now() + ms;
    while (ClockDiff(t, Now()) > 0) PumpMessageAndSleep(e);
  }
  uint32_t Timed(void (*command)(Engine&), const std::string& arguments) {
    const uint32_t start = Now();
    test::RunOnLine(e, command, arguments);
    return Now() - start;
  }

  test::TestGame game;
  Engine e;
};

TEST_F(CdTest, TracksLoopOrPlayOnceAndTheSameTrackGoesOn) {
  Disc(10);
  test::RunOnLine(e, Cmd_play, "\"*3\"");
  EXPECT_EQ(e.app.cdTrack, 3);
  EXPECT_EQ(e.music.cd.tracks, 10);
  EXPECT_EQ(e.music.cd.playingTrack, 3);
  PumpFor(1000);  // three times its length
  EXPECT_TRUE(IsCdPlaying(e));
  // The same track again: not restarted (a restart would fade the disc out
  // first, which takes two seconds).
  EXPECT_EQ(Timed(Cmd_play, "\"*3\""), 0u);
  EXPECT_TRUE(IsCdPlaying(e));

  // The line plays at the CD volume.
  test::RunOnLine(e, Cmd_setcdvol, "16384");
  EXPECT_DOUBLE_EQ(Lines(e).Gain(kCdLine), 16384.0 / 65535);

  // Another track stops this one with the fade-out: 99 steps of 10 ms, then
  // the disc settles for a second, then the volume is back.
  EXPECT_EQ(Timed(Cmd_playonce, "\"*4\""), 1990u);
  EXPECT_EQ(GetCdVolume(e), 16384);
  EXPECT_DOUBLE_EQ(Lines(e).Gain(kCdLine), 16384.0 / 65535);
  PumpFor(350);
  EXPECT_TRUE(IsCdPlaying(e));
  PumpFor(100);
  EXPECT_FALSE(IsCdPlaying(e));  // once: 400 ms
  EXPECT_EQ(e.app.cdTrack, 4);
  EXPECT_FALSE(RememberMusic(e).cdLoop);

  // Beyond the disc: the last track.
  test::RunOnLine(e, Cmd_cdfadeout, "0");
  test::RunOnLine(e, Cmd_play, "\"*12\"");
  EXPECT_EQ(e.app.cdTrack, 12);
  EXPECT_EQ(e.music.cd.playingTrack, 10);
  EXPECT_TRUE(IsCdPlaying(e));
  // Track 0 stops; so does playstop.
  test::RunOnLine(e, Cmd_play, "\"*0\"");
  EXPECT_FALSE(IsCdPlaying(e));
  EXPECT_EQ(e.app.cdTrack, -1);
  test::RunOnLine(e, Cmd_play, "\"*1\"");  // the OGG track
  EXPECT_TRUE(IsCdPlaying(e));
  test::RunOnLine(e, Cmd_playstop, "");
  EXPECT_FALSE(IsCdPlaying(e));
}

TEST_F(CdTest, StopFadesUnlessConfigSaysCdFadeOff) {
  Disc(3);
  struct Case {
    const char* what;
    int32_t fadeMs;
    bool fadeOff;
    uint32_t took;
  };
  const Case cases[] = {
      {"default fade", 1000, false, 1990},
      {"short fade: steps of at least 1 ms", 50, false, 1099},
      {"cdfadeoff", 1000, true, 0},
      {"no fade time", 0, false, 0},
  };
  for (const Case& c : cases) {
    e.music.cd.fadeOutMs = c.fadeMs;
    e.app.cdFadeOff = c.fadeOff;
    test::RunOnLine(e, Cmd_play, "\"*2\"");
    ASSERT_TRUE(IsCdPlaying(e)) << c.what;
    EXPECT_EQ(Timed(Cmd_stop, ""), c.took) << c.what;
    EXPECT_FALSE(IsCdPlaying(e)) << c.what;
    EXPECT_EQ(e.app.cdTrack, -1) << c.what;
  }
}

TEST_F(CdTest, DiscsThatPlayNothing) {
  // No track files: no disc; the device is tried 50 times, 10 ms apart.
  EXPECT_EQ(Timed(Cmd_play, "\"*2\""), 490u);
  EXPECT_FALSE(IsCdPlaying(e));
  // A single track holds data only.
  Disc(1);
  e.music.cd.fadeOutMs = 0;
  test::RunOnLine(e, Cmd_play, "\"*1\"");
  EXPECT_FALSE(IsCdPlaying(e));
  // A disc with CD switched off in the menu.
  Disc(4);
  e.music.cd.on = false;
  test::RunOnLine(e, Cmd_play, "\"*2\"");
  EXPECT_FALSE(IsCdPlaying(e));
  EXPECT_EQ(e.app.cdTrack, 2);
}

TEST(CdCommands, LineVolumeAndRestoreVolume) {
  test::GameRun r = test::RunGameToEnd(
      "", "getcdvol %1\nsetcdvol 30000\ngetcdvol %2\nsetcdvol -5\ngetcdvol %3\nsetcdrestorevol 1234\n"
          "setcdvol 70000\ngetcdvol %4\nrestorecdvol\ngetcdvol %5\nresetcdrestorevol\nsetcdvol 9\nrestorecdvol\n"
          "getcdvol %6\nsetcdrestorevol 777");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const int32_t expected[] = {65535, 30000, 0, 65535, 1234, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(r.engine->vars.num[i + 1], expected[i]) << i + 1;
  // At exit the volume set aside is put on the line.
  EXPECT_EQ(r.engine->music.cd.volume, 777);
}

}  // namespace
}  // namespace tavrel
