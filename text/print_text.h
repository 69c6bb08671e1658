#pragma once
// PrintTextLine: one TextChunk of script text goes to the text window.
#include <string_view>

namespace tavrel {

struct Engine;

// Prints a TextChunk (Shift-JIS, inline controls as written). Each chunk is
// also appended to the transcript, when one was asked for, as one line of
// UTF-8.
void PrintTextLine(Engine& e, std::string_view chunk);

}  // namespace tavrel
