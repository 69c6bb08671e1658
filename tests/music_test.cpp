// Music: the player (bgm, bgmonce, bgmsave) and what a save remembers of
// it, fades and their pace with Ctrl held, two-part music and its
// hand-over, MIDI and its length, the volume commands, stopping everything,
// and the paths sounding together on the real mixer through SDL's disk
// driver.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/engine.h"
#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "sound/all_sound.h"
#include "sound/cd_audio.h"
#include "sound/channels.h"
#include "sound/effects.h"
#include "sound/lines.h"
#include "sound/music.h"
#include "sound/sound_service.h"
#include "sound/sound_state.h"
#include "tests/game_runner.h"
#include "tests/sound_files.h"
#include "tools/pack/zrc_writer.h"
#include "wait/message_pump.h"

namespace tavrel {

void Cmd_bgm(Engine& e);
void Cmd_bgmfadein(Engine& e);
void Cmd_bgmfadeout(Engine& e);
void Cmd_bgmonce(Engine& e);
void Cmd_bgmsave(Engine& e);
void Cmd_bgmstop(Engine& e);
void Cmd_bgmvol(Engine& e);
void Cmd_getbgmvol(Engine& e);
void Cmd_loopbgm(Engine& e);
void Cmd_loopbgmstop(Engine& e);
void Cmd_play(Engine& e);
void Cmd_playonce(Engine& e);
void Cmd_playstop(Engine& e);
void Cmd_soundpressplgin(Engine& e);
void Cmd_stop(Engine& e);
void Cmd_zrc(Engine& e);

namespace {

using test::MidiFile;
using test::ToneWave;

// An engine on the headless platform in virtual time with a game folder,
// the maintenance tick and the sound service running as in a game.
class MusicTest : public ::testing::Test {
 protected:
  MusicTest() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    e.folders.game = PathResolver(game.dir());
    std::filesystem::create_directories(game.Path("tmp"));
    e.folders.tempDir = game.Path("tmp");
    StartMaintenanceTimer(e);
    StartSoundService(e);
  }

  uint32_t Now() { return e.clock().NowMs(); }
  void PumpUntil(uint32_t t) {
    while (ClockDiff(t, Now()) > 0) PumpMessageAndSleep(e);
  }
  void PumpFor(uint32_t ms) { PumpUntil(Now() + ms); }
  // Runs a command and returns how long it kept the script waiting.
  uint32_t Timed(void (*command)(Engine&), const std::string& arguments) {
    const uint32_t start = Now();
    test::RunOnLine(e, command, arguments);
    return Now() - start;
  }
  void HoldCtrl(bool held) { e.input.keyDown[vk::kControl] = held; }

  test::TestGame game;
  Engine e;
};

TEST_F(MusicTest, PlayerLoopsOrPlaysOnceAndRemembersAsTheCommandSays) {
  game.Write("a.wav", ToneWave(600));
  struct Case {
    void (*command)(Engine&);
    const char* what;
    bool playingAfterItsLength;
    bool remembered;
    bool loop;
  };
  const Case cases[] = {
      {Cmd_bgm, "bgm", true, true, true},
      {Cmd_bgmsave, "bgmsave", false, true, false},
      {Cmd_bgmonce, "bgmonce", false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Timed(c.command, "\"a.wav\""), 0u) << c.what;
    PumpFor(300);
    EXPECT_TRUE(IsPlayerPlaying(e)) << c.what;
    PumpFor(1000);
    EXPECT_EQ(IsPlayerPlaying(e), c.playingAfterItsLength) << c.what;
    const MusicMemory m = RememberMusic(e);
    EXPECT_EQ(m.playerName, c.remembered ? "a.wav" : "") << c.what;
    EXPECT_EQ(m.playerLoop, c.loop) << c.what;
    // An empty name stops the player.
    test::RunOnLine(e, c.command, "\"\"");
    EXPECT_FALSE(IsPlayerPlaying(e)) << c.what;
    EXPECT_EQ(e.app.musicName, "") << c.what;
  }
}

TEST_F(MusicTest, LoadPlaysRememberedMusicAgain) {
  game.Write("a.wav", ToneWave(400));
  game.Write("intro.wav", ToneWave(200));
  game.Write("loop.wav", ToneWave(300));
  test::RunOnLine(e, Cmd_bgmsave, "\"a.wav\"");
  test::RunOnLine(e, Cmd_loopbgm, "\"intro.wav\", \"loop.wav\"");
  MusicMemory saved = RememberMusic(e);
  PumpFor(1000);
  RestoreMusic(e, saved);
  EXPECT_TRUE(IsPlayerPlaying(e));  // bgmsave: played again, once
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIntro);
  PumpFor(500);
  EXPECT_FALSE(IsPlayerPlaying(e));
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicLoop);

  test::RunOnLine(e, Cmd_bgmonce, "\"a.wav\"");
  saved = RememberMusic(e);
  EXPECT_EQ(saved.playerName, "");
  RestoreMusic(e, saved);
  EXPECT_FALSE(IsPlayerPlaying(e));  // bgmonce is not played again
}

TEST_F(MusicTest, FadeOutTakesItsTimeOrAnEighthWhileSkipping) {
  game.Write("a.wav", ToneWave(5000));
  game.Write("b.wav", ToneWave(5000));
  struct Case {
    const char* what;
    int volume;
    bool ctrl, skipMode;
    uint32_t low, high;
  };
  const Case cases[] = {
      {"normal", 100, false, false, 990, 1030},
      // From volume 60 the steps are 1000 / 60 ms each: 60 of them.
      {"from volume 60", 60, false, false, 940, 980},
      {"Ctrl held", 100, true, false, 90, 140},
      {"skip mode", 100, false, true, 90, 140},
  };
  test::RunOnLine(e, Cmd_bgmfadeout, "1000");
  for (const Case& c : cases) {
    test::RunOnLine(e, Cmd_bgmvol, std::to_string(c.volume));
    test::RunOnLine(e, Cmd_bgm, "\"a.wav\"");
    HoldCtrl(c.ctrl);
    e.wait.skipMode = c.skipMode;
    // The first music fades out, then the second starts.
    const uint32_t took = Timed(Cmd_bgm, "\"b.wav\"");
    EXPECT_GE(took, c.low) << c.what;
    EXPECT_LE(took, c.high) << c.what;
    EXPECT_EQ(e.app.musicName, "b.wav") << c.what;
    EXPECT_TRUE(IsPlayerPlaying(e)) << c.what;
    // The volume is back at its level for the next music.
    EXPECT_EQ(e.sound.musicAttenuation, 100 - c.volume) << c.what;
    EXPECT_FALSE(e.sound.fadeInProgress) << c.what;
    HoldCtrl(false);
    e.wait.skipMode = false;
  }
  // bgmstop fades too; without a fade-out time it cuts at once.
  EXPECT_GE(Timed(Cmd_bgmstop, ""), 990u);
  EXPECT_FALSE(IsPlayerPlaying(e));
  test::RunOnLine(e, Cmd_bgmfadeout, "0");
  test::RunOnLine(e, Cmd_bgm, "\"a.wav\"");
  EXPECT_EQ(Timed(Cmd_bgmstop, ""), 0u);
}

TEST_F(MusicTest, LoopingPlayerMusicFadesInAtEveryRepetition) {
  game.Write("a.wav", ToneWave(1000));
  test::RunOnLine(e, Cmd_bgmvol, "80");
  test::RunOnLine(e, Cmd_bgmfadein, "400");
  const uint32_t start = Now();
  // The fade-in from silence to volume 80: 400 / 80 = 5 ms a step.
  const uint32_t took = Timed(Cmd_bgm, "\"a.wav\"");
  EXPECT_GE(took, 395u);
  EXPECT_LE(took, 420u);
  EXPECT_EQ(e.sound.musicAttenuation, 20);
  // The repetition starts from the maintenance tick and fades in again:
  // one pump then lasts the whole fade.
  uint32_t longPumpAt = 0, longPump = 0;
  while (Now() - start < 1500 && longPump == 0) {
    const uint32_t before = Now();
    PumpMessageAndSleep(e);
    if (Now() - before > 100) {
      longPumpAt = before - start;
      longPump = Now() - before;
    }
  }
  EXPECT_GE(longPumpAt, 990u);
  EXPECT_LE(longPumpAt, 1020u);
  EXPECT_GE(longPump, 395u);
  EXPECT_LE(longPump, 420u);
  EXPECT_TRUE(IsPlayerPlaying(e));
  EXPECT_EQ(e.sound.musicAttenuation, 20);
}

// The player's line follows the music volume: bgmvol, the fades, and the
// ducking under the voice, which the sound service does.
TEST_F(MusicTest, PlayerVolumeFollowsTheMusicVolumeAndTheDucking) {
  game.Write("a.wav", ToneWave(5000));
  game.Write("voice.wav", ToneWave(400));
  auto gain = [&] { return Lines(e).Gain(kPlayerLine); };
  test::RunOnLine(e, Cmd_bgmvol, "60");
  test::RunOnLine(e, Cmd_bgm, "\"a.wav\"");
  EXPECT_DOUBLE_EQ(gain(), AttenuationToGain(40));
  test::RunOnLine(e, Cmd_bgmvol, "100");
  EXPECT_DOUBLE_EQ(gain(), 1.0);

  // Ducking: while the voice speaks the music goes down to half its
  // volume, then back up.
  e.sound.bgmDownMode = true;
  ASSERT_TRUE(LoadChannel(e, kVoiceChannel, game.Path("voice.wav")));
  PlayChannel(e, kVoiceChannel, false);
  PumpFor(300);
  EXPECT_EQ(e.sound.musicAttenuation, 50);
  EXPECT_DOUBLE_EQ(gain(), AttenuationToGain(50));
  PumpFor(600);
  EXPECT_EQ(e.sound.musicAttenuation, 0);
  EXPECT_DOUBLE_EQ(gain(), 1.0);
  e.sound.bgmDownMode = false;

  // A fade-out ends silent, with the music volume back at its level.
  test::RunOnLine(e, Cmd_bgmfadeout, "200");
  const uint32_t took = Timed(Cmd_bgmstop, "");
  EXPECT_GE(took, 190u);
  EXPECT_LE(took, 210u);
  EXPECT_LT(gain(), 0.06);
  EXPECT_EQ(e.sound.musicAttenuation, 0);

  // Once a voice has played through the player, volume commands still set
  // the player's volume but leave the music volume alone, and the player
  // stops without a fade.
  e.music.voiceAsMusic = true;
  test::RunOnLine(e, Cmd_bgm, "\"a.wav\"");
  test::RunOnLine(e, Cmd_bgmvol, "30");
  EXPECT_EQ(e.sound.musicAttenuation, 0);
  EXPECT_DOUBLE_EQ(gain(), AttenuationToGain(70));
  EXPECT_EQ(Timed(Cmd_bgmstop, ""), 0u);
  EXPECT_EQ(RememberMusic(e).playerName, "");
}

TEST_F(MusicTest, TwoPartMusicHandsOverAndOnlyItsOwnStopEndsIt) {
  game.Write("intro.wav", ToneWave(500));
  game.Write("loop.wav", ToneWave(300));
  game.Write("a.wav", ToneWave(5000));
  test::RunOnLine(e, Cmd_bgmvol, "70");
  test::RunOnLine(e, Cmd_loopbgm, "\"intro.wav\", \"loop.wav\"");
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIntro);
  EXPECT_TRUE(e.sound.channels[kLoopIntroChannel].active);
  EXPECT_EQ(e.sound.channels[kLoopIntroChannel].volume, 30);
  EXPECT_EQ(e.sound.channels[kLoopMusicChannel].volume, 30);
  PumpFor(450);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIntro);
  PumpFor(100);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicLoop);
  EXPECT_FALSE(e.sound.channels[kLoopIntroChannel].active);
  EXPECT_TRUE(e.sound.channels[kLoopMusicChannel].active);
  EXPECT_TRUE(e.sound.channels[kLoopMusicChannel].loop);

  // stop ends the player music, not the two parts.
  test::RunOnLine(e, Cmd_bgm, "\"a.wav\"");
  test::RunOnLine(e, Cmd_stop, "");
  EXPECT_FALSE(IsPlayerPlaying(e));
  PumpFor(1000);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicLoop);
  EXPECT_TRUE(e.sound.channels[kLoopMusicChannel].active);

  // loopbgmstop fades the loop out over the fade-out time: from volume 70,
  // 70 steps of 600 / 70 = 8 whole milliseconds.
  test::RunOnLine(e, Cmd_bgmfadeout, "600");
  const uint32_t took = Timed(Cmd_loopbgmstop, "");
  EXPECT_GE(took, 555u);
  EXPECT_LE(took, 580u);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIdle);
  EXPECT_FALSE(e.sound.channels[kLoopMusicChannel].active);
  EXPECT_TRUE(e.music.introName.empty());

  // An empty intro only stops; the fade of an intro that is still playing
  // does not let the hand-over start the loop meanwhile.
  test::RunOnLine(e, Cmd_loopbgm, "\"intro.wav\", \"loop.wav\"");
  PumpFor(200);
  EXPECT_GE(Timed(Cmd_loopbgm, "\"\", \"loop.wav\""), 555u);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIdle);
  EXPECT_FALSE(e.sound.channels[kLoopIntroChannel].active);
  EXPECT_FALSE(e.sound.channels[kLoopMusicChannel].active);
}

// An intro that cannot be loaded (under noloaderror) leaves channel 50
// empty: it has nothing to play, so the loop starts at once.
TEST_F(MusicTest, TwoPartMusicWithoutItsIntroStartsTheLoop) {
  game.Write("loop.wav", ToneWave(300));
  e.imageLoad.noLoadError = true;
  test::RunOnLine(e, Cmd_loopbgm, "\"missing.wav\", \"loop.wav\"");
  PumpFor(20);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicLoop);
  EXPECT_FALSE(e.sound.channels[kLoopIntroChannel].active);
  EXPECT_TRUE(e.sound.channels[kLoopMusicChannel].active);
  EXPECT_TRUE(e.sound.channels[kLoopMusicChannel].loop);
}

// Music out of the archive plays from temporary copies, each deleted when
// its music stops.
TEST_F(MusicTest, ArchivedMusicPlaysFromCopiesDeletedWhenItStops) {
  std::vector<pack::ZrcEntry> entries;
  for (auto [name, ms] : {std::pair{"bgm\\a.wav", 5000u}, std::pair{"bgm\\intro.wav", 300u},
                          std::pair{"bgm\\loop.wav", 400u}}) {
    const std::string wave = ToneWave(ms);
    pack::ZrcEntry entry{name, pack::kEntryStored, std::vector<uint8_t>(wave.begin(), wave.end()), wave.size()};
    entries.push_back(entry);
  }
  std::string archive, error;
  ASSERT_TRUE(pack::BuildZrc(entries, 0, &archive, &error)) << error;
  game.Write("arc.zrc", archive);
  test::RunOnLine(e, Cmd_zrc, "");
  auto copies = [&] {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(e.folders.tempDir)) names.push_back(f.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  test::RunOnLine(e, Cmd_bgm, "\"bgm\\a.wav\"");
  test::RunOnLine(e, Cmd_loopbgm, "\"bgm\\intro.wav\", \"bgm\\loop.wav\"");
  EXPECT_EQ(copies(), (std::vector<std::string>{"a.wav", "intro.wav", "loop.wav"}));
  EXPECT_TRUE(IsPlayerPlaying(e));
  PumpFor(500);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicLoop);
  test::RunOnLine(e, Cmd_loopbgmstop, "");
  EXPECT_EQ(copies(), (std::vector<std::string>{"a.wav"}));
  test::RunOnLine(e, Cmd_bgmstop, "");
  EXPECT_TRUE(copies().empty());
}

TEST_F(MusicTest, MidiLoopsThroughTheTickOrPlaysOnce) {
  // Four quarter notes at 120 beats a minute: 2 seconds.
  game.Write("song.mid", MidiFile(4, 500000));
  test::RunOnLine(e, Cmd_play, "\"song.mid\"");
  EXPECT_EQ(e.app.midiName, "song.mid");
  EXPECT_EQ(e.music.midiLengthMs, 2000);
  PumpFor(1900);
  EXPECT_TRUE(IsMidiPlaying(e));
  PumpFor(200);
  EXPECT_TRUE(IsMidiPlaying(e));  // restarted
  EXPECT_GE(e.music.midiStart, 2000u);

  test::RunOnLine(e, Cmd_playonce, "\"song.mid\"");
  PumpFor(1900);
  EXPECT_TRUE(IsMidiPlaying(e));
  PumpFor(200);
  EXPECT_FALSE(IsMidiPlaying(e));
  // playstop (and stop) end MIDI.
  test::RunOnLine(e, Cmd_play, "\"song.mid\"");
  test::RunOnLine(e, Cmd_playstop, "");
  EXPECT_FALSE(IsMidiPlaying(e));
  EXPECT_FALSE(e.music.midiLoop);
}

#ifdef TAVREL_TEST_SOUNDPRESS  // not in the sanitizer build of the sound tests
// A MIDI name with another extension goes through the sound-press plug-in
// registered for it; the expanded file is deleted when the music stops.
TEST_F(MusicTest, MidiOfAnotherFormatIsExpandedByItsPlugIn) {
  std::filesystem::copy_file(TAVREL_TEST_SOUNDPRESS, game.Path("press.so"));
  game.Write("song.mdx", "TSPR" + MidiFile(4, 500000));
  test::RunOnLine(e, Cmd_soundpressplgin, "\"press.dll|mdx\"");
  test::RunOnLine(e, Cmd_playonce, "\"song.mdx\"");
  EXPECT_TRUE(IsMidiPlaying(e));
  EXPECT_EQ(e.music.midiLengthMs, 2000);
  EXPECT_TRUE(std::filesystem::exists(game.Path("tmp/Tavrtmp.mid")));
  test::RunOnLine(e, Cmd_playstop, "");
  EXPECT_FALSE(std::filesystem::exists(game.Path("tmp/Tavrtmp.mid")));
  EXPECT_TRUE(std::filesystem::exists(game.Path("song.mdx")));
}
#endif

TEST(MusicMidiLength, FollowsTheTempoMapOfEveryTrack) {
  struct Case {
    const char* what;
    std::string file;
    int32_t ms;
  };
  // Format 1: a tempo track that changes tempo after two beats, and a note
  // track of 8 beats at 480 ticks a beat.
  std::string tempoTrack = test::MidiTrack({{0, "\xFF\x51\x03\x07\xA1\x20"},              // 500000
                                            {960, std::string("\xFF\x51\x03\x03\xD0\x90", 6)},  // 250000
                                            {0, std::string("\xFF\x2F\x00", 3)}});
  std::string noteTrack = test::MidiTrack({{0, "\x90\x3C\x64"},
                                           {3840, std::string("\x3C\x00", 2)},  // running status
                                           {0, std::string("\xFF\x2F\x00", 3)}});
  const Case cases[] = {
      {"one track", MidiFile(4, 500000), 2000},
      {"slower tempo", MidiFile(3, 1000000), 3000},
      // 2 beats at 0.5 s, 6 at 0.25 s.
      {"tempo change in another track", test::MidiHeader(1, 2, 480) + tempoTrack + noteTrack, 2500},
      // 25 frames a second, 40 ticks a frame: 1000 ticks a second.
      {"SMPTE time", test::MidiHeader(0, 1, 0xE728) + test::MidiTrack({{1500, std::string("\xFF\x2F\x00", 3)}}), 1500},
      {"no header", "RIFF1234", -1},
      {"track beyond the file", test::MidiHeader(0, 1, 480) + std::string("MTrk\x00\x00\x10\x00", 8), -1},
      {"running status without a status", test::MidiHeader(0, 1, 480) + test::MidiTrack({{0, "\x3C\x64"}}), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MidiLengthMs(std::span(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size())), c.ms) << c.what;
  }
  // Every cut of a file is read within its bytes (the sanitizer build
  // checks): a cut inside a track is no MIDI file; the tracks before the
  // cut count (none: 0 ms; the tempo track: 1000 ms).
  const std::string whole = test::MidiHeader(1, 2, 480) + tempoTrack + noteTrack;
  for (size_t n = 0; n < whole.size(); ++n) {
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    const int32_t ms = MidiLengthMs(cut);
    const bool inTrack = (n >= 22 && n < 14 + tempoTrack.size()) || n >= 22 + tempoTrack.size();
    EXPECT_EQ(ms, n < 14 ? -1 : inTrack ? -1 : n < 14 + tempoTrack.size() ? 0 : 1000) << n;
  }
}

TEST(MusicCommands, VolumesAndMissingFiles) {
  struct Case {
    const char* script;
    const char* caption;
    const char* message;
  };
  const Case errors[] = {
      {"bgmvol 101", "エラー", "ボリュームは０～１００です。"},
      {"mp3vol -1", "エラー", "ボリュームは０～１００です。"},
      {"bgm \"none.ogg\"", "ロードエラー", "ファイルnone.oggを開けません。"},
      {"play \"none.mid\"", "ロードエラー", "ファイルnone.midを開けません。"},
      {"loopbgm \"none.wav\", \"none2.wav\"", "ロードエラー", "ファイルnone.wavを開けません。"},
  };
  for (const Case& c : errors) ExpectFatal(test::RunGameToEnd("", c.script), c.caption, c.message, c.script);
  for (const char* define : {"defbgmvol 200", "defmp3vol -5"}) {
    ExpectFatal(test::RunGameToEnd(define, ""), "エラー", "ボリュームは０～１００です。", define);
  }

  // A MIDI name with another extension needs a sound-press plug-in.
  test::TestGame g;
  g.Write("song.mdx", MidiFile(1, 500000));
  g.Script(test::Game("", "play \"song.mdx\"\nend"));
  ExpectFatal(g.Run(), "ロードエラー", "ファイルsong.mdxを開けません。");
  // Under noloaderror nothing is said and nothing plays.
  g.Script(test::Game("noloaderror", "play \"song.mdx\"\nbgm \"none.ogg\"\nloopbgm \"a.wav\",\"b.wav\"\nend"));
  test::GameRun r = g.Run();
  EXPECT_EQ(r.exitCode, 0) << r.errors;

  // The volume as the script reads it back, and the fade times set.
  r = test::RunGameToEnd("defbgmvol 40", "getbgmvol %1\nmp3vol 75\ngetmp3vol %2\nbgmvol 0\ngetbgmvol %3");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.engine->vars.num[1], 40);
  EXPECT_EQ(r.engine->vars.num[2], 75);
  EXPECT_EQ(r.engine->vars.num[3], 0);
  EXPECT_EQ(r.engine->sound.baseMusicAttenuation, 100);
}

TEST_F(MusicTest, ResetStopsEveryPathAtOnce) {
  game.Write("a.wav", ToneWave(5000));
  game.Write("intro.wav", ToneWave(500));
  game.Write("loop.wav", ToneWave(300));
  game.Write("song.mid", MidiFile(4, 500000));
  game.Write("cd/track01.wav", ToneWave(100));
  game.Write("cd/track02.wav", ToneWave(3000));
  test::RunOnLine(e, Cmd_bgmfadeout, "1000");
  test::RunOnLine(e, Cmd_bgm, "\"a.wav\"");
  test::RunOnLine(e, Cmd_loopbgm, "\"intro.wav\", \"loop.wav\"");
  test::RunOnLine(e, Cmd_play, "\"song.mid\"");
  test::RunOnLine(e, Cmd_play, "\"*2\"");
  EXPECT_TRUE(IsPlayerPlaying(e));
  EXPECT_TRUE(IsMidiPlaying(e));
  EXPECT_TRUE(IsCdPlaying(e));
  EXPECT_GT(e.pump.tickUsers, 0);
  const uint32_t start = Now();
  ResetMusic(e, true);
  EXPECT_EQ(Now(), start);
  EXPECT_FALSE(IsPlayerPlaying(e));
  EXPECT_FALSE(IsMidiPlaying(e));
  EXPECT_FALSE(IsCdPlaying(e));
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIdle);
  EXPECT_EQ(e.app.cdTrack, -1);
  // The times are kept for the game that follows.
  EXPECT_EQ(e.music.fadeOutMs, 1000);
  EXPECT_EQ(e.music.cd.fadeOutMs, 1000);
  PumpFor(20);
  EXPECT_EQ(e.pump.tickUsers, 0);
}

// The real mixer: MIDI rendered through the music stream, then the
// player's WAV on its music line, then the same WAV on the wave device. SDL's disk driver writes the mixed stream
// to a file; both must leave their sound in it, and each ends by itself.
TEST(MusicSdlDevice, MidiPlayerMusicAndTheWaveReachTheMixer) {
  test::TestGame game;
  const std::string out = game.Path("mix.raw");
  game.Write("song.mid", MidiFile(2, 250000));
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  Platform p = MakeHeadlessPlatform(false);
  p.audio = MakeSdlAudio(*p.clock);
  p.musicLines = MakeSdlMusicLines(*p.clock);
  Engine e(EngineOptions{}, std::move(p));
  e.folders.game = PathResolver(game.dir());
  e.folders.tempDir = game.dir();
  const bool opened = InitSoundDevice(e);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  ASSERT_TRUE(opened);

  PlayMidi(e, "song.mid", false);
  ASSERT_TRUE(e.music.midi);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (IsMidiPlaying(e) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(IsMidiPlaying(e));
  StopMidi(e);
  // Then a quiet stretch, and a tone on the player line.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  game.Write("tone.wav", ToneWave(300));
  PlayWithPlayer(e, "tone.wav", false);
  EXPECT_TRUE(IsPlayerPlaying(e));
  while (IsPlayerPlaying(e) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(IsPlayerPlaying(e));
  StopPlayerMusic(e);
  // The wave device sounds on a line of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  PlayWave(e, "tone.wav", false);
  EXPECT_TRUE(IsWavePlaying(e));
  while (IsWavePlaying(e) && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  StopWave(e);
  ShutdownSoundDevice(e);

  const std::vector<int16_t> mixed = test::ReadRecordedSamples(out);
  // Loud stretches: the MIDI notes, then the tones at the tone's own level.
  const std::vector<int> peaks = test::LoudStretchPeaks(mixed);
  ASSERT_GE(peaks.size(), 3u) << "samples " << mixed.size();
  EXPECT_GT(peaks.front(), 300);                  // the MIDI rendered audibly
  EXPECT_NEAR(peaks[peaks.size() - 2], test::kToneAmplitude, 200);  // the player's tone
  EXPECT_NEAR(peaks.back(), test::kToneAmplitude, 200);             // the wave device's
}

}  // namespace
}  // namespace tavrel
