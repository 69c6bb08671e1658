// The commands of the text window: its geometry, background and font, its
// visibility, the erase mode, writing direction, the colour palette, and
// the sprites that show text laid out as in the window.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "interp/readers.h"
#include "platform/text_encoding.h"
#include "text/lookback.h"
#include "text/text_layer.h"
#include "text/text_state.h"
#include "text/text_window.h"

namespace tavrel {
namespace {

// A colour argument: `#rrggbb` written directly, or a string that holds one.
// True when it was a colour; otherwise the string is left in *text.
bool ReadColorOrString(Engine& e, int32_t* rgb, StrBuf* text) {
  if (SkipBlanks(e) == '#') {
    *rgb = ReadColor(e, e.script.data() + e.pos + 1);
    e.pos += 7;
    return true;
  }
  ReadString(e, *text);
  if (text->length >= 7 && text->text[0] == '#') {
    *rgb = ReadColor(e, text->text + 1);
    return true;
  }
  return false;
}

int32_t ReadColorArgument(Engine& e) {
  int32_t rgb = 0;
  StrBuf text;
  if (!ReadColorOrString(e, &rgb, &text)) {
    ShowErrorF(e, "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
  }
  return rgb;
}

// The window's background: a colour filter, or a picture whose size makes
// the rectangle's right and bottom edges when `fitRect`.
void SetWindowColor(Engine& e, int32_t rgb) {
  e.text.windowColor = rgb;
  e.text.windowImageName.clear();
  e.graphics->window.Release();
}

void SetWindowImage(Engine& e, std::string_view tag, bool fitRect) {
  TextState& t = e.text;
  DibImage& image = e.graphics->window;
  t.windowColor = -1;
  t.windowImageName.assign(tag);
  LoadImageTag(e, image, tag);
  // The compositor draws this picture from several threads at once: its
  // cell is settled here, so that drawing it only reads it.
  if (image.cells < 1) image.cells = 1;
  if (image.cell >= image.cells) image.cell = image.cells - 1;
  if (fitRect) {
    t.windowRight = static_cast<int32_t>(int64_t{t.windowLeft} + image.CellWidth() - 1);
    t.windowBottom = static_cast<int32_t>(int64_t{t.windowTop} + (image.HasBitmap() ? image.dib.height : 0) - 1);
  }
}

// setwindow and setwindow3: the eleven numbers, then a colour with the
// rectangle, or a picture with its top-left.
void SetWindow(Engine& e, bool clearLookback) {
  int32_t v[11];
  v[0] = ReadExpression(e);
  for (int i = 1; i < 11; ++i) v[i] = ReadNextNumber(e);
  ExpectComma(e);
  int32_t rgb = 0;
  StrBuf image;
  const bool color = ReadColorOrString(e, &rgb, &image);
  int32_t rect[4] = {0, 0, 0, 0};
  for (int i = 0; i < (color ? 4 : 2); ++i) rect[i] = ReadNextNumber(e);

  ForceHideTextWindow(e);
  ClearTextWindow(e);
  if (clearLookback) LookbackClear(e);
  TextState& t = e.text;
  t.textX = v[0];
  t.textY = v[1];
  t.columns = v[2];
  t.rows = v[3];
  t.fontWidth = v[4];
  t.fontHeight = v[5];
  t.pitchX = static_cast<int32_t>(static_cast<uint32_t>(v[4]) + static_cast<uint32_t>(v[6]));
  t.pitchY = static_cast<int32_t>(static_cast<uint32_t>(v[5]) + static_cast<uint32_t>(v[7]));
  t.speed = v[8];
  t.bold = v[9] != 0;
  t.shadow = v[10] != 0;
  if (t.columns < 0 || t.rows < 0) ShowErrorF(e, "エラー", "setwindowの縦横文字数指定が間違っています。");
  t.windowLeft = rect[0];
  t.windowTop = rect[1];
  if (color) {
    SetWindowColor(e, rgb);
    t.windowRight = rect[2];
    t.windowBottom = rect[3];
  } else {
    SetWindowImage(e, image.view(), true);
  }
  PresentScreen(e);
}

// The window rectangle widened by `grow` at the right and bottom.
ScreenRect GrownWindow(const TextState& t, int32_t grow) {
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return ScreenRect{t.windowLeft, t.windowTop, clamp(int64_t{t.windowRight} + grow),
                    clamp(int64_t{t.windowBottom} + grow)};
}

// texthide and textshow: the window's area recomposed and brought in with
// the window effect.
void RecomposeWindow(Engine& e) {
  const ScreenRect r = GrownWindow(e.text, 1);
  RefreshScene(e, r);
  RunEffect(e, e.effects.windowEffect, &r);
}

// ---------------------------------------------------------------------------
// Sprites of text (logsp and its kin).

// Characters that may not end a line and that may not begin one.
const std::string& NoLineEnd() {
  static const std::string s = Utf8ToSjis("（［｛「『");
  return s;
}
const std::string& NoLineStart() {
  static const std::string s = Utf8ToSjis("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』");
  return s;
}
bool InPairSet(const std::string& set, const char* pair) {
  for (size_t i = 0; i + 1 < set.size(); i += 2) {
    if (set[i] == pair[0] && set[i + 1] == pair[1]) return true;
  }
  return false;
}

// One character of a text sprite's text: a double-byte character or two
// single bytes, and whether ruby is written with it.
struct LaidChar {
  char pair[2] = {0, 0};
  int32_t rubyGroup = -1;  // index into the ruby list, -1 = none
};
struct RubyText {
  std::string text;
  int32_t firstChar = 0, chars = 0;
};

// Splits the text into characters: blanks are left out, `(base/ruby)` gives
// the base characters and remembers the ruby over them.
void SplitText(std::string_view text, std::vector<LaidChar>* chars, std::vector<RubyText>* rubies) {
  size_t i = 0;
  int32_t group = -1;
  bool inRuby = false;
  while (i < text.size() && text[i] != 0) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    if (c == '(' && group < 0) {
      rubies->push_back(RubyText{{}, static_cast<int32_t>(chars->size()), 0});
      group = static_cast<int32_t>(rubies->size()) - 1;
      ++i;
      continue;
    }
    if (c == '/' && group >= 0 && !inRuby) {
      inRuby = true;
      ++i;
      continue;
    }
    if (c == ')' && group >= 0) {
      RubyText& r = (*rubies)[static_cast<size_t>(group)];
      r.chars = static_cast<int32_t>(chars->size()) - r.firstChar;
      group = -1;
      inRuby = false;
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || text[i + 1] == 0) break;  // half a character at the end
    if (inRuby) {
      (*rubies)[static_cast<size_t>(group)].text.append(text.data() + i, 2);
    } else {
      LaidChar lc;
      lc.pair[0] = text[i];
      lc.pair[1] = text[i + 1];
      lc.rubyGroup = group;
      chars->push_back(lc);
    }
    i += 2;
  }
  if (group >= 0) {
    RubyText& r = (*rubies)[static_cast<size_t>(group)];
    r.chars = static_cast<int32_t>(chars->size()) - r.firstChar;
  }
}

// A cell of the sprite's picture: its left edge and size.
struct PictureCell {
  int64_t left = 0;
  int32_t width = 0, height = 0;
};

// Builds the picture of a text sprite into `image`: one cell per colour,
// each the text image followed by its mask. Lines wrap at the window's
// line length; a character that may not end a line, or one followed by a
// character that may not begin one, moves to the next line when it would
// take the last cell. Text past the last line is left out. Ruby (with
// rubyon) stands over its base, spread evenly over it.
void BuildLogSprite(Engine& e, DibImage& image, std::string_view text, const std::vector<int32_t>& colors) {
  const TextState& t = e.text;
  const bool vertical = t.vertical;
  const int32_t cells = std::max<int32_t>(1, static_cast<int32_t>(colors.size()));
  int64_t w = int64_t{t.columns} * t.pitchX, h = int64_t{t.rows} * t.pitchY;
  if (t.shadow) {
    if (t.shadeDistanceSet) {
      w += t.shadeDx;
      h += t.shadeDy;
    } else {
      w += 1;
    }
  }
  w += 2;
  h += 2;
  image.Reset();
  image.premultiplied = true;
  image.transMode = kTransAlphaMask;
  image.cells = cells;
  image.cell = 0;
  image.animMode = kAnimNone;
  image.interval = 9999;
  image.alpha = 255;
  image.lastTick = e.clock().NowMs();
  const int64_t pictureWidth = 2 * w * cells;
  if (w <= 0 || h <= 0 || pictureWidth > INT32_MAX || h > INT32_MAX) return;
  if (!image.dib.Create(static_cast<int32_t>(pictureWidth), static_cast<int32_t>(h), 24)) return;
  DibSection& dib = image.dib;
  // The masks start white: nothing of the sprite covers the scene yet.
  for (int32_t k = 0; k < cells; ++k) {
    const size_t left = static_cast<size_t>((2 * k + 1) * w) * 3;
    for (int32_t y = 0; y < dib.height; ++y) std::memset(dib.Row(y) + left, 255, static_cast<size_t>(w) * 3);
  }

  std::vector<LaidChar> chars;
  std::vector<RubyText> rubies;
  SplitText(text, &chars, &rubies);

  GlyphStyle style = WindowGlyphStyle(e);
  GlyphStyle rubyStyle = style;
  rubyStyle.ruby = true;
  rubyStyle.width = t.rubyWidth == -1 ? t.fontWidth / 2 : t.rubyWidth;
  rubyStyle.height = t.rubyHeight == -1 ? t.fontHeight / 2 : t.rubyHeight;
  if (!t.rubyFace.empty()) rubyStyle.face = t.rubyFace;
  const int32_t lineLength = vertical ? t.rows : t.columns;
  const int32_t lines = vertical ? t.columns : t.rows;

  // Cell positions inside a text image.
  auto place = [&](int32_t col, int32_t line, int64_t* x, int64_t* y) {
    if (vertical) {
      *x = int64_t{t.pitchX} * (int64_t{t.columns} - line - 1);
      *y = int64_t{t.pitchY} * col;
      if (t.rubyOn) *x += int64_t{t.fontWidth} - t.pitchX;
    } else {
      *x = int64_t{t.pitchX} * col;
      *y = int64_t{t.pitchY} * line;
      if (t.rubyOn) *y += int64_t{t.pitchY} - t.fontHeight;
    }
  };
  auto blend = [&](const uint8_t* coverage, const GlyphStyle& s, int64_t x, int64_t y) {
    const GlyphShadow shadow = ShadowFormOf(e, s);
    for (int32_t k = 0; k < cells; ++k) {
      const int64_t colorLeft = 2 * k * w, maskLeft = (2 * k + 1) * w;
      const uint32_t rgb = k < static_cast<int32_t>(colors.size()) ? static_cast<uint32_t>(colors[static_cast<size_t>(k)])
                                                                    : 0xFFFFFFu;
      const Rgb8 color{static_cast<int32_t>(rgb >> 16 & 0xFF), static_cast<int32_t>(rgb >> 8 & 0xFF),
                       static_cast<int32_t>(rgb & 0xFF)};
      BlendGlyph(dib, GlyphTarget{colorLeft, 0, colorLeft + w - 1, h - 1}, coverage, s.width, s.height,
                 colorLeft + x, y, color, shadow, t.shadeDx, t.shadeDy, nullptr);
      BlendGlyph(dib, GlyphTarget{maskLeft, 0, maskLeft + w - 1, h - 1}, coverage, s.width, s.height, maskLeft + x, y,
                 Rgb8{0, 0, 0}, shadow, t.shadeDx, t.shadeDy, nullptr);
    }
  };

  // Where each character went (line -1: left out).
  std::vector<std::pair<int32_t, int32_t>> at(chars.size(), {0, -1});
  int32_t col = 0, line = 0;
  for (size_t i = 0; i < chars.size() && line < lines; ++i) {
    if (lineLength <= 0) break;
    if (col >= lineLength) {
      col = 0;
      ++line;
    } else if (col == lineLength - 1 && col > 0) {
      const bool bound = InPairSet(NoLineEnd(), chars[i].pair) ||
                         (i + 1 < chars.size() && InPairSet(NoLineStart(), chars[i + 1].pair));
      if (bound) {
        col = 0;
        ++line;
      }
    }
    if (line >= lines) break;
    at[i] = {col, line};
    const uint8_t* coverage = GlyphCoverage(e, chars[i].pair, style);
    if (coverage != nullptr) {
      int64_t x = 0, y = 0;
      place(col, line, &x, &y);
      blend(coverage, style, x, y);
    }
    ++col;
  }

  if (!t.rubyOn) return;
  for (const RubyText& r : rubies) {
    const int32_t nr = static_cast<int32_t>(r.text.size() / 2);
    if (r.chars <= 0 || nr <= 0) continue;
    const auto first = at[static_cast<size_t>(r.firstChar)];
    if (first.second < 0) continue;
    int64_t x = 0, y = 0;
    place(first.first, first.second, &x, &y);
    const int64_t span = int64_t{r.chars} * (vertical ? t.pitchY : t.pitchX);
    const int64_t size = vertical ? rubyStyle.height : rubyStyle.width;
    const int64_t advance = span / nr;
    const int64_t inset = advance > size ? (advance - size) / 2 : 0;
    for (int32_t k = 0; k < nr; ++k) {
      const uint8_t* coverage = GlyphCoverage(e, r.text.data() + 2 * k, rubyStyle);
      if (coverage == nullptr) continue;
      if (vertical) {
        blend(coverage, rubyStyle, x + t.fontWidth, y + k * advance + inset);
      } else {
        blend(coverage, rubyStyle, x + k * advance + inset, y - rubyStyle.height);
      }
    }
  }
}

// logsp, logsph, logsp2, logsph2: sprite n, the text, x, y, for the "2"
// forms the font size and spacing, then the colours.
void LogSprite(Engine& e, bool visible, bool ownFont) {
  HideTextWindowForPictureChange(e);
  const int32_t n = CheckSpriteNumber(e, ReadExpression(e));
  ExpectComma(e);
  StrBuf text;
  ReadString(e, text);
  const int32_t x = ReadNextNumber(e), y = ReadNextNumber(e);
  int32_t font[4] = {0, 0, 0, 0};
  if (ownFont) {
    for (int32_t& v : font) v = ReadNextNumber(e);
  }
  std::vector<int32_t> colors;
  while (SkipBlanks(e) == ',') {
    ExpectComma(e);
    colors.push_back(ReadColorArgument(e));
  }

  SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
  DibImage& image = e.graphics->sprites[static_cast<size_t>(n)];
  if (s.visible && !s.tag.empty()) MarkSpriteDirty(e, n);
  TextState& t = e.text;
  const int32_t saved[4] = {t.fontWidth, t.fontHeight, t.pitchX, t.pitchY};
  if (ownFont) {
    t.fontWidth = font[0];
    t.fontHeight = font[1];
    t.pitchX = static_cast<int32_t>(static_cast<uint32_t>(font[0]) + static_cast<uint32_t>(font[2]));
    t.pitchY = static_cast<int32_t>(static_cast<uint32_t>(font[1]) + static_cast<uint32_t>(font[3]));
  }
  BuildLogSprite(e, image, text.view(), colors);
  t.fontWidth = saved[0];
  t.fontHeight = saved[1];
  t.pitchX = saved[2];
  t.pitchY = saved[3];
  // The marker tag: saves store such a sprite as empty.
  image.tag = "bklg";
  s.tag = "bklg";
  s.x = x;
  s.y = y;
  s.visible = visible;
  if (visible) MarkSpriteDirty(e, n);
}

}  // namespace

// setwindow x, y, columns, rows, font w, h, spacing x, y, speed, bold,
// shadow, #colour, left, top, right, bottom (or "picture", left, top).
void Cmd_setwindow(Engine& e) { SetWindow(e, true); }
// The same, keeping the lookback history.
void Cmd_setwindow3(Engine& e) { SetWindow(e, false); }

// setwindow2 #colour (or "picture"): only the background, the rectangle
// kept; the window is shown at once.
void Cmd_setwindow2(Engine& e) {
  int32_t rgb = 0;
  StrBuf image;
  const bool color = ReadColorOrString(e, &rgb, &image);
  TextState& t = e.text;
  t.windowWanted = t.windowShown = false;
  if (color) {
    SetWindowColor(e, rgb);
  } else {
    SetWindowImage(e, image.view(), false);
  }
  t.windowWanted = true;
  const ScreenRect r = GrownWindow(t, 2);
  RefreshScene(e, r);
  RunEffect(e, EffectSpec{1, 0, {}}, &r);
  PresentScreen(e);
}

void Cmd_textoff(Engine& e) {
  for (int32_t n : e.scene.windowChips) {
    SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
    if (s.visible && !s.tag.empty()) MarkSpriteDirty(e, n);
    s.visible = false;
  }
  ForceHideTextWindow(e);
}

void Cmd_texton(Engine& e) {
  TextState& t = e.text;
  // The window's area and the chips' areas join the dirty rectangle, as
  // hiding does, so that chips outside the window come in with it.
  for (int32_t n : e.scene.windowChips) {
    SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
    s.visible = true;
    if (!s.tag.empty()) MarkSpriteDirty(e, n);
  }
  const ScreenRect window = GrownWindow(t, 1);
  AddDirty(e, window.left, window.top, window.right, window.bottom);
  const ScreenRect area = e.scene.dirty;
  t.windowWanted = true;
  RefreshScene(e, area);
  RunEffect(e, e.effects.windowEffect, &area);
}

void Cmd_textclear(Engine& e) {
  LookbackCommit(e);
  ClearTextWindow(e);
}

void Cmd_textcommit(Engine& e) { LookbackCommit(e); }

void Cmd_textmode(Engine& e) {
  const int32_t n = ReadExpression(e);
  ForceHideTextWindow(e);
  e.text.textMode = n;
}

void Cmd_texthide(Engine& e) {
  e.text.textHidden = true;
  RecomposeWindow(e);
}

void Cmd_textshow(Engine& e) {
  e.text.textHidden = false;
  RecomposeWindow(e);
}

void Cmd_erasetextwindow(Engine& e) {
  const int32_t n = ReadExpression(e);
  TextState& t = e.text;
  t.eraseMode = n == 2 ? 1 : n;
  t.eraseModeKeepOnSome = n == 2;
}

void Cmd_setfont(Engine& e) {
  StrBuf face;
  ReadString(e, face);
  e.text.setFontFace.assign(face.view());
}

void Cmd_defaultfont(Engine& e) {
  StrBuf face;
  ReadString(e, face);
  e.text.defaultFontFace.assign(face.view());
}

// spfont face, width, height, spacing x, spacing y, bold, shadow.
void Cmd_spfont(Engine& e) {
  StrBuf face;
  ReadString(e, face);
  int32_t v[6];
  for (int32_t& x : v) x = ReadNextNumber(e);
  TextState& t = e.text;
  t.spriteFontFace.assign(face.view());
  t.spriteFontWidth = v[0];
  t.spriteFontHeight = v[1];
  t.spriteFontPitchX = static_cast<int32_t>(static_cast<uint32_t>(v[0]) + static_cast<uint32_t>(v[2]));
  t.spriteFontPitchY = static_cast<int32_t>(static_cast<uint32_t>(v[1]) + static_cast<uint32_t>(v[3]));
  t.spriteFontBold = v[4] != 0;
  t.spriteFontShadow = v[5] != 0;
}

// tateyoko n: vertical writing requested; at once on an empty page.
void Cmd_tateyoko(Engine& e) {
  TextState& t = e.text;
  t.verticalRequest = ReadExpression(e) != 0;
  if (t.curCol == 0 && t.curRow == 0) t.vertical = t.verticalRequest;
}

void Cmd_zenkakko(Engine& e) { e.text.zenkakko = true; }

void Cmd_indent(Engine& e) { e.text.indent = ReadExpression(e); }

void Cmd_setcolor(Engine& e) {
  const int32_t n = ReadExpression(e);
  ExpectComma(e);
  const int32_t rgb = ReadColorArgument(e);
  if (n < 0 || n > 255) ShowErrorF(e, "エラー", "setcolorの番号は0-255です");
  e.text.colorPalette[static_cast<size_t>(n)] = rgb;
}

void Cmd_logsp(Engine& e) { LogSprite(e, true, false); }
void Cmd_logsph(Engine& e) { LogSprite(e, false, false); }
void Cmd_logsp2(Engine& e) { LogSprite(e, true, true); }
void Cmd_logsph2(Engine& e) { LogSprite(e, false, true); }

}  // namespace tavrel
