#pragma once
// The demo game's music, composed by code: a MIDI tune for the title and
// the two parts (intro, loop) of an OGG piece for the story.
#include <string>

namespace demo_music {

// A short melody over a bass line as a standard MIDI file.
bool WriteTitleMidi(const std::string& path);
// The intro (two bars) and the loop (four bars, ending where it begins) of
// a soft synthesized piece, Vorbis in Ogg.
bool WriteStoryIntro(const std::string& path);
bool WriteStoryLoop(const std::string& path);

}  // namespace demo_music
