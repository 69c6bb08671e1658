#pragma once
// The music volume, which ducking and the music commands set.
#include <cstdint>

namespace tavrel {

struct Engine;

// Sets the current music attenuation and applies it to what plays music.
// Both threads call it; it takes channelMutex itself.
void SetMusicVolume(Engine& e, int32_t attenuation);
// The player's volume as an attenuation (either thread).
void SetPlayerVolume(Engine& e, int32_t attenuation);

}  // namespace tavrel
