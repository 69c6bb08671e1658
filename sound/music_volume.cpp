#include "sound/music_volume.h"

#include <mutex>

#include "core/engine.h"
#include "sound/channels.h"
#include "sound/music.h"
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

}  // namespace tavrel
