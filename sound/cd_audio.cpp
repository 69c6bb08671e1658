#include "sound/cd_audio.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <span>
#include <string_view>

#include "core/engine.h"
#include "debug/show_error.h"
#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/files/file_io.h"
#include "sound/channels.h"
#include "sound/lines.h"
#include "sound/sound_state.h"

namespace tavrel {
namespace {

constexpr int32_t kMostTracks = 99;
constexpr int kOpenAttempts = 50;
constexpr uint32_t kOpenRetryMs = 10;
constexpr uint32_t kSettleAfterFadeMs = 1000;
constexpr std::string_view kTrackExtensions[] = {"ogg", "flac", "mp3", "wav"};

// The track files in the game's cd folder: the path of track n (1-99) at
// index n, "" where there is none. One look at the folder, names compared
// without regard to case.
std::array<std::string, kMostTracks + 1> TrackFiles(Engine& e) {
  std::array<std::string, kMostTracks + 1> tracks;
  std::array<int, kMostTracks + 1> ranks;
  ranks.fill(static_cast<int>(std::size(kTrackExtensions)));
  std::optional<std::string> folder = e.folders.game.Find("cd");
  std::error_code error;
  if (!folder || !std::filesystem::is_directory(*folder, error)) return tracks;
  for (const auto& entry : std::filesystem::directory_iterator(*folder, error)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "track" + two digits + "." + one of the extensions.
    if (name.size() < 9 || name.compare(0, 5, "track") != 0 || !std::isdigit(static_cast<unsigned char>(name[5])) ||
        !std::isdigit(static_cast<unsigned char>(name[6])) || name[7] != '.') {
      continue;
    }
    const int n = (name[5] - '0') * 10 + (name[6] - '0');
    const auto known = std::find(std::begin(kTrackExtensions), std::end(kTrackExtensions), name.substr(8));
    if (n < 1 || known == std::end(kTrackExtensions) || !entry.is_regular_file(error)) continue;
    // With several files for one track, the extension listed first wins.
    const int rank = static_cast<int>(known - std::begin(kTrackExtensions));
    if (rank < ranks[static_cast<size_t>(n)]) {
      ranks[static_cast<size_t>(n)] = rank;
      tracks[static_cast<size_t>(n)] = entry.path().string();
    }
  }
  return tracks;
}

void StopLine(Engine& e) {
  CdState& cd = e.music.cd;
  Lines(e).Stop(kCdLine);
  cd.playingTrack = 0;
  cd.chunk = AudioChunk{};
}

void ApplyVolume(Engine& e) {
  Lines(e).SetGain(kCdLine, static_cast<double>(e.music.cd.volume) / kCdFullVolume);
}

// Lowers the line volume to nothing over `ms`, stops the disc, lets it
// settle and puts the volume back. The script waits; no message is handled.
void FadeOutCd(Engine& e, int32_t ms) {
  CdState& cd = e.music.cd;
  e.app.cdTrack = -1;
  if (!cd.on) {
    StopLine(e);
    return;
  }
  const int32_t v = GetCdVolume(e);
  const uint32_t step = static_cast<uint32_t>(std::max(ms / 100, 1));
  for (int32_t k = 99; k >= 1; --k) {
    SetCdVolume(e, v * k / 100);
    e.clock().SleepMs(step);
  }
  StopLine(e);
  e.clock().SleepMs(kSettleAfterFadeMs);
  SetCdVolume(e, v);
}

}  // namespace

void OpenCd(Engine& e) {
  CdState& cd = e.music.cd;
  if (!cd.on) return;
  cd.openFailed = false;
  if (cd.deviceOpen) CloseCd(e);
  // The disc has as many tracks as the highest track file present; a
  // folder without any is no disc.
  cd.tracks = 0;
  const auto files = TrackFiles(e);
  for (int32_t n = kMostTracks; n >= 1 && cd.tracks == 0; --n) {
    if (!files[static_cast<size_t>(n)].empty()) cd.tracks = n;
  }
  if (cd.tracks == 0) {
    cd.openFailed = true;
    return;
  }
  cd.deviceOpen = true;
}

void CloseCd(Engine& e) {
  StopLine(e);
  e.music.cd.deviceOpen = false;
}

bool IsCdPlaying(Engine& e) {
  const CdState& cd = e.music.cd;
  return cd.on && cd.deviceOpen && cd.playingTrack != 0 && Lines(e).IsPlaying(kCdLine);
}

void PlayCdTrack(Engine& e, int32_t track, bool loop) {
  CdState& cd = e.music.cd;
  if (track == 0) {
    StopCd(e);
    return;
  }
  if (track == e.app.cdTrack && IsCdPlaying(e)) return;
  StopCd(e);
  e.app.cdTrack = track;
  cd.loop = loop;
  if (!cd.on) return;
  if (!cd.deviceOpen) {
    OpenCd(e);
    for (int attempt = 1; cd.openFailed && attempt < kOpenAttempts; ++attempt) {
      e.clock().SleepMs(kOpenRetryMs);
      OpenCd(e);
    }
    if (cd.openFailed) return;
  }
  StopLine(e);
  // A disc of one track holds only data.
  if (cd.tracks == 1) return;
  const int32_t t = std::min(track, cd.tracks);
  if (t < 1) return;
  const std::string path = TrackFiles(e)[static_cast<size_t>(t)];
  std::string bytes;
  AudioDriver* d = InitSoundDevice(e) ? e.platform.audio.get() : nullptr;
  bool ok = d && !path.empty() && ReadWholeFile(path, &bytes);
  if (ok) {
    ok = d->DecodeFile(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &cd.chunk);
  }
  bytes = std::string();
  if (ok) {
    ApplyVolume(e);
    ok = Lines(e).Play(kCdLine, cd.chunk, loop);
  }
  if (!ok) {
    cd.chunk = AudioChunk{};
    ShowErrorF(e, "CD-DA再生エラー", "トラック%dを再生できません。", static_cast<int>(t));
  }
  cd.playingTrack = t;
}

void StopCd(Engine& e) {
  CdState& cd = e.music.cd;
  if (e.app.cdTrack != -1) {
    if (cd.fadeOutMs > 0 && !e.app.cdFadeOff) {
      FadeOutCd(e, cd.fadeOutMs);
    } else {
      StopLine(e);
    }
  }
  e.app.cdTrack = -1;
}

int32_t GetCdVolume(Engine& e) { return e.music.cd.volume; }

void SetCdVolume(Engine& e, int32_t value) {
  e.music.cd.volume = std::clamp(value, 0, kCdFullVolume);
  ApplyVolume(e);
}

void RestoreCdVolumeAtExit(Engine& e) {
  if (e.music.cd.restoreVolume != -1) SetCdVolume(e, e.music.cd.restoreVolume);
}

}  // namespace tavrel
