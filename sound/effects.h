#pragma once
// Sound effects and voices: the dwave family on the numbered sound
// channels (channel 0 the voice), the "tavrwave" wave device that plays
// one file at a time (the wave family and the v voices), the system sounds
// of menus and waits, and the voice and effect volumes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct Engine;

// dwave / dwaveloop: stops the channel, then loads the named file into it
// and plays it once or looping (unless the name is empty, sound is off, or
// skip mode silences sounds).
void PlayEffect(Engine& e, int channel, std::string_view name, bool loop);
// dwaveload: as PlayEffect without the play.
void LoadEffect(Engine& e, int channel, std::string_view name);

// The wave device: stops what it plays, then (unless the name is empty,
// sound is off, or skip mode silences sounds) opens the named file and
// plays it once or looping.
void PlayWave(Engine& e, std::string_view name, bool loop);
// Stops and closes the wave device and clears the wave name.
void StopWave(Engine& e);
// Whether a once-played wave still sounds; a looping wave counts as not.
bool IsWavePlaying(Engine& e);
// The maintenance tick's work: a looping wave that has stopped is played
// again from its start.
void RunWaveLoop(Engine& e);
// A left click: stops the wave when a v voice asked for it.
void StopWaveOnClick(Engine& e);

// Menus, waits and lookback: on the system-sound channel when the channel
// engine is open, otherwise on the wave device. An empty name plays
// nothing.
void PlaySystemSound(Engine& e, std::string_view name, bool loop = false);

// Whether a voice still speaks: a voice played as music, the wave device
// or a one-shot sound on channel 0.
bool IsVoicePlaying(Engine& e);

// The voice statements: v + name plays voice\name.wav on the wave device
// (a click then stops it), dv + name plays it on channel 0, mv + name plays
// voice\name.mp3 as music at the voice volume. `name` is the whole lowered
// statement name; false when it is no voice statement.
bool PlayVoiceStatement(Engine& e, std::string_view name);

}  // namespace tavrel
