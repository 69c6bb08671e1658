/*
 * Joins a box's caption and text in one string, so that both go to the stream in a single write.
 */
#include "platform/dialogs/dialogs.h"

#include <string>

namespace tavrel {

void WriteBoxText(FILE* stream, std::string_view captionUtf8, std::string_view textUtf8) {
  if (!stream) return;
  std::string out;
  out.reserve(captionUtf8.size() + textUtf8.size() + 2);
  out += captionUtf8;
  out += '\n';
  out += textUtf8;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stream);
  std::fflush(stream);
}

}  // namespace tavrel
