#pragma once
// Message boxes with Shift-JIS captions and texts, and the error stream
// where the engine reports what it shows.
#include <string_view>

#include "platform/dialogs/dialogs.h"

namespace tavrel {

struct Engine;

// Shows a message box through the platform's dialogs and waits for the
// answer. Caption and text in Shift-JIS.
BoxAnswer MessageBoxSjis(Engine& e, std::string_view caption, std::string_view text, BoxButtons buttons,
                         BoxIcon icon, bool ownedByWindow = true);

// Writes the caption and the text (Shift-JIS) to the engine's error stream
// in UTF-8, each followed by a line feed, as a headless box is written.
void WriteToErrorStream(Engine& e, std::string_view caption, std::string_view text);

}  // namespace tavrel
