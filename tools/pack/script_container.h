#pragma once
// Writing the script container ("tavrmain.dat" or "tavrmain.zat") from the
// numbered script files of a folder.
#include <cstdint>
#include <string>

namespace tavrel::pack {

// The script image the engine builds from the numbered script files of the
// folder, joined as the engine joins them: for every number 0 … 99 in
// order the file "N.txt" (for 0 … 9 "0N.txt" when there is no "N.txt";
// names in any letter case), read as text (CR LF becomes LF, a Ctrl-Z byte
// ends the file), then one LF, also for numbers without a file. The last
// LF is left out, since the engine adds one after a container's bytes; a
// game run from the container therefore has exactly the image of the text
// files, so its labels, read flags and saved positions stay valid. False,
// with the reason, when no numbered file exists or one cannot be read.
bool JoinScriptFiles(const std::string& folder, std::string* image, int* filesRead, std::string* error);

// The container bytes: every byte of the image combined with the key by
// exclusive-or.
std::string ScrambleScript(const std::string& image, uint8_t key);

}  // namespace tavrel::pack
