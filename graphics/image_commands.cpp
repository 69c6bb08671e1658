// Settings of picture loading.
#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/graphics_state.h"
#include "interp/readers.h"
#include "platform/text_encoding.h"

namespace tavrel {

// transmode "leftup" | "copy" | "alpha": the transparency of tags without a
// header.
void Cmd_transmode(Engine& e) {
  StrBuf mode;
  ReadString(e, mode);
  if (mode.view() == "leftup") e.imageLoad.defaultTransMode = kTransTopLeft;
  if (mode.view() == "copy") e.imageLoad.defaultTransMode = kTransCopy;
  if (mode.view() == "alpha") e.imageLoad.defaultTransMode = kTransAlphaMask;
}

// jpegmode: a missing picture is looked for as a JPEG; missing files are not
// reported.
void Cmd_jpegmode(Engine& e) { e.imageLoad.jpegMode = true; }

// noloaderror: missing pictures are skipped silently.
void Cmd_noloaderror(Engine& e) { e.imageLoad.noLoadError = true; }

// spi "plug-in|extension": a picture decoder plug-in for an extension.
void Cmd_spi(Engine& e) {
  StrBuf registration;
  ReadString(e, registration);
  if (static_cast<int>(e.imageLoad.decoderPlugIns.size()) >= kMaxDecoderPlugIns) {
    ShowErrorF(e, "エラー", "SPI設定が多すぎます。");
  }
  // Lower-cased letter by letter; the second byte of a two-byte character
  // is no letter even where it has a capital's code.
  std::string lowered(registration.view());
  for (size_t i = 0; i < lowered.size(); ++i) {
    char& c = lowered[i];
    if (IsSjisLead(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  e.imageLoad.decoderPlugIns.push_back(std::move(lowered));
}

}  // namespace tavrel
