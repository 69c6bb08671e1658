#pragma once
// Golden pictures: tests/golden/NAME.bmp, made once from the engine by
// running the tests with TAVREL_UPDATE_GOLDEN=1, looked at, and from then on
// compared byte for byte. Glyph pixels depend on the font files and the
// FreeType version they were rendered with; fonts.txt records those, and
// where they differ the comparison is skipped (regenerate and look again).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/fonts/font_library.h"
#include "platform/text_encoding.h"

namespace tavrel::test {

inline std::string GoldenPath(const std::string& name) {
  return (std::filesystem::path(__FILE__).parent_path() / name).string();
}

inline bool UpdatingGoldens() {
  const char* v = std::getenv("TAVREL_UPDATE_GOLDEN");
  return v != nullptr && *v != '\0' && *v != '0';
}

// The fonts the goldens use (the two default Japanese faces) and FreeType.
inline std::string GoldenFontFingerprint() {
  std::string out = FreeTypeVersion() + "\n";
  for (const char* face : {"ＭＳ ゴシック", "ＭＳ 明朝"}) {
    FaceChoice c = ChooseFace(Utf8ToSjis(face));
    struct stat st {};
    long long size = stat(c.file.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
    out += c.family + " " + std::filesystem::weakly_canonical(c.file).filename().string() + " " + std::to_string(size) + "\n";
  }
  return out;
}

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares the bytes with the golden file (or writes it when updating).
inline void ExpectGolden(const std::string& name, const std::string& bytes) {
  const std::string path = GoldenPath(name);
  const std::string fingerprint = GoldenFontFingerprint();
  if (UpdatingGoldens()) {
    std::ofstream(path, std::ios::binary) << bytes;
    std::ofstream(GoldenPath("fonts.txt"), std::ios::binary) << fingerprint;
    return;
  }
  if (ReadWholeFile(GoldenPath("fonts.txt")) != fingerprint) {
    GTEST_SKIP() << "the goldens were made with other fonts or another FreeType; now:\n" << fingerprint;
  }
  const std::string golden = ReadWholeFile(path);
  ASSERT_FALSE(golden.empty()) << "missing golden " << path;
  if (golden == bytes) return;
  size_t at = 0;
  while (at < golden.size() && at < bytes.size() && golden[at] == bytes[at]) ++at;
  const std::string actual = (std::filesystem::temp_directory_path() / (name + ".actual.bmp")).string();
  std::ofstream(actual, std::ios::binary) << bytes;
  ADD_FAILURE() << name << " differs from its golden from byte " << at << " on (sizes " << bytes.size() << " and "
                << golden.size() << "); the picture made is " << actual;
}

}  // namespace tavrel::test
