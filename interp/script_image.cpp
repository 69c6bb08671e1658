#include "interp/script_image.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/container_keys.h"
#include "interp/interp_state.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"

namespace tavrel {
namespace {

constexpr int64_t kMaxScriptBytes = int64_t{1} << 30;
constexpr const char* kZatContainer = "tavrmain.zat";
constexpr const char* kDatContainer = "tavrmain.dat";
// Files 0 … 9 may also be named with a leading zero.
constexpr int kPaddedScriptFiles = 10;

// Script file i as "5.txt", and for the first ten also as "05.txt".
std::string NumberedName(int i) { return std::to_string(i) + ".txt"; }
std::string PaddedName(int i) { return "0" + std::to_string(i) + ".txt"; }

[[noreturn]] void FailTooLarge(Engine& e) { ShowErrorF(e, "ロードエラー", "スクリプトが大きすぎます。"); }

// Reads a script file as a text file: CR LF pairs become one LF, and a
// Ctrl-Z byte ends the file (scripts saved by old editors carry one). A file
// that would take the image past its limit is refused before it is read.
bool AppendTextFile(Engine& e, const std::string& path, std::vector<char>& out) {
  if (static_cast<int64_t>(out.size()) + std::max<int64_t>(0, FileSizeOf(path)) > kMaxScriptBytes) {
    FailTooLarge(e);
  }
  std::string raw;
  if (!ReadWholeFile(path, &raw)) return false;
  if (static_cast<int64_t>(out.size() + raw.size()) > kMaxScriptBytes) FailTooLarge(e);
  std::string_view rest = raw;
  if (size_t eof = rest.find('\x1A'); eof != std::string_view::npos) rest = rest.substr(0, eof);
  // Copied a run at a time up to each CR.
  while (!rest.empty()) {
    size_t cr = rest.find('\r');
    size_t run = cr == std::string_view::npos ? rest.size() : cr;
    out.insert(out.end(), rest.data(), rest.data() + run);
    if (cr == std::string_view::npos) break;
    if (cr + 1 >= rest.size() || rest[cr + 1] != '\n') out.push_back('\r');
    rest.remove_prefix(cr + 1);
  }
  return true;
}

void LoadContainer(Engine& e, const std::string& name, uint8_t key) {
  ScriptImage& img = e.script;
  img.fromTextFiles = false;
  for (int i = 0; i < kScriptFileCount - 1; ++i) img.fileEnds[i] = 0;
  img.fileEnds[kScriptFileCount - 1] = 0xFFFFFF;
  std::optional<std::string> path = e.folders.game.Find(name);
  if (!path) return;
  // Refused before anything is read, so that a huge file costs no memory.
  if (FileSizeOf(*path) > kMaxScriptBytes) FailTooLarge(e);
  std::string raw;
  if (!ReadWholeFile(*path, &raw)) return;  // the image stays empty
  if (static_cast<int64_t>(raw.size()) > kMaxScriptBytes) FailTooLarge(e);
  img.bytes.reserve(raw.size() + 5);
  for (char c : raw) img.bytes.push_back(static_cast<char>(static_cast<uint8_t>(c) ^ key));
  img.bytes.push_back('\n');
}

void LoadTextFiles(Engine& e) {
  ScriptImage& img = e.script;
  // Sizing pass: the image is allocated once and keeps its address.
  int64_t total = 0;
  for (int i = 0; i < kScriptFileCount; ++i) {
    if (auto p = e.folders.game.Find(NumberedName(i))) total += std::max<int64_t>(0, FileSizeOf(*p));
    if (i < kPaddedScriptFiles) {
      if (auto p = e.folders.game.Find(PaddedName(i))) total += std::max<int64_t>(0, FileSizeOf(*p));
    }
  }
  // Both 5.txt and 05.txt count here although only one is read, so the
  // total may pass the limit of the image itself; the files actually read
  // are checked as they are joined.
  img.bytes.reserve(static_cast<size_t>(std::min(total, kMaxScriptBytes)) + 110);
  img.fromTextFiles = true;
  for (int i = 0; i < kScriptFileCount; ++i) {
    // 5.txt wins over 05.txt.
    bool read = false;
    if (auto p = e.folders.game.Find(NumberedName(i))) read = AppendTextFile(e, *p, img.bytes);
    if (!read && i < kPaddedScriptFiles) {
      if (auto p = e.folders.game.Find(PaddedName(i))) AppendTextFile(e, *p, img.bytes);
    }
    img.fileEnds[i] = static_cast<int32_t>(img.bytes.size());
    img.bytes.push_back('\n');
  }
}

bool StartsWith(const ScriptImage& img, int32_t offset, std::string_view s) {
  if (offset + static_cast<int64_t>(s.size()) > img.length) return false;
  return std::string_view(img.data() + offset, s.size()) == s;
}

// The number at offset as the C library reads a decimal long: blanks, an
// optional sign, digits; 0 when there are none. Clamped to 32 bits, the
// range of every number a script holds.
int64_t DecimalAt(const ScriptImage& img, int32_t offset) {
  if (offset >= img.length) return 0;
  long long v = std::strtoll(img.data() + offset, nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return v;
}

void ApplyFirstLineOptions(Engine& e) {
  const ScriptImage& img = e.script;
  int w = 640, h = 480;
  if (StartsWith(img, 0, ";mode800")) {
    w = 800, h = 600;
  } else if (StartsWith(img, 0, ";mode400")) {
    w = 400, h = 300;
  } else if (StartsWith(img, 0, ";mode320")) {
    w = 320, h = 240;
  }
  bool modeRecognised = w != 640;
  // The client area always matches the screen: the window is resized for a
  // recognised mode, and also when a restart goes back to 640 x 480.
  bool sizeChanged = w != e.app.screenWidth || h != e.app.screenHeight;
  e.app.screenWidth = w;
  e.app.screenHeight = h;
  if (modeRecognised || sizeChanged) e.video().SetClientSize(w, h);

  // A border outside the store means "all variables global" (below 0) or
  // "none global" (above 4,096).
  auto setBorder = [&](int64_t v) {
    e.vars.globalBorder = static_cast<int32_t>(std::clamp<int64_t>(v, 0, kVarCount));
  };
  if (StartsWith(img, 0, ";value")) {
    setBorder(DecimalAt(img, 6));
  } else if (modeRecognised && StartsWith(img, 8, ",value")) {
    setBorder(DecimalAt(img, 14));
  }
}

}  // namespace

bool FolderHoldsScript(PathResolver& game) {
  if (game.FileExists(kZatContainer) || game.FileExists(kDatContainer)) return true;
  for (int i = 0; i < kScriptFileCount; ++i) {
    if (game.FileExists(NumberedName(i))) return true;
    if (i < kPaddedScriptFiles && game.FileExists(PaddedName(i))) return true;
  }
  return false;
}

std::string_view ScriptSourceNames() { return "0.txt … 99.txt, 00.txt … 09.txt, tavrmain.zat or tavrmain.dat"; }

void ScriptImageChanged(Engine& e) {
  e.commandCache.Clear();
  e.exprPlans.Clear();
}

void LoadScriptImage(Engine& e) {
  ScriptImage& img = e.script;
  ScriptImageChanged(e);
  img.bytes.clear();
  img.bytes.shrink_to_fit();
  img.length = 0;
  img.fromTextFiles = false;
  PathResolver& game = e.folders.game;
  bool numbered = game.FileExists(NumberedName(0)) || game.FileExists(PaddedName(0));
  if (!numbered && game.FileExists(kZatContainer)) {
    LoadContainer(e, kZatContainer, kZatContainerKey);
  } else if (!numbered && game.FileExists(kDatContainer)) {
    LoadContainer(e, kDatContainer, kDatContainerKey);
  } else {
    LoadTextFiles(e);
  }
  img.length = static_cast<int32_t>(img.bytes.size());
  img.bytes.push_back('\0');
  e.vars.globalBorder = 200;
  ApplyFirstLineOptions(e);
}

}  // namespace tavrel
