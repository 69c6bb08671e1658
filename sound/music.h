#pragma once
// Background music. Four paths play independently and may sound at once:
//
// - MIDI (`play`, `playonce` with a file name): the mixer's one music
//   stream (SDL2_mixer renders it through FluidSynth), restarted by the
//   maintenance tick while it loops;
// - CD tracks (`play "*N"`): sound/cd_audio.h;
// - the media player (`bgm`, `bgmonce`, `bgmsave` and the mp3 names): the
//   file is decoded whole and played on the player's music line
//   (platform/audio/music_lines.h); a MIDI file given to the player goes
//   through the music stream instead, which it then shares with the MIDI
//   path;
// - two-part music (`loopbgm`): an intro on sound channel 50, then its loop
//   on channel 51, handed over by the sound service.
//
// The player and two-part music follow the music volume and fade in and
// out; MIDI plays at the synthesizer's own level: scripts balance their
// MIDI pieces against the fixed device level, not against the music volume.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace tavrel {

struct Engine;

// The length of a standard MIDI file in milliseconds, from its tempo map
// and the last event of its tracks; -1 when it is not one.
int32_t MidiLengthMs(std::span<const uint8_t> file);

// MIDI: plays the named file looping or once; "" only stops.
void PlayMidi(Engine& e, const std::string& name, bool loop);
void StopMidi(Engine& e);
bool IsMidiPlaying(Engine& e);

// The player: stops its music (with the fade-out time) and plays the named
// file looping or once; "" only stops.
void PlayWithPlayer(Engine& e, const std::string& name, bool loop);
// Stops the player's music, with the fade-out unless it is a voice.
void StopPlayerMusic(Engine& e);
bool IsPlayerPlaying(Engine& e);

// Two-part music: stops what played (with the fade-out time) and starts
// `intro`, then `loop` for ever; an empty intro only stops.
void PlayLoopMusic(Engine& e, const std::string& intro, const std::string& loop);
void StopLoopMusic(Engine& e);

// The maintenance tick wakes waits only while something needs its looping
// checks: looping MIDI, and player music that repeats through the tick.
void SyncMusicTick(Engine& e);

// The maintenance tick: looping MIDI and player music are restarted, and a
// looping CD track.
void RunMusicTick(Engine& e);

}  // namespace tavrel
