#pragma once
// Message boxes with Shift-JIS captions and texts, and the error stream
// where the engine reports what it shows.
#include <string_view>

#include "platform/dialogs/dialogs.h"

namespace tavrel {

struct Engine;

// Shows a message box; in headless mode its caption and text go to the
// error stream and it is answered at once. Caption and text in Shift-JIS.
BoxAnswer MessageBoxSjis(Engine& e, std::string_view caption, std::string_view text, BoxButtons buttons,
                         BoxIcon icon, bool ownedByWindow = true);

// Writes the caption and the text (Shift-JIS) to the engine's error stream
// in UTF-8, each followed by a line feed.
void WriteToErrorStream(Engine& e, std::string_view caption, std::string_view text);

}  // namespace tavrel
