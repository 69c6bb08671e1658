#include "sound/music_volume.h"

#include <mutex>

#include "core/engine.h"
#include "platform/audio/music_lines.h"
#include "sound/channels.h"
#include "sound/lines.h"
#include "sound/sound_state.h"

namespace tavrel {

void SetMusicVolume(Engine& e, int32_t attenuation) {
  SoundState& s = e.sound;
  // A voice playing through the player sets its own level; the music
  // volume stays as the script left it.
  if (!e.music.voiceAsMusic.load()) s.musicAttenuation.store(attenuation);
  {
    // The two parts of two-part music play at the music volume.
    std::lock_guard lock(s.channelMutex);
    SetChannelVolumeLocked(e, kLoopIntroChannel, attenuation);
    SetChannelVolumeLocked(e, kLoopMusicChannel, attenuation);
  }
  // So does the player (movies, once they play, too).
  SetPlayerVolume(e, attenuation);
}

void SetPlayerVolume(Engine& e, int32_t attenuation) {
  MusicState& m = e.music;
  const double gain = AttenuationToGain(attenuation);
  if (gain < 0) return;
  // The lines live as long as the engine; setting a gain is safe from
  // either thread.
  Lines(e).SetGain(kPlayerLine, gain);
  if (m.playerOnStream.load()) e.platform.audio->SetMusicGain(gain);
}

}  // namespace tavrel
