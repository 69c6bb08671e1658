// The author's commands of the error and debugging aids.
#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/file_io.h"
#include "platform/text_encoding.h"
#include "text/message_box.h"
#include "wait/message_pump.h"

namespace tavrel {

// errorsave: a fatal error first saves the game into slot 999.
void Cmd_errorsave(Engine& e) { e.debug.errorSave = true; }

// chkdbg %N: 1 when the debug marker file exists in the game folder.
void Cmd_chkdbg(Engine& e) {
  if (SkipBlanks(e) != '%') ShowErrorF(e, "構文エラー", "chkdbgの第一引数は数字変数です。");
  ++e.pos;
  int32_t n = ReadNumberTerm(e);
  SetNumVar(e, n, e.folders.game.FileExists("70283057") ? 1 : 0);
}

// grptest tag: shows the picture at the window's top left and writes
// out.txt, a histogram of the differences between neighbouring values of each
// colour channel over the 640 × 480 pixels in memory order.
void Cmd_grptest(Engine& e) {
  StrBuf tag;
  ReadString(e, tag);
  DibImage picture;
  LoadImageTag(e, picture, tag.view());
  constexpr int32_t kWidth = 640, kHeight = 480;
  // The window shows the picture until it is next painted; the screen
  // surface itself is left as it is.
  DibImage& shown = e.graphics->shown;
  if (picture.HasBitmap() && picture.dib.BitCount() == 24) shown.BltFrom(0, 0, kWidth, kHeight, picture, 0, 0);
  PresentShown(e);
  // Bins for -255 … 255; a picture smaller than 640 × 480 counts what it has.
  int64_t bins[511] = {};
  int previous[3] = {0, 0, 0};
  const DibSection& d = picture.dib;
  const int32_t rows = picture.HasBitmap() ? std::min(d.height, kHeight) : 0;
  const int32_t columns = picture.HasBitmap() ? std::min(d.width, kWidth) : 0;
  for (int32_t stored = 0; stored < rows; ++stored) {
    const int32_t y = d.height - 1 - stored;  // memory order: the bottom row first
    for (int32_t x = 0; x < columns; ++x) {
      uint32_t rgb = d.PixelRgb(x, y);
      const int channel[3] = {static_cast<int>(rgb & 0xFF), static_cast<int>(rgb >> 8 & 0xFF),
                              static_cast<int>(rgb >> 16 & 0xFF)};
      for (int c = 0; c < 3; ++c) {
        ++bins[channel[c] - previous[c] + 255];
        previous[c] = channel[c];
      }
    }
  }
  std::string out = "\"";
  out.append(tag.view());
  out += "\" " + Utf8ToSjis("解析結果") + "\n";
  for (int i = 0; i < 511; ++i) {
    if (bins[i] == 0) continue;
    out += std::to_string(i - 255) + " = " + std::to_string(bins[i]) + "\n";
  }
  WriteFileAtomically(e.folders.game.PathForWrite("out.txt"), out);
  e.folders.game.ForgetListings();
}

// testfunc: shows the CD drive setting (empty: the default drive).
void Cmd_testfunc(Engine& e) {
  StopMaintenanceTimer(e);
  MessageBoxSjis(e, "testfunc:", "", BoxButtons::kOk, BoxIcon::kNone);
  StartMaintenanceTimer(e);
}

}  // namespace tavrel
