// Sound effects and voices: the dwave family on the channels, the wave
// device, the voice statements, the volumes, missing files, silencing by
// the menu and by skip mode, sound-press plug-ins and the system sounds.
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "app/scripted_input.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "input/buttons.h"
#include "interp/dispatch.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/effects.h"
#include "sound/lines.h"
#include "sound/music.h"
#include "sound/sound_state.h"
#include "tests/game_runner.h"
#include "tests/sound_files.h"
#include "text/choice.h"
#include "text/click_wait.h"
#include "text/lookback.h"
#include "wait/message_pump.h"
#include "wait/waiter_state.h"

namespace tavrel {
namespace {

using test::SilentWave;

// An engine on the headless platform in virtual time with the game folder,
// a temporary folder and the maintenance tick, running statements one line
// at a time as the define phase would.
class SoundEffectsTest : public ::testing::Test {
 protected:
  SoundEffectsTest() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    e.folders.game = PathResolver(game.dir());
    mkdir(game.Path("tmp").c_str(), 0700);
    e.folders.tempDir = game.Path("tmp");
    game.Write("a.wav", SilentWave(200));
    game.Write("voice/001.wav", SilentWave(500));
    StartMaintenanceTimer(e);
  }

  void Do(const std::string& line) {
    test::LoadScriptLine(e, test::Sjis(line));
    DispatchStatement(e, true);
  }
  // The fatal error of a line, or nullopt when it ran through.
  std::optional<FatalError> Fails(const std::string& line) {
    try {
      Do(line);
    } catch (const FatalError& f) {
      return f;
    }
    return std::nullopt;
  }
  void ExpectFails(const std::string& line, const std::string& caption, const std::string& message) {
    std::optional<FatalError> f = Fails(line);
    ASSERT_TRUE(f) << line;
    EXPECT_EQ(f->caption, test::Sjis(caption)) << line;
    EXPECT_EQ(f->text.substr(0, test::Sjis(message).size()), test::Sjis(message)) << line;
  }
  uint32_t Now() { return e.clock().NowMs(); }
  void PumpUntil(uint32_t t) {
    while (ClockDiff(t, Now()) > 0) PumpMessageAndSleep(e);
  }
  void LeftClick() {
    PostMessage(e, Message{MsgKind::kLButtonDown, 5, 5});
    PostMessage(e, Message{MsgKind::kLButtonUp, 5, 5});
    while (PumpMessage(e)) {
    }
  }
  const SoundChannel& Ch(int n) { return e.sound.channels[static_cast<size_t>(n)]; }

  test::TestGame game;
  Engine e;
};

TEST_F(SoundEffectsTest, ChannelCommandsLoadPlayStopAndRelease) {
  // A one-shot effect plays its length and is then released by the tick.
  const uint32_t start = Now();
  Do("dwave 5, \"a.wav\"");
  EXPECT_TRUE(Ch(5).active);
  EXPECT_FALSE(Ch(5).loop);
  PumpUntil(start + 190);
  EXPECT_TRUE(Ch(5).active);
  PumpUntil(start + 200 + kMaintenanceTickMs + 1);
  EXPECT_FALSE(Ch(5).active);
  EXPECT_FALSE(Ch(5).allocated);

  // A looping one lasts until dwavestop.
  Do("dwaveloop 6, \"A.WAV\"");
  PumpUntil(Now() + 700);
  EXPECT_TRUE(Ch(6).active);
  EXPECT_TRUE(Ch(6).loop);
  Do("dwavestop 6");
  EXPECT_FALSE(Ch(6).active);
  EXPECT_FALSE(Ch(6).allocated);

  // An empty name only stops the channel.
  Do("dwaveloop 3, \"a.wav\"");
  Do("dwave 3, \"\"");
  EXPECT_FALSE(Ch(3).active);
  EXPECT_FALSE(Ch(3).allocated);

  // dwaveload loads without playing; dwaveplayloop starts it; chvol -1
  // stops it.
  Do("dwaveload 4, \"a.wav\"");
  EXPECT_TRUE(Ch(4).allocated);
  EXPECT_FALSE(Ch(4).active);
  Do("dwaveplayloop 4");
  EXPECT_TRUE(Ch(4).active);
  EXPECT_TRUE(Ch(4).loop);
  Do("chvol 4, -1");
  EXPECT_FALSE(Ch(4).allocated);
  EXPECT_EQ(e.pump.tickUsers, 0);

  // Channel numbers outside the table do nothing.
  Do("dwave 52, \"a.wav\"");
  Do("dwave -1, \"a.wav\"");
  Do("chvol 99, 10");
  Do("dwaveplay 52");
}

TEST_F(SoundEffectsTest, VolumesApplyAtPlayAndChvolLastsUntilTheNextPlay) {
  Do("sevol 60");
  Do("voicevol 30");
  Do("getsevol %1");
  Do("getvoicevol %2");
  EXPECT_EQ(e.vars.num[1], 60);
  EXPECT_EQ(e.vars.num[2], 30);
  EXPECT_EQ(Ch(0).volume, 70);
  EXPECT_EQ(Ch(49).volume, 40);
  EXPECT_EQ(Ch(50).volume, 0);  // the music channels are not effects

  Do("dwaveload 2, \"a.wav\"");
  Do("chvol 2, 10");
  EXPECT_EQ(Ch(2).volume, 90);
  Do("dwaveplay 2");
  EXPECT_EQ(Ch(2).volume, 40);
  Do("dwave 0, \"a.wav\"");
  EXPECT_EQ(Ch(0).volume, 70);

  Do("defsevol 100");
  Do("defvoicevol 0");
  Do("getsevol %1");
  Do("getvoicevol %2");
  EXPECT_EQ(e.vars.num[1], 100);
  EXPECT_EQ(e.vars.num[2], 0);
}

TEST_F(SoundEffectsTest, VolumeAndRegistrationErrors) {
  const struct {
    const char* line;
    const char* caption;
    const char* message;
  } cases[] = {
      {"voicevol 101", "エラー", "ボリュームは０～１００です。"},
      {"defvoicevol -1", "エラー", "ボリュームは０～１００です。"},
      {"sevol 101", "エラー", "ボリュームは０～１００です。"},
      {"defsevol -1", "エラー", "ボリュームは０～１００です。"},
      {"getvoicevol $1", "構文エラー", "getvoicevolの第一引数は数字変数です。"},
      {"getsevol $1", "構文エラー", "getsevolの第一引数は数字変数です。"},
  };
  for (const auto& c : cases) ExpectFails(c.line, c.caption, c.message);

  for (int i = 0; i < 50; ++i) Do("soundpressplgin \"p" + std::to_string(i) + ".dll|x\"");
  ExpectFails("soundpressplgin \"p.dll|y\"", "エラー", "Sound press plug-in設定が多すぎます。");
  EXPECT_EQ(e.soundEffects.press.registrations.size(), 50u);
}

// The menu's Volume off silences every wave and effect; skip mode does
// unless mode_wave_demo was given.
TEST_F(SoundEffectsTest, SilencedBySoundOffAndBySkipping) {
  const struct {
    bool soundOn, skip, waveDemo, plays;
  } cases[] = {
      {true, false, false, true},  {false, false, false, false}, {true, true, false, false},
      {true, true, true, true},    {false, true, true, false},
  };
  for (const auto& c : cases) {
    e.soundEffects.soundOn = c.soundOn;
    e.wait.skipMode = c.skip;
    e.switches.waveDemo = c.waveDemo;
    Do("dwave 7, \"a.wav\"");
    Do("wave \"a.wav\"");
    EXPECT_EQ(Ch(7).active, c.plays) << c.soundOn << c.skip << c.waveDemo;
    EXPECT_EQ(IsWavePlaying(e), c.plays) << c.soundOn << c.skip << c.waveDemo;
    Do("dwavestop 7");
    Do("wavestop");
  }
}

// A missing file, or one of a format nothing decodes, is reported unless
// noloaderror (or, for the channels, nodv) says otherwise. Under
// noloaderror dwave still hands an unknown format to the channel loader.
TEST_F(SoundEffectsTest, MissingAndUndecodableFiles) {
  game.Write("wave.xyz", SilentWave(100));
  const struct {
    bool noLoadError, noDv;
    const char* line;
    bool fails;
    bool loaded;  // channel 8 holds a sound afterwards
  } cases[] = {
      {false, false, "dwave 8, \"none.wav\"", true, false},
      {false, true, "dwave 8, \"none.wav\"", false, false},
      {true, false, "dwave 8, \"none.wav\"", false, false},
      {false, true, "dwaveload 8, \"none.wav\"", false, false},
      {false, true, "wave \"none.wav\"", true, false},
      {true, false, "wave \"none.wav\"", false, false},
      {false, false, "dwave 8, \"wave.xyz\"", true, false},
      {false, true, "dwave 8, \"wave.xyz\"", false, false},
      {true, false, "dwave 8, \"wave.xyz\"", false, true},
      {true, false, "dwaveload 8, \"wave.xyz\"", false, false},
      {false, false, "wave \"wave.xyz\"", true, false},
      {true, false, "wave \"wave.xyz\"", false, false},
  };
  for (const auto& c : cases) {
    e.imageLoad.noLoadError = c.noLoadError;
    e.switches.noDv = c.noDv;
    const std::string name = std::string(c.line).find("none") != std::string::npos ? "none.wav" : "wave.xyz";
    if (c.fails) {
      ExpectFails(c.line, "ロードエラー", "ファイル" + name + "を開けません。");
    } else {
      EXPECT_FALSE(Fails(c.line)) << c.line;
    }
    EXPECT_EQ(Ch(8).allocated, c.loaded) << c.line << c.noLoadError << c.noDv;
    EXPECT_FALSE(IsWavePlaying(e)) << c.line;
    Do("dwavestop 8");
  }
}

// v001 plays voice\001.wav on the wave device and a click then stops it;
// dv001 plays it on channel 0, which a click leaves alone; mv plays an mp3
// voice as music.
TEST_F(SoundEffectsTest, VoiceStatementsAndTheClickThatStopsTheWave) {
  Do("wave \"a.wav\"");
  LeftClick();
  EXPECT_TRUE(IsWavePlaying(e)) << "no v voice yet: clicks leave the wave alone";

  Do("v001");
  EXPECT_EQ(e.app.waveName, "voice\\001.wav");
  EXPECT_TRUE(IsWavePlaying(e));
  EXPECT_TRUE(IsVoicePlaying(e));
  LeftClick();
  EXPECT_FALSE(IsWavePlaying(e));

  Do("DV001");
  EXPECT_TRUE(Ch(0).active);
  LeftClick();
  EXPECT_TRUE(IsChannelPlaying(e, 0));
  EXPECT_TRUE(IsVoicePlaying(e));

  // mv002 plays voice\002.mp3 through the music player at the voice
  // volume.
  Do("dwavestop 0");
  Do("wavestop");
  game.Write("voice/002.mp3", SilentWave(300));
  Do("voicevol 40");
  Do("mv002");
  EXPECT_TRUE(e.music.voiceAsMusic);
  EXPECT_TRUE(IsPlayerPlaying(e));
  // The player speaks at the voice volume; the music level stays as it was.
  EXPECT_DOUBLE_EQ(Lines(e).Gain(kPlayerLine), AttenuationToGain(60));
  EXPECT_EQ(e.sound.musicAttenuation.load(), 0);
  EXPECT_TRUE(IsVoicePlaying(e));
  PumpUntil(Now() + 310);
  EXPECT_FALSE(IsVoicePlaying(e));

  // Under nodv a missing dv voice is silent; a missing v voice is not.
  e.switches.noDv = true;
  Do("dv404");
  EXPECT_FALSE(Ch(0).active);
  ExpectFails("v404", "ロードエラー", "ファイルvoice\\404.wavを開けません。");
}

// The wave device: a once-played wave sounds for its length; a looping one
// counts as not playing, is played again from the start by the tick once it
// has stopped, and holds the tick only while it loops.
TEST_F(SoundEffectsTest, WaveOnceAndLoopingOnTheTick) {
  const uint32_t start = Now();
  Do("wave \"a.wav\"");
  EXPECT_EQ(e.pump.tickUsers, 0);
  PumpUntil(start + 195);
  EXPECT_TRUE(IsWavePlaying(e));
  PumpUntil(start + 201);
  EXPECT_FALSE(IsWavePlaying(e));
  EXPECT_EQ(e.app.waveName, "a.wav");

  const uint32_t loopStart = Now();
  Do("waveloop \"a.wav\"");
  EXPECT_TRUE(e.soundEffects.waveLoop);
  EXPECT_FALSE(IsWavePlaying(e));
  EXPECT_EQ(e.pump.tickUsers, 1);
  PumpUntil(loopStart + 450);
  // Played again at the first ticks after 200 and 400 ms.
  const int32_t restarted = ClockDiff(e.soundEffects.wave.startMs, loopStart);
  EXPECT_GE(restarted, 400);
  EXPECT_LE(restarted, 400 + 2 * static_cast<int32_t>(kMaintenanceTickMs));
  Do("wavestop");
  EXPECT_EQ(e.pump.tickUsers, 0);
  EXPECT_EQ(e.app.waveName, "");
  EXPECT_FALSE(e.soundEffects.wave.open);
}

// winexec stops every path of music, every channel (one-shot ones too) and
// the wave device before the program starts; the program still runs.
TEST_F(SoundEffectsTest, WinexecStopsAllMusicAndSoundFirst) {
  game.Write("long.wav", SilentWave(5000));
  game.Write("tune.mid", test::MidiFile(8, 500000));
  Do("bgm \"long.wav\"");
  Do("play \"tune.mid\"");
  Do("loopbgm \"a.wav\", \"long.wav\"");
  Do("dwaveloop 3, \"a.wav\"");
  Do("dwave 5, \"long.wav\"");
  Do("wave \"long.wav\"");
  ASSERT_TRUE(IsPlayerPlaying(e));
  ASSERT_TRUE(IsMidiPlaying(e));
  ASSERT_TRUE(IsWavePlaying(e));
  ASSERT_TRUE(Ch(3).active && Ch(5).active && Ch(kLoopIntroChannel).active);

  Do("winexec \"touch ran\", 1");
  EXPECT_TRUE(game.Exists("ran"));
  EXPECT_FALSE(IsPlayerPlaying(e));
  EXPECT_FALSE(IsMidiPlaying(e));
  EXPECT_FALSE(e.soundEffects.wave.open);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIdle);
  for (int ch = 0; ch < kSoundChannels; ++ch) EXPECT_FALSE(Ch(ch).active) << ch;
  EXPECT_EQ(e.pump.tickUsers, 0);
}

bool CopyLibrary(test::TestGame& g, const char* from, const std::string& name) {
  std::string bytes;
  if (!ReadWholeFile(from, &bytes)) return false;
  g.Write(name, bytes);
  return true;
}

// A file with a registered extension is expanded by its plug-in once per
// play, and the expanded copy does not stay in the temporary folder.
TEST_F(SoundEffectsTest, SoundPressExpandsOncePerPlayAndLeavesNoCopy) {
  ASSERT_TRUE(CopyLibrary(game, TAVREL_TEST_SOUNDPRESS, "press.so"));
  game.Write("se.spr", "TSPR" + SilentWave(300));
  Do("soundpressplgin \"PRESS.DLL|SPR\"");
  Do("soundpressplgin \"missing.dll|zzz\"");
  EXPECT_EQ(e.soundEffects.press.registrations[0], "press.dll|spr");
  using Count = int32_t (*)();
  auto count = reinterpret_cast<Count>(
      e.soundEffects.press.libraries.GetProc(e.folders.game, "press.dll", "TestExpandCount"));
  ASSERT_NE(count, nullptr);
  const int32_t before = count();

  Do("dwave 1, \"se.spr\"");
  EXPECT_EQ(count(), before + 1);
  EXPECT_TRUE(Ch(1).active);
  EXPECT_NEAR(Ch(1).chunk.LengthMs(), 300, 2);
  EXPECT_FALSE(game.Exists("tmp/Tavrtmp.wav"));
  Do("dwave 1, \"se.spr\"");
  Do("wave \"SE.SPR\"");
  EXPECT_EQ(count(), before + 3);
  EXPECT_TRUE(IsWavePlaying(e));
  EXPECT_FALSE(game.Exists("tmp/Tavrtmp.wav"));
  EXPECT_TRUE(game.Exists("se.spr"));

  // A registered library that cannot be loaded plays nothing and says
  // nothing.
  game.Write("b.zzz", "TSPR" + SilentWave(100));
  EXPECT_FALSE(Fails("dwave 2, \"b.zzz\""));
  EXPECT_FALSE(Ch(2).allocated);
}

// System sounds go to channel 10 once the channel engine is open, and to
// the wave device before.
TEST_F(SoundEffectsTest, SystemSoundsPickTheOpenPath) {
  PlaySystemSound(e, "a.wav");
  EXPECT_TRUE(IsWavePlaying(e));
  EXPECT_FALSE(Ch(kSystemSoundChannel).active);
  Do("wavestop");
  Do("dsound");
  PlaySystemSound(e, "a.wav");
  EXPECT_FALSE(IsWavePlaying(e));
  EXPECT_TRUE(Ch(kSystemSoundChannel).active);
  PlaySystemSound(e, "");
  EXPECT_TRUE(Ch(kSystemSoundChannel).active);
}

// A click wait that ends plays the click voice; in auto mode it (and the
// text-mode button wait) lasts until the voice has finished as well as its
// time.
TEST_F(SoundEffectsTest, ClickWaitVoices) {
  e.wait.clickVoice = "a.wav";
  e.wait.autoClick = true;
  e.wait.autoClickTime = 20;
  ClickWait(e);
  EXPECT_TRUE(IsWavePlaying(e));
  e.wait.autoClick = false;
  e.wait.clickVoice.clear();

  e.wait.autoMode = true;
  e.wait.autoModeTime = 50;
  const struct {
    const char* voice;
    int32_t atLeast, below;
  } cases[] = {
      {"wavestop", 50, 51},
      {"v001", 500, 500 + 2 * kMaintenanceTickMs},
      {"dv001", 500, 500 + 2 * kMaintenanceTickMs},
  };
  // The text-mode button wait does the same.
  const std::pair<const char*, std::function<void(Engine&)>> waits[] = {
      {"click wait", [](Engine& en) { ClickWait(en); }},
      {"text-mode button wait", [](Engine& en) { ButtonWait(en, ButtonWaitMode::kText); }},
  };
  for (const auto& wait : waits) {
    for (const auto& c : cases) {
      Do(c.voice);
      const uint32_t start = Now();
      wait.second(e);
      EXPECT_GE(ClockDiff(Now(), start), c.atLeast) << wait.first << ": " << c.voice;
      EXPECT_LT(ClockDiff(Now(), start), c.below) << wait.first << ": " << c.voice;
    }
  }
}

// With an empty lookback the viewer plays the refusal sound (the fifth
// menu voice) instead.
TEST_F(SoundEffectsTest, EmptyLookbackPlaysTheRefusalSound) {
  e.text.choice.menuVoices[4] = "a.wav";
  EXPECT_EQ(LookbackView(e), 0);
  EXPECT_EQ(e.app.waveName, "a.wav");
}

// The menu form of a choice plays the menu voices: shown (first), cancelled
// (second), hover change (third), chosen (fourth). Each case sets one of
// them, so the wave device ends up holding that one.
TEST_F(SoundEffectsTest, MenuChoiceVoices) {
  std::string error;
  test::PrepareScreen(e, 640, 480);
  test::PrepareTextWindow(e);
  e.text.choice.menuForm = true;
  const struct {
    size_t voice;
    const char* input;  // the options lie at x 282 ... 359, y 212 ... 295
    int32_t result;
  } cases[] = {
      {0, "100 rclick 300 250", -1},
      {1, "100 rclick 300 250", -1},
      {2, "100 move 300 250\n200 rclick 300 250", -1},
      {3, "100 click 300 250", 1},
  };
  for (const auto& c : cases) {
    Do("wavestop");
    for (std::string& v : e.text.choice.menuVoices) v.clear();
    e.text.choice.menuVoices[c.voice] = "a.wav";
    // Each case's input counts from its own start.
    e.pump.scripted.clear();
    e.pump.nextScripted = 0;
    e.pump.scriptedStarted = false;
    ASSERT_TRUE(ParseScriptedInput(c.input, game.dir(), &e.pump.scripted, &error)) << error;
    StartScriptedInput(e);
    EXPECT_EQ(ChoiceWait(e, {test::Sjis("セーブ"), test::Sjis("ロード"), test::Sjis("終了")}), c.result);
    EXPECT_EQ(e.app.waveName, "a.wav") << c.voice;
  }
}

// btntime2 holds a button wait's time limit back while channel 49 plays a
// one-shot sound, for as long as the sound's header says; btntime does not.
// A channel that holds no sound never holds it back.
TEST(SoundEffectsGame, ButtonTimeLimitWaitsForChannel49) {
  const struct {
    const char* what;
    const char* define;
    const char* limitAndSound;
    int32_t atLeast, below;
  } cases[] = {
      {"btntime", "", "btntime 100\ndwave 49, \"long.wav\"", 100, 150},
      {"btntime2", "", "btntime2 100\ndwave 49, \"long.wav\"", 400, 450},
      // 50 ms of the 400 the data chunk declares are in the file.
      {"cut short", "", "btntime2 100\ndwave 49, \"cut.wav\"", 400, 450},
      // A stream's "unknown length" says nothing: its 50 ms play.
      {"declared past the largest sound", "", "btntime2 100\ndwave 49, \"stream.wav\"", 100, 150},
      {"empty channel", "dsound", "btntime2 100\ndwaveplay 49", 100, 150},
  };
  for (const auto& c : cases) {
    test::TestGame g;
    g.Write("long.wav", SilentWave(400));
    g.Write("cut.wav", test::CutShortWave(50, 22050 * 400 / 1000 * 2));
    g.Write("stream.wav", test::CutShortWave(50, 0xFFFFFFFF));
    g.Script(test::Game(c.define, std::string(c.limitAndSound) +
                                      "\nresettimer\nbtnwait %0\ngettimer %1\nmov %2, %0\nend"));
    test::GameRun r = g.Run();
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.errors;
    EXPECT_EQ(r.engine->vars.num[2], -2) << c.what;
    EXPECT_GE(r.engine->vars.num[1], c.atLeast) << c.what;
    EXPECT_LT(r.engine->vars.num[1], c.below) << c.what;
  }
}

// Hovering an extended button whose face plays a sound on channel 49 holds
// a btntime2 limit back until that sound has played.
TEST(SoundEffectsGame, ExtendedButtonPlaysItsSound) {
  test::TestGame g;
  g.Write("long.wav", SilentWave(400));
  g.Script(test::Game("", "lsp 20,\":s/26,26,0;#ffffff#ffd070ボタン\",100,100\nprint 1\nbtndef \"\"\n"
                          "exbtn 20,1,\"S49,(long.wav)\"\nbtntime2 100\nresettimer\nbtnwait %0\n"
                          "gettimer %1\nend"));
  test::GameRun r = g.Run({}, "50 move 110 110\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[0], -2);
  // The hover comes 50 ms into the game, a little after resettimer.
  EXPECT_GE(r.engine->vars.num[1], 420);
  EXPECT_LT(r.engine->vars.num[1], 480);
}

}  // namespace
}  // namespace tavrel
