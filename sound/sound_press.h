#pragma once
// Sound-press plug-ins: libraries that turn a sound file of their own
// format into a plain wave (or MIDI) file. The script registers each as
// "library|extension"; a file with that extension is expanded by the
// library's `expand` entry point before it is played.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct Engine;

// soundpressplgin: adds a registration (lower-cased); the 51st is an error.
void RegisterSoundPress(Engine& e, std::string_view registration);

// The library registered for a lower-case extension, or nullopt.
std::optional<std::string> SoundPressFor(const Engine& e, std::string_view extension);

// Calls the library's expand(source, target) once. False (and nothing
// reported) when the library or its entry point cannot be found.
bool ExpandWithSoundPress(Engine& e, std::string_view library, const std::string& source,
                          const std::string& target);

}  // namespace tavrel
