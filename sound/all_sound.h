#pragma once
// Every sound at once: stopping all of it (the game reset, shutdown, a load,
// a program started by the script), and what a save remembers of the music
// and a load plays again.
#include <cstdint>
#include <string>

namespace tavrel {

struct Engine;

// What a save remembers of the music, and what a load plays again.
struct MusicMemory {
  int32_t cdTrack = -1;
  bool cdLoop = false;
  std::string midiName;
  bool midiLoop = false;
  std::string playerName;  // only when the player's music is to be remembered
  bool playerLoop = false;
  std::string introName, loopName;  // two-part music; "" = none
};

// Stops every path without fades (the CD keeps its own fade-out rule);
// with `all` also the wave and every looping sound channel.
void StopAllSound(Engine& e, bool all);

// The remembered music, and playing it again after a load.
MusicMemory RememberMusic(const Engine& e);
void RestoreMusic(Engine& e, const MusicMemory& m);

// Reset and shutdown: every path stops at once, without fades (the fade
// times are kept); with `all` also the wave and every looping channel.
void ResetMusic(Engine& e, bool all);

}  // namespace tavrel
