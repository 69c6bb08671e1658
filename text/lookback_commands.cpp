// Lookback commands: recording, the page limit, the viewer's colour and
// buttons, the right click, and the current page's text.
#include <algorithm>

#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/image_loader.h"
#include "graphics/scene.h"
#include "interp/readers.h"
#include "text/lookback.h"
#include "text/text_state.h"

namespace tavrel {

// maxkaisoupage n: at most n committed pages are kept.
void Cmd_maxkaisoupage(Engine& e) { e.lookback.maxPages = ReadExpression(e); }

void Cmd_lookbackon(Engine& e) { e.lookback.recording = true; }
void Cmd_lookbackoff(Engine& e) { e.lookback.recording = false; }
void Cmd_lookbackflush(Engine& e) { LookbackClear(e); }

// lookbackcolor #rrggbb: the colour of the viewer's text.
void Cmd_lookbackcolor(Engine& e) {
  SkipBlanks(e);
  const char* at = e.script.data() + e.pos;
  if (*at != '#') ShowErrorF(e, "エラー", "lookbackcolorのパラメータは#rrggbbの色指定です。");
  const int32_t rgb = ReadColor(e, at + 1);
  e.pos += 7;
  e.lookback.color = Rgb8{rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
}

// lookbackbutton up hovered, up normal, down hovered, down normal: the
// pictures of the page buttons, loaded now.
void Cmd_lookbackbutton(Engine& e) {
  for (int i = 0; i < 4; ++i) {
    if (i > 0) ExpectComma(e);
    StrBuf tag;
    ReadString(e, tag);
    const size_t k = static_cast<size_t>(i);
    e.lookback.buttonTags[k] = tag.view();
    LoadImageTag(e, e.graphics->lookbackButtons[k], tag.view());
  }
}

// lookbacksp up, down: these sprites are the page buttons (cell 0 normal,
// cell 1 hovered) instead of the button pictures.
void Cmd_lookbacksp(Engine& e) {
  const int32_t up = CheckSpriteNumber(e, ReadExpression(e));
  ExpectComma(e);
  const int32_t down = CheckSpriteNumber(e, ReadExpression(e));
  e.lookback.upSprite = up;
  e.lookback.downSprite = down;
}

// rlookback: the right click opens the viewer.
void Cmd_rlookback(Engine& e) { e.wait.rmenuMode = -1; }

// gettext $v: the current page's text without its line feeds.
void Cmd_gettext(Engine& e) {
  const int32_t n = ReadVarTarget(e, '$', "構文エラー", "gettextの引数は文字変数です。");
  std::string text = e.lookback.page;
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  e.vars.str[n] = std::move(text);
}

}  // namespace tavrel
