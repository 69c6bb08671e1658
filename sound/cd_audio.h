#pragma once
// CD audio. The disc is a folder: cd/trackNN.ogg (or .flac, .mp3, .wav; NN
// two digits) in the game folder holds track NN, and the disc has as many
// tracks as the highest NN present. A track is decoded whole and played on
// the CD music line, looping or once; the line repeats a looping track by
// itself, so the tick has no stopped disc to restart.
//
// The CD line volume of the sound card's mixer is that line's volume here,
// on the mixer control's scale: 0 (silent) to 65535 (full, the value found
// at start). The CD fade-out lowers it and puts it back afterwards.
#include <cstdint>
#include <string>

namespace tavrel {

struct Engine;

// Finds the disc: counts its tracks. Nothing while CD is off.
void OpenCd(Engine& e);
void CloseCd(Engine& e);
// Plays `track` looping or once (the same looping track again goes on
// undisturbed; 0 stops). A track beyond the disc's last plays the last.
void PlayCdTrack(Engine& e, int32_t track, bool loop);
// Stops the CD, with the fade-out when its time is positive and config.txt
// does not say "cdfadeoff".
void StopCd(Engine& e);
bool IsCdPlaying(Engine& e);

// The line volume (0 when there is no line), and setting it (negative
// values become 0).
int32_t GetCdVolume(Engine& e);
void SetCdVolume(Engine& e, int32_t value);
// At exit: the volume set aside by setcdrestorevol, if any.
void RestoreCdVolumeAtExit(Engine& e);

}  // namespace tavrel
