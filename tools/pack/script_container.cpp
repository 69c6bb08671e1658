/*
 * Joins the numbered text files of a folder into one script image, and turns such an image into
 * container bytes. Joining visits the numbers in order, converts each file's text while appending
 * it, and gives up at the first file it cannot read. Scrambling is a separate step that the caller
 * applies to the finished image.
 */
#include "tools/pack/script_container.h"

#include <optional>
#include <string_view>

#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"

namespace tavrel::pack {
namespace {

constexpr int kScriptFiles = 100;
// The engine refuses larger scripts.
constexpr size_t kMaxScriptBytes = size_t{1} << 30;

// The file as the engine's text reading delivers it.
void AppendAsText(std::string_view raw, std::string* out) {
  if (size_t eof = raw.find('\x1A'); eof != std::string_view::npos) raw = raw.substr(0, eof);
  for (size_t i = 0; i < raw.size(); ++i) {
    // A CR is dropped only directly before an LF: a lone CR stays, and CR CR LF becomes CR LF.
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    *out += raw[i];
  }
}

}  // namespace

bool JoinScriptFiles(const std::string& folder, std::string* image, int* filesRead, std::string* error) {
  PathResolver files(folder);
  image->clear();
  *filesRead = 0;
  for (int i = 0; i < kScriptFiles; ++i) {
    std::optional<std::string> path;
    if (files.FileExists(std::to_string(i) + ".txt")) {
      path = files.Find(std::to_string(i) + ".txt");
    } else if (i < 10 && files.FileExists("0" + std::to_string(i) + ".txt")) {
      path = files.Find("0" + std::to_string(i) + ".txt");
    }
    if (path) {
      std::string raw;
      if (!ReadWholeFile(*path, &raw)) {
        *error = "cannot read " + *path;
        return false;
      }
      AppendAsText(raw, image);
      ++*filesRead;
      if (image->size() > kMaxScriptBytes) {
        *error = "the script is larger than 1 GiB, which the engine refuses";
        return false;
      }
    }
    // A folder with just a 0.txt holding "A" gives "A" and 99 LFs, 100 bytes.
    if (i + 1 < kScriptFiles) *image += '\n';
  }
  // The count has to decide, since the image holds 99 LFs even without any file.
  if (*filesRead == 0) {
    *error = "no script files (0.txt ... 99.txt, 00.txt ... 09.txt) in " + folder;
    return false;
  }
  return true;
}

std::string ScrambleScript(const std::string& image, uint8_t key) {
  std::string out = image;
  // Exclusive-or with the same key a second time gives the image back.
  for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ key);
  return out;
}

}  // namespace tavrel::pack
