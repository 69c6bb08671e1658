// The sound channel engine: the wave reader, loading, one-shot release by
// the maintenance tick, looping, ducking of the music under the voice, the
// two-part music hand-over, and the real device through SDL's disk driver.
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
#include "debug/show_error.h"
#include "platform/audio/audio.h"
#include "platform/clock/clock.h"
#include "platform/files/file_io.h"
#include "platform/platform.h"
#include "sound/channels.h"
#include "sound/music_volume.h"
#include "sound/sound_service.h"
#include "sound/sound_state.h"
#include "sound/wave_reader.h"
#include "tests/bytes.h"
#include "tests/game_runner.h"
#include "tests/sound_files.h"
#include "wait/message_pump.h"
#include "wait/waiter_state.h"

namespace tavrel {

void Cmd_bgmdownmode(Engine& e);

namespace {

using test::PutLe16;
using test::FormatBody;
using test::Chunk;
using test::Riff;
using test::PcmWave;

// Mono IMA ADPCM, 256-byte blocks of 505 samples each.
std::string ImaAdpcmWave(uint32_t rate, int blocks) {
  std::string format = FormatBody(0x11, 1, rate, 4, 256);
  PutLe16(format, 2);    // extra bytes
  PutLe16(format, 505);  // samples per block
  std::string data;
  for (int b = 0; b < blocks; ++b) {
    std::string block(256, '\x37');
    block[0] = block[1] = block[2] = block[3] = 0;  // first sample 0, step index 0
    data += block;
  }
  return Riff(Chunk("fmt ", format) + Chunk("data", data));
}

std::span<const uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(SoundWaveReader, FindsChunksAndRefusesWhatCannotBeASound) {
  const std::string pcmFormat = FormatBody(1, 2, 22050, 16, 4);
  const std::string eightBytes = "\1\2\3\4\5\6\7\x08";
  std::string longFormat = pcmFormat + std::string(200 - pcmFormat.size(), '\x55');
  struct Case {
    const char* what;
    std::string file;
    bool ok;
    uint16_t channels;
    size_t dataBytes;
    uint32_t formatBytes;
  };
  const Case cases[] = {
      {"plain PCM", Riff(Chunk("fmt ", pcmFormat) + Chunk("data", eightBytes)), true, 2, 8, 16},
      {"chunks before the format", Riff(Chunk("LIST", "abcd") + Chunk("fmt ", pcmFormat) + Chunk("data", eightBytes)),
       true, 2, 8, 16},
      {"format chunk longer than the area", Riff(Chunk("fmt ", longFormat) + Chunk("data", eightBytes)), true, 2, 8,
       146},
      {"data size beyond the file", Riff(Chunk("fmt ", pcmFormat) + Chunk("data", eightBytes, 0x7FFFFFF0)), true, 2, 8,
       16},
      {"a broken partial identifier is not a new start",
       Riff("ffmt " + std::string("\x10\0\0\0", 4) + FormatBody(1, 7, 22050, 16, 14) +
            Chunk("fmt ", FormatBody(1, 1, 22050, 16, 2)) + "ddata" + Chunk("data", eightBytes)),
       true, 1, 8, 16},
      {"no data chunk", Riff(Chunk("fmt ", pcmFormat)), false, 0, 0, 0},
      {"no format chunk", Riff(Chunk("data", eightBytes)), false, 0, 0, 0},
      {"file ends in the data size", Riff(Chunk("fmt ", pcmFormat) + "data\1\0"), false, 0, 0, 0},
      {"format size beyond the file", Riff(Chunk("fmt ", pcmFormat, 0xFFFFFFFF) + Chunk("data", eightBytes)), false, 0,
       0, 0},
      {"zero channels", Riff(Chunk("fmt ", FormatBody(1, 0, 22050, 16, 4)) + Chunk("data", eightBytes)), false, 0, 0,
       0},
      {"zero rate", Riff(Chunk("fmt ", FormatBody(1, 2, 0, 16, 4)) + Chunk("data", eightBytes)), false, 0, 0, 0},
      {"empty file", "", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WaveFile w;
    EXPECT_EQ(ReadWaveFile(Bytes(c.file), &w), c.ok) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(w.channels, c.channels) << c.what;
    EXPECT_EQ(w.data.size(), c.dataBytes) << c.what;
    EXPECT_EQ(w.formatBytes, c.formatBytes) << c.what;
    EXPECT_EQ(w.formatTag, kWaveFormatPcm) << c.what;
  }
}

TEST(SoundChannelEngine, AttenuationBecomesGain) {
  struct Case {
    int32_t attenuation;
    int32_t centibels;
    double gain;
  };
  const Case cases[] = {
      {0, 0, 1.0},          {40, -1000, 0.316228}, {80, -2000, 0.1},     {99, -2475, 0.057876},
      {100, -10000, 0.0},   {101, -2525, 0.054639}, {400, -10000, 0.0},  {-1, 25, -1},
      {401, -10025, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AttenuationToCentibels(c.attenuation), c.centibels) << c.attenuation;
    EXPECT_NEAR(AttenuationToGain(c.attenuation), c.gain, 1e-5) << c.attenuation;
  }
}

// An engine on the headless platform in virtual time, with the maintenance
// tick and the sound service running as in a game.
class SoundEngineTest : public ::testing::Test {
 protected:
  SoundEngineTest() : e(EngineOptions{}, MakeHeadlessPlatform(true)) {
    StartMaintenanceTimer(e);
    StartSoundService(e);
  }

  std::string WriteFile(const std::string& name, const std::string& bytes) {
    game.Write(name, bytes);
    return game.Path(name);
  }
  uint32_t Now() { return e.clock().NowMs(); }
  void PumpUntil(uint32_t t) {
    while (ClockDiff(t, Now()) > 0) PumpMessageAndSleep(e);
  }
  const SoundChannel& Ch(int n) { return e.sound.channels[static_cast<size_t>(n)]; }

  test::TestGame game;
  Engine e;
};

TEST_F(SoundEngineTest, LoadsPcmAndAdpcmWithTheirRealLengths) {
  ASSERT_TRUE(LoadChannel(e, 1, WriteFile("a.wav", PcmWave(22050, 1, 250))));
  EXPECT_TRUE(Ch(1).allocated);
  EXPECT_NEAR(Ch(1).chunk.Frames(), 44100 / 4, 64);
  // 4 blocks of 505 samples at 22050 Hz: 2020 samples, 91.6 ms.
  ASSERT_TRUE(LoadChannel(e, 2, WriteFile("b.wav", ImaAdpcmWave(22050, 4))));
  EXPECT_NEAR(Ch(2).chunk.Frames(), 4040, 64);
  bool someNonZero = false;
  for (int16_t v : Ch(2).chunk.samples) someNonZero = someNonZero || v != 0;
  EXPECT_TRUE(someNonZero);

  EXPECT_FALSE(LoadChannel(e, 3, game.Path("missing.wav")));
  EXPECT_FALSE(LoadChannel(e, 3, WriteFile("bad.wav", "RIFF....WAVEfmt ")));
  // Unknown compression is refused, not played as noise.
  EXPECT_FALSE(LoadChannel(e, 3, WriteFile("odd.wav", Riff(Chunk("fmt ", FormatBody(0x7777, 1, 22050, 4, 256)) +
                                                           Chunk("data", std::string(512, 'x'))))));
  EXPECT_FALSE(Ch(3).allocated);
}

// A data chunk that the file cuts short still gives the channel the whole
// declared length, silent past what the file holds, as far as a sound may
// be long.
TEST_F(SoundEngineTest, CutShortWaveLastsItsDeclaredLength) {
  // 50 ms of tone in a file declaring 400 ms: 17640 device frames.
  ASSERT_TRUE(LoadChannel(e, 1, WriteFile("cut.wav", test::CutShortWave(50, 22050 * 400 / 1000 * 2))));
  const AudioChunk& pcm = Ch(1).chunk;
  ASSERT_EQ(pcm.Frames(), 44100u * 400 / 1000);
  int16_t heldPeak = 0;
  for (size_t i = 0; i < 44100 / 20 * kAudioChannels; ++i) heldPeak = std::max(heldPeak, pcm.samples[i]);
  EXPECT_GT(heldPeak, 7000);
  const size_t silentFrom = (44100 / 20 + 16) * kAudioChannels;  // past the resampler's tail
  EXPECT_EQ(std::count(pcm.samples.begin() + static_cast<ptrdiff_t>(silentFrom), pcm.samples.end(), 0),
            static_cast<ptrdiff_t>(pcm.samples.size() - silentFrom));
  const uint32_t start = Now();
  PlayChannel(e, 1, false);
  PumpUntil(start + 390);
  EXPECT_TRUE(IsChannelPlaying(e, 1)) << ClockDiff(Now(), start);
  PumpUntil(start + 400);
  EXPECT_FALSE(IsChannelPlaying(e, 1));

  // ADPCM: the declared blocks (8 of 505 samples at 22050 Hz) of which the
  // file holds 2.
  std::string adpcm = ImaAdpcmWave(22050, 2);
  test::SetLe(adpcm, adpcm.find("data") + 4, 8 * 256, 4);
  ASSERT_TRUE(LoadChannel(e, 2, WriteFile("cut_adpcm.wav", adpcm)));
  EXPECT_EQ(Ch(2).chunk.Frames(), 8u * 505 * 2);

  // A declared length past the largest sound tells nothing of the sound:
  // one frame too many, and the "unknown length" of a wave written as a
  // stream, play the 50 ms the file holds.
  // Each byte of 22050 Hz mono becomes four device bytes.
  const uint32_t largestMonoBytes = static_cast<uint32_t>(kLargestSoundBytes / 4);
  for (uint32_t declared : {largestMonoBytes + 2, 0xFFFFFFFFu}) {
    ASSERT_TRUE(LoadChannel(e, 3, WriteFile("huge.wav", test::CutShortWave(50, declared)))) << declared;
    EXPECT_EQ(Ch(3).chunk.Frames(), 2u * (22050 * 50 / 1000)) << declared;  // 1102 frames, doubled
  }
}

TEST_F(SoundEngineTest, OneShotIsReleasedWithinATickOfItsEnd) {
  ASSERT_TRUE(LoadChannel(e, 5, WriteFile("a.wav", PcmWave(44100, 2, 100))));
  const uint32_t start = Now();
  PlayChannel(e, 5, false);
  EXPECT_TRUE(Ch(5).active);
  EXPECT_EQ(e.pump.tickUsers, 1);
  PumpUntil(start + 95);
  EXPECT_TRUE(IsChannelPlaying(e, 5));
  // Nobody asks about the channel: the maintenance tick finds it finished.
  while (Ch(5).active && ClockDiff(Now(), start + 200) < 0) PumpMessageAndSleep(e);
  EXPECT_FALSE(Ch(5).active);
  EXPECT_FALSE(Ch(5).allocated);
  EXPECT_GE(ClockDiff(Now(), start + 100), 0);
  EXPECT_LE(ClockDiff(Now(), start + 100), static_cast<int32_t>(kMaintenanceTickMs));
  EXPECT_EQ(e.pump.tickUsers, 0);
  EXPECT_FALSE(IsChannelPlaying(e, 5));
}

// A half-second OGG tone (mono, 8000 Hz), made with libvorbisenc.
std::string HalfSecondOgg() {
  return (std::filesystem::path(__FILE__).parent_path() / "sound_data" / "tone_half_second.ogg").string();
}

TEST_F(SoundEngineTest, ShortOggKeepsItsChannelForOneSecond) {
  ASSERT_TRUE(LoadChannel(e, 6, HalfSecondOgg()));
  EXPECT_EQ(Ch(6).chunk.Frames(), 44100u);
  bool sound = false;
  for (size_t i = 0; i < 44100 / 2; ++i) sound = sound || Ch(6).chunk.samples[i] != 0;
  EXPECT_TRUE(sound);
  const uint32_t start = Now();
  PlayChannel(e, 6, false);
  PumpUntil(start + 900);
  EXPECT_TRUE(IsChannelPlaying(e, 6));
  while (Ch(6).active && ClockDiff(Now(), start + 1100) < 0) PumpMessageAndSleep(e);
  EXPECT_FALSE(Ch(6).active);
  EXPECT_GE(ClockDiff(Now(), start), 1000);
  // Only the name's last three letters, in lower case, choose the decoder.
  std::string ogg;
  ASSERT_TRUE(ReadWholeFile(HalfSecondOgg(), &ogg));
  EXPECT_FALSE(LoadChannel(e, 6, WriteFile("TONE.OGG", ogg)));
}

TEST(SoundHeadlessMusic, MusicPlaysItsLengthTimesOnTheClock) {
  std::unique_ptr<Clock> clock = MakeVirtualClock(1000);
  std::unique_ptr<AudioDriver> audio = MakeHeadlessAudio(*clock);
  std::unique_ptr<AudioMusic> music = audio->LoadMusic(HalfSecondOgg());
  ASSERT_TRUE(music);
  EXPECT_NEAR(music->DurationMs(), 500, 5);
  const int32_t length = music->DurationMs();
  ASSERT_TRUE(audio->PlayMusic(*music, 2));
  clock->SleepMs(static_cast<uint32_t>(2 * length - 1));
  EXPECT_TRUE(audio->IsMusicPlaying());
  clock->SleepMs(1);
  EXPECT_FALSE(audio->IsMusicPlaying());
  ASSERT_TRUE(audio->PlayMusic(*music, 0));  // looping
  clock->SleepMs(60000);
  EXPECT_TRUE(audio->IsMusicPlaying());
  audio->StopMusic();
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_FALSE(audio->LoadMusic("/nonexistent/x.ogg"));
}

TEST_F(SoundEngineTest, LoopingChannelStaysUntilStopped) {
  ASSERT_TRUE(LoadChannel(e, 7, WriteFile("a.wav", PcmWave(44100, 2, 50))));
  PlayChannel(e, 7, true);
  PumpUntil(Now() + 500);
  EXPECT_TRUE(Ch(7).active);
  EXPECT_TRUE(Ch(7).allocated);
  EXPECT_FALSE(IsChannelPlaying(e, 7));  // a loop never counts as playing
  EXPECT_TRUE(Ch(7).active);
  StopChannel(e, 7);
  EXPECT_FALSE(Ch(7).active);
  EXPECT_FALSE(Ch(7).allocated);
  EXPECT_EQ(e.pump.tickUsers, 0);
}

TEST_F(SoundEngineTest, SecondLoadReleasesTheFirstSound) {
  ASSERT_TRUE(LoadChannel(e, 3, WriteFile("long.wav", PcmWave(44100, 2, 1000))));
  PlayChannel(e, 3, true);
  ASSERT_TRUE(LoadChannel(e, 3, WriteFile("short.wav", PcmWave(44100, 2, 100))));
  EXPECT_FALSE(Ch(3).active);
  EXPECT_EQ(Ch(3).chunk.Frames(), 4410u);
  EXPECT_EQ(e.pump.tickUsers, 0);
  // A failed load still released the old sound.
  EXPECT_FALSE(LoadChannel(e, 3, game.Path("missing.wav")));
  EXPECT_FALSE(Ch(3).allocated);
}

TEST_F(SoundEngineTest, PlayAppliesVoiceAndEffectVolumes) {
  e.sound.voiceAttenuation = 30;
  e.sound.effectAttenuation = 60;
  const std::string file = WriteFile("a.wav", PcmWave(44100, 1, 50));
  for (int ch : {0, 1, 49, 50}) ASSERT_TRUE(LoadChannel(e, ch, file));
  SetChannelVolume(e, 1, 5);
  SetChannelVolume(e, 50, 5);
  for (int ch : {0, 1, 49, 50}) PlayChannel(e, ch, false);
  EXPECT_EQ(Ch(0).volume, 30);
  EXPECT_EQ(Ch(1).volume, 60);
  EXPECT_EQ(Ch(49).volume, 60);
  EXPECT_EQ(Ch(50).volume, 5);  // the music channels keep what the caller set
}

TEST_F(SoundEngineTest, VoiceDucksTheMusicInStepsOfTwoAndItComesBack) {
  e.sound.bgmDownMode = true;
  e.sound.baseMusicAttenuation = 20;  // music volume 80
  SetMusicVolume(e, 20);
  ASSERT_TRUE(LoadChannel(e, 0, WriteFile("voice.wav", PcmWave(44100, 1, 600))));
  PlayChannel(e, 0, false);
  std::vector<int32_t> levels;
  std::vector<uint32_t> times;
  int32_t last = e.sound.musicAttenuation;
  const uint32_t start = Now();
  while (ClockDiff(Now(), start + 1500) < 0) {
    PumpMessageAndSleep(e);
    if (e.sound.musicAttenuation != last) {
      last = e.sound.musicAttenuation;
      levels.push_back(last);
      times.push_back(Now());
    }
  }
  std::vector<int32_t> expected;
  for (int32_t a = 22; a <= 60; a += 2) expected.push_back(a);  // 80 down to 40
  for (int32_t a = 58; a >= 20; a -= 2) expected.push_back(a);  // and back to 80
  EXPECT_EQ(levels, expected);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_GT(ClockDiff(times[i], times[i - 1]), 8) << i;
  // The way back starts once the voice has ended.
  ASSERT_EQ(times.size(), expected.size());
  EXPECT_LT(ClockDiff(times[19], start), 600);
  EXPECT_GE(ClockDiff(times[20], start), 600);
  EXPECT_EQ(Ch(50).volume, 20);
  EXPECT_EQ(Ch(51).volume, 20);

  // With the mode off a voice leaves the music alone.
  e.sound.bgmDownMode = false;
  ASSERT_TRUE(LoadChannel(e, 0, WriteFile("voice.wav", PcmWave(44100, 1, 100))));
  PlayChannel(e, 0, false);
  PumpUntil(Now() + 200);
  EXPECT_EQ(e.sound.musicAttenuation, 20);
}

TEST_F(SoundEngineTest, LoopMusicHandsOverAtTheIntrosEnd) {
  ASSERT_TRUE(LoadChannel(e, kLoopIntroChannel, WriteFile("intro.wav", PcmWave(44100, 2, 300))));
  ASSERT_TRUE(LoadChannel(e, kLoopMusicChannel, WriteFile("loop.wav", PcmWave(44100, 2, 100))));
  const uint32_t start = Now();
  {
    std::lock_guard lock(e.sound.soundLock);
    PlayChannel(e, kLoopIntroChannel, false);
    e.sound.loopMusicState = kLoopMusicIntro;
  }
  PumpUntil(start + 299);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicIntro);
  EXPECT_FALSE(Ch(kLoopMusicChannel).active);
  while (e.sound.loopMusicState == kLoopMusicIntro && ClockDiff(Now(), start + 400) < 0) PumpMessageAndSleep(e);
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicLoop);
  EXPECT_EQ(ClockDiff(Now(), start), 300);  // the very millisecond the intro ends
  EXPECT_FALSE(Ch(kLoopIntroChannel).allocated);
  EXPECT_TRUE(Ch(kLoopMusicChannel).active);
  EXPECT_TRUE(Ch(kLoopMusicChannel).loop);
  PumpUntil(Now() + 1000);
  EXPECT_TRUE(Ch(kLoopMusicChannel).active);
}

TEST_F(SoundEngineTest, RefusedStartIsReportedWithTheDeviceError) {
  ASSERT_TRUE(LoadChannel(e, 4, WriteFile("a.wav", PcmWave(44100, 2, 50))));
  e.platform.audio->Close();  // the device went away under the channel
  try {
    PlayChannel(e, 4, false);
    FAIL() << "no error";
  } catch (const FatalError& f) {
    EXPECT_EQ(f.caption, "DSERR_INVALIDCALL ");
    EXPECT_EQ(f.text.substr(0, f.caption.size()), "DSERR_INVALIDCALL ");
  }
}

TEST_F(SoundEngineTest, ShutdownReleasesEverythingAndStopsTheService) {
  ASSERT_TRUE(LoadChannel(e, 2, WriteFile("a.wav", PcmWave(44100, 2, 50))));
  PlayChannel(e, 2, true);
  ShutdownSoundDevice(e);
  EXPECT_FALSE(e.sound.initialised);
  EXPECT_FALSE(Ch(2).active);
  EXPECT_FALSE(e.sound.serviceStarted);
  EXPECT_EQ(e.pump.tickUsers, 0);
  EXPECT_FALSE(IsChannelPlaying(e, 2));
}

// Real time: one service thread, started once, doing the hand-over and the
// ducking while the main thread works the channels (a ThreadSanitizer build
// checks this test for races).
TEST(SoundServiceThread, OneThreadHandsOverAndDucksInRealTime) {
  test::TestGame game;
  Engine e(EngineOptions{}, MakeHeadlessPlatform(false));
  StartSoundService(e);
  const std::thread::id first = e.sound.serviceThread.get_id();
  StartSoundService(e);  // a new game: still the same one thread
  EXPECT_EQ(e.sound.serviceThread.get_id(), first);

  game.Write("intro.wav", PcmWave(22050, 1, 60));
  game.Write("loop.wav", PcmWave(22050, 1, 60));
  game.Write("voice.wav", PcmWave(22050, 1, 150));
  e.sound.bgmDownMode = true;
  e.sound.baseMusicAttenuation = 0;
  {
    std::lock_guard lock(e.sound.soundLock);
    ASSERT_TRUE(LoadChannel(e, kLoopIntroChannel, game.Path("intro.wav")));
    ASSERT_TRUE(LoadChannel(e, kLoopMusicChannel, game.Path("loop.wav")));
    PlayChannel(e, kLoopIntroChannel, false);
    e.sound.loopMusicState = kLoopMusicIntro;
  }
  ASSERT_TRUE(LoadChannel(e, kVoiceChannel, game.Path("voice.wav")));
  PlayChannel(e, kVoiceChannel, false);
  int32_t deepest = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until) {
    // The main thread works the same channels meanwhile.
    IsChannelPlaying(e, kVoiceChannel);
    SetChannelVolume(e, kLoopMusicChannel, e.sound.musicAttenuation);
    deepest = std::max(deepest, e.sound.musicAttenuation.load());
    if (e.sound.loopMusicState == kLoopMusicLoop && deepest > 0 && e.sound.musicAttenuation == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(e.sound.loopMusicState, kLoopMusicLoop);
  EXPECT_GT(deepest, 0);
  EXPECT_LE(deepest, 50);
  EXPECT_EQ(e.sound.musicAttenuation, 0);
  ShutdownSoundDevice(e);
  EXPECT_FALSE(e.sound.serviceThread.joinable());
}

// Ducking switched on while a voice already speaks: the service thread,
// asleep with nothing to do, is woken and ducks the music at once.
TEST(SoundServiceThread, DuckingSwitchedOnDuringAVoiceWakesTheService) {
  test::TestGame game;
  Engine e(EngineOptions{}, MakeHeadlessPlatform(false));
  StartSoundService(e);
  game.Write("voice.wav", PcmWave(22050, 1, 2000));
  e.sound.baseMusicAttenuation = 0;
  ASSERT_TRUE(LoadChannel(e, kVoiceChannel, game.Path("voice.wav")));
  PlayChannel(e, kVoiceChannel, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the service goes back to sleep
  ASSERT_EQ(e.sound.musicAttenuation, 0);
  test::RunOnLine(e, Cmd_bgmdownmode, "1");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (e.sound.musicAttenuation == 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(e.sound.musicAttenuation, 0);
  ShutdownSoundDevice(e);
}

// The SDL device on SDL's disk driver, which writes the mixed stream to
// `out`; null (with *error) when it does not open.
std::unique_ptr<AudioDriver> OpenDiskDevice(Clock& clock, const std::string& out, std::string* error) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  std::unique_ptr<AudioDriver> audio = MakeSdlAudio(clock);
  const bool opened = audio->Open(error);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  if (!opened) audio.reset();
  return audio;
}

// The real device through SDL's disk driver: the mixed stream goes to a file,
// in which a tone played at full volume and at volume 60 (attenuation 40,
// -10 dB) must differ by the gain of that attenuation.
TEST(SoundSdlDevice, DiskDriverRecordsTheToneAtItsVolume) {
  test::TestGame game;
  const std::string out = game.Path("mix.raw");
  std::unique_ptr<Clock> clock = MakeRealClock();
  std::string error;
  std::unique_ptr<AudioDriver> audio = OpenDiskDevice(*clock, out, &error);
  ASSERT_TRUE(audio) << error;

  const std::string wave = PcmWave(44100, 2, 150);
  WaveFile w;
  ASSERT_TRUE(ReadWaveFile(Bytes(wave), &w));
  AudioChunk tone;
  ASSERT_TRUE(audio->DecodeWave(std::span(w.format.data(), w.formatBytes), w.data, &tone));
  const double quiet = AttenuationToGain(40);
  for (double gain : {1.0, quiet}) {
    ASSERT_TRUE(audio->SetGain(1, gain));
    ASSERT_EQ(audio->Play(1, tone, false), PlayResult::kOk);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!audio->HasFinished(1) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(audio->HasFinished(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // silence between the two
  }
  audio->Close();

  const std::vector<int16_t> mixed = test::ReadRecordedSamples(out);
  const std::vector<int> peaks = test::LoudStretchPeaks(mixed);
  ASSERT_EQ(peaks.size(), 2u) << "samples " << mixed.size();
  EXPECT_NEAR(peaks[0], 8000, 200);
  EXPECT_NEAR(static_cast<double>(peaks[1]) / peaks[0], quiet, 0.01);
}

}  // namespace
}  // namespace tavrel

namespace tavrel {
namespace {

// Music through the real mixer: it is heard in the recorded stream, plays
// for its length and then reports that it has stopped.
TEST(SoundSdlDevice, DiskDriverPlaysMusicToItsEnd) {
  test::TestGame game;
  const std::string out = game.Path("music.raw");
  std::unique_ptr<Clock> clock = MakeRealClock();
  std::string error;
  std::unique_ptr<AudioDriver> audio = OpenDiskDevice(*clock, out, &error);
  ASSERT_TRUE(audio) << error;
  std::unique_ptr<AudioMusic> music = audio->LoadMusic(HalfSecondOgg());
  ASSERT_TRUE(music);
  EXPECT_NEAR(music->DurationMs(), 500, 5);
  audio->SetMusicGain(1.0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(audio->PlayMusic(*music, 1));
  EXPECT_TRUE(audio->IsMusicPlaying());
  while (audio->IsMusicPlaying() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(audio->IsMusicPlaying());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  audio->Close();
  int peak = 0;
  for (int16_t v : test::ReadRecordedSamples(out)) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_GT(peak, 3000);  // the tone was encoded at 0.3 of full scale
}

}  // namespace
}  // namespace tavrel
