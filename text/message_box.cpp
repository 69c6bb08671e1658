/*
 * Converts Shift-JIS captions and texts to UTF-8 at the boundary to the platform's dialog code,
 * for message boxes and the error stream.
 */
#include "text/message_box.h"

#include "core/engine.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text_encoding.h"

namespace tavrel {

BoxAnswer MessageBoxSjis(Engine& e, std::string_view caption, std::string_view text, BoxButtons buttons,
                         BoxIcon icon, bool ownedByWindow) {
  return e.platform.dialogs->ShowMessageBox(SjisToUtf8(caption), SjisToUtf8(text), buttons, icon, ownedByWindow);
}

void WriteToErrorStream(Engine& e, std::string_view caption, std::string_view text) {
  // Uses only the stream from the options, not e.platform.dialogs, and returns no answer.
  WriteBoxText(e.options.errorStream, SjisToUtf8(caption), SjisToUtf8(text));
}

}  // namespace tavrel
