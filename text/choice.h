#pragma once
// Choices: the option tables, their colours and voices, and the choice
// wait that shows a list of options in the text window and lets the player
// pick one with the mouse, the arrow keys or Enter.
#include <cstdint>
#include <string>
#include <vector>

namespace tavrel {

struct Engine;

// Shows `texts` at the text cursor and waits for a pick. Returns the
// chosen option's index, -1 when the system menu broke the wait off, 0
// when a reset was requested.
int32_t ChoiceWait(Engine& e, const std::vector<std::string>& texts);

// Shows the text window for a choice: at once when it is already shown (or
// `instant`), else with the window effect.
void ShowWindowForChoice(Engine& e, bool instant);

// Draws an option text with its first glyph's top-left at the screen pixel
// (x, y), glyph after glyph along the writing direction without line
// breaks, in the colour 0xRRGGBB (option text buttons).
void DrawChoiceTextAt(Engine& e, const std::string& text, int32_t x, int32_t y, int32_t rgb);

}  // namespace tavrel
