// The button commands: defining buttons, their options and the waits.
#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/graphics_state.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "input/buttons.h"
#include "input/input_state.h"
#include "interp/readers.h"
#include "interp/varstore.h"

namespace tavrel {
namespace {

constexpr size_t kImageTagMax = 255;

// Adds a button covering one cell of sprite n, if the sprite has a picture
// (and at least `minCells` cells). With `replace`, a button of the same
// number is overwritten in place.
void AddSpriteButton(Engine& e, int32_t sprite, int32_t number, int32_t minCells, bool replace, bool extended,
                     const std::string& changes) {
  const int n = CheckSpriteNumber(e, sprite);
  const DibImage& img = e.graphics->sprites[static_cast<size_t>(n)];
  if (!img.HasBitmap() || img.cells < minCells) return;
  const SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
  ButtonEntry b;
  b.number = number;
  b.left = s.x;
  b.top = s.y;
  b.width = img.CellWidth();
  b.height = img.dib.height;
  b.sourceX = 0;
  b.sourceY = extended ? -1000 - n : -1 - n;
  b.changes = changes;
  if (replace) {
    for (ButtonEntry& old : e.buttons.table) {
      if (old.number != number) continue;
      b.right = b.left + b.width - 1;
      b.bottom = b.top + b.height - 1;
      old = b;
      return;
    }
  }
  AddButton(e, b);
}

void ReadSpriteButton(Engine& e, int32_t minCells, bool replace) {
  int32_t sprite = ReadExpression(e);
  ExpectComma(e);
  int32_t number = ReadExpression(e);
  AddSpriteButton(e, sprite, number, minCells, replace, false, {});
}

void ReadExtendedButton(Engine& e, int32_t minCells) {
  int32_t sprite = ReadExpression(e);
  ExpectComma(e);
  int32_t number = ReadExpression(e);
  ExpectComma(e);
  StrBuf changes;
  ReadString(e, changes);
  AddSpriteButton(e, sprite, number, minCells, false, true, std::string(changes.view()));
}

void ReadTimeout(Engine& e, bool waitsForVoice) {
  e.buttons.timeout = ReadExpression(e);
  e.buttons.timeoutWaitsForVoice = waitsForVoice;
}

void Wait(Engine& e, const char* message, ButtonWaitMode mode, bool clearOnPositive) {
  const int32_t v = ReadVarTarget(e, '%', "構文エラー", message);
  const int32_t result = ButtonWait(e, mode);
  if (clearOnPositive && result > 0) {
    e.buttons.table.clear();
    e.graphics->button.Release();
    e.buttons.imageTag.clear();
  }
  SetNumVar(e, v, result);
}

}  // namespace

// btndef tag | clear | "": resets the buttons; loads, keeps or releases the button image.
void Cmd_btndef(Engine& e) {
  const int32_t save = e.pos;
  const char c = SkipBlanks(e);
  bool keep = false;
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
    Token t;
    ReadToken(e, t);
    keep = t.view() == "clear";
    if (!keep) e.pos = save;
  }
  ResetButtons(e);
  if (keep) return;
  StrBuf tag;
  ReadString(e, tag);
  e.buttons.imageTag.assign(tag.view().substr(0, kImageTagMax));
  if (e.buttons.imageTag.empty()) {
    e.graphics->button.Release();
    return;
  }
  LoadImageTag(e, e.graphics->button, e.buttons.imageTag);
}

// btn number, x, y, w, h, ox, oy: an image button.
void Cmd_btn(Engine& e) {
  int32_t v[7];
  for (int k = 0; k < 7; ++k) {
    if (k) ExpectComma(e);
    v[k] = ReadExpression(e);
  }
  ButtonEntry b;
  b.number = v[0];
  b.left = v[1];
  b.top = v[2];
  b.width = v[3];
  b.height = v[4];
  b.sourceX = v[5] < 0 ? 0 : v[5];
  b.sourceY = v[6] < 0 ? 0 : v[6];
  AddButton(e, b);
}

void Cmd_spbtn(Engine& e) { ReadSpriteButton(e, 1, false); }
void Cmd_existspbtn(Engine& e) { ReadSpriteButton(e, 1, false); }
void Cmd_spbtn2(Engine& e) { ReadSpriteButton(e, 1, true); }
void Cmd_cellcheckspbtn(Engine& e) { ReadSpriteButton(e, 2, false); }
void Cmd_exbtn(Engine& e) { ReadExtendedButton(e, 1); }
void Cmd_cellcheckexbtn(Engine& e) { ReadExtendedButton(e, 2); }

// exbtn_d changes: the sprite changes shown while no extended button is hovered.
void Cmd_exbtn_d(Engine& e) {
  StrBuf changes;
  ReadString(e, changes);
  e.buttons.defaultChanges.assign(changes.view());
}

// delbtn n: buttons of that number are moved out of reach.
void Cmd_delbtn(Engine& e) {
  const int32_t n = ReadExpression(e);
  for (ButtonEntry& b : e.buttons.table) {
    if (b.number != n) continue;
    b.left = 999;
    b.right = b.left + b.width - 1;
  }
}

// btncancel n: the last n buttons are removed.
void Cmd_btncancel(Engine& e) {
  const int32_t n = ReadExpression(e);
  std::vector<ButtonEntry>& t = e.buttons.table;
  if (n <= 0) return;
  t.resize(static_cast<size_t>(n) >= t.size() ? 0 : t.size() - static_cast<size_t>(n));
}

void Cmd_btnarea(Engine& e) { e.buttons.area = ReadExpression(e); }
void Cmd_btndown(Engine& e) { e.buttons.returnOnPress = ReadExpression(e); }
void Cmd_maskbtn(Engine& e) { e.buttons.maskNumber = ReadExpression(e); }
void Cmd_transbtn(Engine& e) { e.buttons.transparentHit = true; }
void Cmd_spclclk(Engine& e) { e.buttons.spaceClicks = true; }
void Cmd_btntime(Engine& e) { ReadTimeout(e, false); }
void Cmd_btntimer(Engine& e) { ReadTimeout(e, false); }
void Cmd_btntime2(Engine& e) { ReadTimeout(e, true); }

void Cmd_btnwait(Engine& e) { Wait(e, "btnwaitの第一引数は数字変数です。", ButtonWaitMode::kPlain, true); }
void Cmd_btnwait2(Engine& e) { Wait(e, "btnwaitの第一引数は数字変数です。", ButtonWaitMode::kPlain, false); }
void Cmd_textbtnwait(Engine& e) { Wait(e, "textbtnwaitの第一引数は数字変数です。", ButtonWaitMode::kText, false); }
void Cmd_selectbtnwait(Engine& e) {
  Wait(e, "selectbtnwaitの第一引数は数字変数です。", ButtonWaitMode::kSelect, false);
}

void Cmd_getbtntimer(Engine& e) {
  const int32_t v = ReadVarTarget(e, '%', "構文エラー", "getbtntimerの第一引数は数字変数です。");
  SetNumVar(e, v, e.buttons.lastTime);
}

// spstr changes: the sprite changes of an extended button, at once.
void Cmd_spstr(Engine& e) {
  StrBuf changes;
  ReadString(e, changes);
  std::string copy(changes.view());
  ApplySpriteChanges(e, copy);
}

}  // namespace tavrel
