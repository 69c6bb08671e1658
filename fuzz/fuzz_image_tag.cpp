// Fuzz target: arbitrary bytes as an image tag. The first byte chooses the
// loading settings (default transparency, jpegmode, noloaderror, dummy
// mode, archives, file log); the rest is the tag, parsed with ParseImageTag
// and then loaded with LoadImageTag from a small game folder that holds a
// 24-bit picture, an 8-bit picture and a mask. Text sprites are only
// parsed. A fatal error is an ordinary outcome; a crash, a sanitizer report
// or a loaded picture that breaks its invariants is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/image_loader.h"
#include "graphics/image_tag.h"
#include "platform/files/file_io.h"
#include "platform/files/path_resolver.h"
#include "platform/platform.h"
#include "platform/system/folders.h"

namespace {

using namespace tavrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

// The game folder, made once per process and removed at exit.
struct Folder {
  std::string dir;
  Folder() {
    dir = MakePrivateTempFolder();
    Check(!dir.empty());
    MakeFolders(dir + "/tmp");
    MakeFolders(dir + "/cg");
    DibSection d;
    d.Create(6, 3, 24);
    for (size_t i = 0; i < d.bits.size(); ++i) d.bits[i] = static_cast<uint8_t>(i * 29);
    WriteFileAtomically(dir + "/a.bmp", d.EncodeBmp());
    WriteFileAtomically(dir + "/cg/b.bmp", d.EncodeBmp());
    d.Create(5, 2, 8);
    for (size_t i = 0; i < d.palette.size(); ++i) d.palette[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < d.bits.size(); ++i) d.bits[i] = static_cast<uint8_t>(i * 53);
    WriteFileAtomically(dir + "/p.bmp", d.EncodeBmp());
    d.Create(3, 3, 24);
    WriteFileAtomically(dir + "/m.bmp", d.EncodeBmp());
  }
  ~Folder() { RemoveFolderTree(dir); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  if (size == 0) return 0;
  const uint8_t settings = data[0];
  const std::string_view tag(reinterpret_cast<const char*>(data + 1), size - 1);

  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  e.folders.game = PathResolver(folder.dir);
  e.folders.tempDir = folder.dir + "/tmp";
  const int32_t modes[4] = {kTransTopLeft, kTransCopy, kTransAlphaMask, kTransTopLeft};
  e.imageLoad.defaultTransMode = modes[settings & 3];
  e.imageLoad.jpegMode = settings & 4;
  e.imageLoad.noLoadError = settings & 8;
  e.imageLoad.dummyMode = settings & 16;
  e.resources.archive.on = settings & 32;
  e.persist.fileLogOn = settings & 64;
  e.vars.str[1] = "text";

  bool textSprite = false;
  try {
    ParsedTag t = ParseImageTag(e, tag, e.imageLoad.defaultTransMode, nullptr);
    Check(t.cells >= 1);
    Check(!t.textSprite || (!t.text.colors.empty() && t.text.colors.size() <= kMaxTextSpriteColors));
    Check(t.interval != kIntervalPerCell || static_cast<int32_t>(t.cellDelays.size()) == t.cells);
    textSprite = t.textSprite;
  } catch (const FatalError&) {
    return 0;
  }
  if (textSprite) return 0;

  DibImage image;
  try {
    LoadImageTag(e, image, tag);
    LoadImageTag(e, image, tag);  // a second load of the same tag
  } catch (const FatalError&) {
  }
  Check(image.cells >= 1);
  if (image.HasBitmap()) {
    const DibSection& d = image.dib;
    Check(d.bits.size() == d.imageBytes && d.imageBytes <= kMaxPictureBytes);
    Check(image.CellWidth() <= d.width);
  }
  return 0;
}
