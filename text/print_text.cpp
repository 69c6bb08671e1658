#include "text/print_text.h"

#include <cstdio>

#include "app/engine.h"
#include "platform/text_encoding.h"

namespace tavrel {

void PrintTextLine(Engine& e, std::string_view chunk) {
  if (e.transcript) {
    std::string line = SjisToUtf8(chunk);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), e.transcript);
    std::fflush(e.transcript);
  }
  // Drawing the text, its pacing and its waits belong to the text window.
}

}  // namespace tavrel
