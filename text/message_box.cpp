#include "text/message_box.h"

#include <string>

#include "core/engine.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text_encoding.h"

namespace tavrel {

BoxAnswer MessageBoxSjis(Engine& e, std::string_view caption, std::string_view text, BoxButtons buttons,
                         BoxIcon icon, bool ownedByWindow) {
  if (e.platform.headless) {
    WriteToErrorStream(e, caption, text);
    return DefaultAnswer(buttons);
  }
  return e.platform.dialogs->ShowMessageBox(SjisToUtf8(caption), SjisToUtf8(text), buttons, icon, ownedByWindow);
}

void WriteToErrorStream(Engine& e, std::string_view caption, std::string_view text) {
  if (!e.options.errorStream) return;
  std::string out = SjisToUtf8(caption);
  out += '\n';
  out += SjisToUtf8(text);
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), e.options.errorStream);
  std::fflush(e.options.errorStream);
}

}  // namespace tavrel
