#pragma once
// PrintTextLine: one TextChunk of script text goes to the text window,
// character by character, with its inline controls, line breaking, automatic
// waits, ruby, text buttons and the textgosub hand-over.
#include <string_view>

namespace tavrel {

struct Engine;

// Prints a TextChunk (Shift-JIS, inline controls as written). Each chunk is
// also appended to the transcript, when one was asked for, as one line of
// UTF-8, before anything of it is printed. Returns when the text is used
// up, after a textgosub jump, or when a wait was broken off (a reset
// request, a load, a right-click routine); the caller checks for a reset
// request afterwards.
void PrintTextLine(Engine& e, std::string_view chunk);

// A new line: a line feed on the lookback page, CurRow + 1, CurCol = 0. A
// row count that reaches the window's Rows is a fatal error.
void LineBreak(Engine& e);
// After an automatic wrap: CurCol moves on by Indent cells, each a
// full-width space on the lookback page.
void WrapIndent(Engine& e);

}  // namespace tavrel
