/*
 * Turns encoded sound into interleaved 16-bit samples at the device's rate and channel count, and
 * opens music through SDL_mixer. Both decoders let a library unpack the bytes and then share one
 * conversion step. They differ in where the source format comes from: the wave header for one, the
 * open mixer's output format for the other, which therefore fails while no mixer is open. The
 * library's buffer is freed whether or not the conversion worked.
 */
#include "platform/audio/sdl/sdl_audio_decode.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio.h"

namespace tavrel {
namespace {

// Low byte first, as RIFF wants on any host: 0x1234 goes out as 34 12.
void PutU16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void PutU32(std::vector<uint8_t>& v, uint32_t x) {
  PutU16(v, x & 0xFFFF);
  PutU16(v, x >> 16);
}
void PutId(std::vector<uint8_t>& v, const char* id) { v.insert(v.end(), id, id + 4); }

// Converts samples of any SDL format to the device format, the whole
// sound at once.
bool ConvertToDevice(const uint8_t* bytes, size_t size, SDL_AudioFormat format, int channels, int rate,
                     AudioChunk* out) {
  out->samples.clear();
  if (channels <= 0 || channels > 255 || rate <= 0) return false;
  const size_t frame = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
  // Drops a trailing partial frame: in 16-bit stereo a frame is 4 bytes, so 10 bytes become 8.
  size = size / frame * frame;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, kAudioChannels,
                        kAudioRate) < 0) {
    return false;
  }
  if (size == 0) return true;
  // The converter works in place in a buffer of len_mult times the input.
  // A header that claims a tiny rate for much data would ask for gigabytes:
  // sounds that large are refused.
  if (size > kLargestSoundBytes / static_cast<size_t>(std::max(cvt.len_mult, 1))) return false;
  std::vector<uint8_t> work(size * static_cast<size_t>(cvt.len_mult));
  std::copy_n(bytes, size, work.begin());
  cvt.buf = work.data();
  cvt.len = static_cast<int>(size);
  // When the formats already match, needed is 0 and the copied input is the result as it stands.
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return false;
  const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : size;
  // Keeps whole device frames only: with two channels, 10 bytes hold 5 samples and 4 are kept.
  out->samples.resize(converted / sizeof(int16_t) / kAudioChannels * kAudioChannels);
  std::copy_n(work.data(), out->samples.size() * sizeof(int16_t), reinterpret_cast<uint8_t*>(out->samples.data()));
  return true;
}

}  // namespace

bool DecodeWaveParts(std::span<const uint8_t> format, std::span<const uint8_t> data, AudioChunk* out) {
  // SDL's decoder reads a complete RIFF file: rebuild one from the parts.
  std::vector<uint8_t> riff;
  riff.reserve(format.size() + data.size() + 28);
  const size_t formatSize = format.size() + (format.size() & 1);
  PutId(riff, "RIFF");
  // Counts all that follows this field, the pad byte included: a 16-byte format and 100 data bytes
  // give 4 + 8 + 16 + 8 + 100 = 136.
  PutU32(riff, static_cast<uint32_t>(4 + 8 + formatSize + 8 + data.size()));
  PutId(riff, "WAVE");
  PutId(riff, "fmt ");
  PutU32(riff, static_cast<uint32_t>(format.size()));
  riff.insert(riff.end(), format.begin(), format.end());
  // Chunks start at even offsets; the chunk's own size field leaves this pad byte out.
  if (format.size() & 1) riff.push_back(0);
  PutId(riff, "data");
  PutU32(riff, static_cast<uint32_t>(data.size()));
  riff.insert(riff.end(), data.begin(), data.end());

  SDL_RWops* rw = SDL_RWFromConstMem(riff.data(), static_cast<int>(riff.size()));
  if (!rw) return false;
  SDL_AudioSpec spec{};
  Uint8* pcm = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close rw, on failure too. It reads riff in place, so riff must outlive this
  // call.
  if (!SDL_LoadWAV_RW(rw, 1, &spec, &pcm, &length)) return false;
  const bool ok = ConvertToDevice(pcm, length, spec.format, spec.channels, spec.freq, out);
  SDL_FreeWAV(pcm);
  return ok;
}

bool DecodeFileWithMixer(std::span<const uint8_t> file, AudioChunk* out) {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  // The loader converts to the mixer's output format, which the chunk does not record, so it is
  // asked for here.
  if (Mix_QuerySpec(&rate, &format, &channels) == 0) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (!rw) return false;
  Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 1);
  if (!chunk) return false;
  const bool ok = ConvertToDevice(chunk->abuf, chunk->alen, format, channels, rate, out);
  Mix_FreeChunk(chunk);
  return ok;
}

SilentMixer::~SilentMixer() {
  if (!open_) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SilentMixer::Open() {
  if (open_) return true;
  // SDL picks its driver while the subsystem starts, so the hint is set before and reset right
  // after, even on failure, to leave later starts unaffected.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!started) return false;
  if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, kAudioChannels, 1024, nullptr, 0) != 0) {
    // The destructor does nothing while open_ is false, so the subsystem is given back here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  open_ = true;
  return true;
}

// Takes ownership of music. An unknown or zero length leaves durationMs_ at -1; 2.5 seconds become
// 2500.
MixerMusic::MixerMusic(_Mix_Music* music) : music_(music) {
  const double seconds = Mix_MusicDuration(music);
  if (seconds > 0) durationMs_ = static_cast<int32_t>(std::lround(seconds * 1000));
}

MixerMusic::~MixerMusic() { Mix_FreeMusic(music_); }

std::unique_ptr<MixerMusic> LoadMixerMusic(const std::string& path) {
  Mix_Music* m = Mix_LoadMUS(path.c_str());
  if (!m) return nullptr;
  return std::make_unique<MixerMusic>(m);
}

int MixerVolume(double gain) {
  return static_cast<int>(std::lround(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME));
}

}  // namespace tavrel
