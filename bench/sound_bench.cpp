// Sound: how soon an effect started on a channel is heard on the real
// device (SDL's disk driver records the mixed stream), how long loading a
// sound into a channel takes, and what playing music costs the tavrel
// program while the script waits.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/engine.h"
#include "platform/audio/audio.h"
#include "platform/clock/clock.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "sound/channels.h"
#include "sound/sound_service.h"
#include "sound/wave_reader.h"
#include "tests/sound_files.h"

namespace tavrel::bench {
namespace {

using test::ToneWave;

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Plays a short tone on channel 1 of the disk-driver device 300 ms after it
// opened; the latency is where the first non-silent sample lies in the
// recorded stream, less the stream time that had passed at the call
// (worst_latency_ms and mean_latency_ms; the goal is under 30 ms). The
// stream time at the call is estimated from the wall time since the device
// opened, which the disk driver follows only roughly (a few ms either way).
void BM_EffectAudibleAfterStart(benchmark::State& state) {
  ScratchFolder folder;
  const std::string out = folder.path() + "/mix.raw";
  const std::string wave = ToneWave(100);
  WaveFile w;
  if (!ReadWaveFile(std::span(reinterpret_cast<const uint8_t*>(wave.data()), wave.size()), &w)) {
    state.SkipWithError("the tone does not read");
    return;
  }
  double worst = -1e9, sum = 0;
  for (auto _ : state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    std::unique_ptr<Clock> clock = MakeRealClock();
    std::unique_ptr<AudioDriver> audio = MakeSdlAudio(*clock);
    std::string error;
    const bool opened = audio->Open(&error);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    if (!opened) {
      state.SkipWithError(error.c_str());
      return;
    }
    const auto openedAt = std::chrono::steady_clock::now();
    AudioChunk tone;
    audio->DecodeWave(std::span(w.format.data(), w.formatBytes), w.data, &tone);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto calledAt = std::chrono::steady_clock::now();
    audio->Play(1, tone, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    audio->Close();
    std::ifstream in(out, std::ios::binary);
    std::vector<int16_t> mixed;
    int16_t v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) mixed.push_back(v);
    size_t first = 0;
    while (first < mixed.size() && mixed[first] == 0) ++first;
    if (first == mixed.size()) {
      state.SkipWithError("the tone was not recorded");
      return;
    }
    const double heardAt = static_cast<double>(first / 2) / 44100.0;
    const double latency = heardAt - Seconds(calledAt - openedAt);
    state.SetIterationTime(0.6);
    worst = std::max(worst, latency);
    sum += latency;
  }
  state.counters["worst_latency_ms"] = 1000 * worst;
  state.counters["mean_latency_ms"] = 1000 * sum / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EffectAudibleAfterStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Loading a wave file into a channel, headless, again and again.
void LoadChannelRepeatedly(benchmark::State& state, const std::string& wave) {
  ScratchFolder folder;
  folder.Write("tone.wav", wave);
  EngineOptions options;
  options.headless = options.virtualTime = true;
  options.errorStream = nullptr;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  const std::string path = folder.path() + "/tone.wav";
  for (auto _ : state) {
    if (!LoadChannel(e, 1, path)) {
      state.SkipWithError("the wave did not load");
      return;
    }
  }
  ShutdownSoundDevice(e);
}

// A one-second 44.1 kHz stereo wave file (reading, the chunk scan and the
// conversion).
void BM_LoadChannelOneSecondWave(benchmark::State& state) { LoadChannelRepeatedly(state, ToneWave(1000)); }
BENCHMARK(BM_LoadChannelOneSecondWave)->Unit(benchmark::kMillisecond);

// A file that holds 50 ms of the second its data chunk declares (22050 Hz
// mono): the rest of the second is made silent at load.
void BM_LoadChannelCutShortWave(benchmark::State& state) {
  LoadChannelRepeatedly(state, test::CutShortWave(50, 22050 * 2));
}
BENCHMARK(BM_LoadChannelCutShortWave)->Unit(benchmark::kMillisecond);

const char kBinary[] = TAVREL_BINARY;

// A game whose start script starts two-part music (a 0.5 s intro, then a
// 1 s loop) and waits 3 s with it, or ends at once.
struct MusicGame {
  ScratchFolder folder;
  explicit MusicGame(bool music) {
    folder.Write("intro.wav", ToneWave(500));
    folder.Write("loop.wav", ToneWave(1000));
    const std::string start = music ? "loopbgm \"intro.wav\",\"loop.wav\"\nwait 3000\n" : "";
    folder.Write("0.txt", Utf8ToSjis("*define\ngame\n*start\n" + start + "end\n"));
  }
  ChildRun Run() const { return RunChild({kBinary, "--headless", folder.path()}); }
};

// The share of one core that the waiting program takes while music plays
// (the sound service, the maintenance tick and the wait itself): the extra
// processor time of the game with music over its extra wall time, against
// the game that ends at once (music_core_percent; the goal is under 1 %).
void BM_MusicPlayingWhileWaiting(benchmark::State& state) {
  static const MusicGame none(false), playing(true);
  double base = 1e9, baseWall = 0;
  for (int i = 0; i < 3; ++i) {
    const ChildRun run = none.Run();
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the game without music did not run cleanly");
      return;
    }
    if (run.cpuSeconds < base) {
      base = run.cpuSeconds;
      baseWall = run.wallSeconds;
    }
  }
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const ChildRun run = playing.Run();
    if (!run.started || run.exitCode != 0) {
      state.SkipWithError("the game with music did not run cleanly");
      return;
    }
    state.SetIterationTime(run.wallSeconds);
    cpu += run.cpuSeconds;
    wall += run.wallSeconds;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = cpu / runs;
  state.counters["baseline_cpu_s"] = base;
  state.counters["music_core_percent"] = 100.0 * std::max(0.0, cpu / runs - base) / (wall / runs - baseWall);
}
BENCHMARK(BM_MusicPlayingWhileWaiting)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
}  // namespace tavrel::bench
