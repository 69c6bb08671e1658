// The choice wait: options drawn into the text window at the text cursor,
// hovered by the pointer or the arrow keys, picked with a click or Enter.
#include "text/choice.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "core/engine.h"
#include "core/numbers.h"
#include "graphics/box.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "input/input_state.h"
#include "input/keys.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/text_encoding.h"
#include "sound/effects.h"
#include "text/click_wait.h"
#include "text/kinsoku.h"
#include "text/lookback.h"
#include "text/text_layer.h"
#include "text/text_state.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

constexpr uint32_t kArrowRepeatMs = 125;

Rgb8 ToRgb(int32_t rgb) { return Rgb8{rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF}; }

// Where each option starts and how wide the widest one is, for options laid
// out from (column, row): an option wraps to column 0 of the next row when
// the line is full, and the next option starts on a new row.
struct ChoiceLayout {
  std::vector<int32_t> startRow;  // one more entry than options
  int32_t widest = 0;             // in cells, at most a line
};

// How many of the double-byte characters from `from` on are bound to the
// glyph before them: a character that may not end a line takes the next
// one with it, and one that may not begin a line goes with its predecessor.
int32_t BoundAhead(const std::string& text, size_t from) {
  std::vector<uint16_t> ahead;
  for (size_t j = from; j < text.size();) {
    if (IsSjisLead(static_cast<unsigned char>(text[j])) && j + 1 < text.size()) {
      ahead.push_back(SjisCharCode(static_cast<unsigned char>(text[j]), static_cast<unsigned char>(text[j + 1])));
      j += 2;
    } else {
      ++j;
    }
  }
  return CountBoundCharacters(ahead.data(), static_cast<int32_t>(ahead.size()));
}

// Visits the glyph cells of an option (two bytes each; TAB and space bytes
// are skipped) with their cell positions, breaking lines as text output
// does; returns the row the next option starts at.
// Characters per line: the columns, or the rows in vertical writing.
int32_t LineLength(const Engine& e) { return std::max(1, e.text.vertical ? e.text.rows : e.text.columns); }

template <typename Visit>
int32_t WalkOption(const Engine& e, const std::string& text, int32_t column, int32_t row, Visit visit) {
  const int32_t columns = LineLength(e);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    char pair[2] = {text[i], i + 1 < text.size() ? text[i + 1] : ' '};
    i += 2;
    visit(pair, column, row);
    ++column;
    if (int64_t{column} + BoundAhead(text, i) >= columns) {
      column = 0;
      ++row;
    }
  }
  return column != 0 ? row + 1 : row;
}

ChoiceLayout Layout(const Engine& e, const std::vector<std::string>& texts, int32_t column, int32_t row) {
  ChoiceLayout l;
  const int32_t columns = LineLength(e);
  int32_t col = column;
  for (const std::string& text : texts) {
    l.startRow.push_back(row);
    int32_t cells = 0;
    row = WalkOption(e, text, col, row, [&cells](const char*, int32_t, int32_t) { ++cells; });
    l.widest = std::max(l.widest, std::min(cells, columns));
    col = 0;
  }
  l.startRow.push_back(row);
  return l;
}

// Draws one glyph cell at a screen pixel: the cell comes back from the
// composed scene first, so that a highlighted glyph replaces the plain one
// instead of covering it. In the window the cell is recomposed before; the
// menu draws over the darkened scene as it stands and keeps to the screen.
void DrawCell(Engine& e, const char pair[2], int32_t x, int32_t y, const GlyphStyle& style, bool menu) {
  const TextState& t = e.text;
  const int32_t pitchX = menu ? t.choice.menuLook.PitchX() : t.pitchX;
  const int32_t pitchY = menu ? t.choice.menuLook.PitchY() : t.pitchY;
  if (menu) {
    if (x < 0 || y < 0 || x >= e.app.screenWidth || y >= e.app.screenHeight) return;
  } else if (x < t.windowLeft || y < t.windowTop || x > t.windowRight || y > t.windowBottom) {
    return;
  }
  if (!menu) RefreshScene(e, ScreenRect{x, y, x + pitchX - 1, y + pitchY - 1});
  e.graphics->screen.BltFrom(x, y, pitchX, pitchY, e.graphics->scene, x, y);
  RasterizeGlyph(e, pair, x, y, style, false, true);
}

GlyphStyle OptionStyle(const Engine& e, int32_t rgb) {
  GlyphStyle style = WindowGlyphStyle(e);
  style.color = ToRgb(rgb);
  return style;
}

GlyphStyle MenuStyle(const Engine& e, int32_t rgb) {
  const MenuLook& m = e.text.choice.menuLook;
  GlyphStyle style = WindowGlyphStyle(e);
  style.width = m.fontWidth;
  style.height = m.fontHeight;
  style.bold = m.bold;
  style.shadow = m.shadow;
  style.vertical = false;
  style.color = ToRgb(rgb);
  return style;
}

// Draws a text glyph after glyph from the pixel (x, y) along a line, without
// line breaks.
void DrawTextLine(Engine& e, const std::string& text, int32_t x, int32_t y, const GlyphStyle& style, bool menu,
                  int32_t stepX, int32_t stepY) {
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    const char pair[2] = {text[i], i + 1 < text.size() ? text[i + 1] : ' '};
    i += 2;
    DrawCell(e, pair, x, y, style, menu);
    x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + stepX, INT32_MIN, INT32_MAX));
    y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + stepY, INT32_MIN, INT32_MAX));
  }
}

// Where the options of one choice wait stand, how each is drawn and which
// one is under the pointer: in the text window from the text cursor, or, in
// menu form, centred on the screen one under the other.
class ChoiceView {
 public:
  ChoiceView(Engine& e, const std::vector<std::string>& texts, bool menu)
      : e_(e), texts_(texts), menu_(menu), column_(e.text.curCol), row_(e.text.curRow) {
    const int32_t count = static_cast<int32_t>(texts.size());
    if (!menu) {
      layout_ = Layout(e, texts, column_, row_);
      return;
    }
    size_t longest = 0;
    for (const std::string& text : texts) longest = std::max(longest, text.size());
    const MenuLook& m = e.text.choice.menuLook;
    const int64_t half = int64_t{m.PitchX()} * static_cast<int64_t>(longest) / 4;
    menuLeft_ = Clamp32(e.app.screenWidth / 2 - half);
    menuRight_ = Clamp32(e.app.screenWidth / 2 + half);
    for (int32_t i = 0; i < count; ++i)
      menuTop_.push_back(Clamp32(e.app.screenHeight / 2 - int64_t{count / 2 - i} * m.PitchY()));
  }

  int32_t Count() const { return static_cast<int32_t>(texts_.size()); }

  void Draw(int32_t i, bool highlighted) {
    const ChoiceState& c = e_.text.choice;
    const std::string& text = texts_[static_cast<size_t>(i)];
    if (menu_) {
      const GlyphStyle style = MenuStyle(e_, highlighted ? c.menuHighlightColor : c.menuColor);
      DrawTextLine(e_, text, menuLeft_, menuTop_[static_cast<size_t>(i)], style, true, c.menuLook.PitchX(), 0);
      return;
    }
    const GlyphStyle style = OptionStyle(e_, highlighted ? c.highlightColor : c.color);
    WalkOption(e_, text, ColumnOf(i), layout_.startRow[static_cast<size_t>(i)],
               [&](const char* pair, int32_t col, int32_t row) {
                 int32_t x = 0, y = 0;
                 TextCellPosition(e_, col, row, &x, &y);
                 DrawCell(e_, pair, x, y, style, false);
               });
  }

  // The option under the pointer, -1 for none.
  int32_t OptionAt(int32_t x, int32_t y) const {
    const TextState& t = e_.text;
    if (menu_) {
      if (x <= menuLeft_ || x > menuRight_) return -1;
      const int32_t pitchY = t.choice.menuLook.PitchY();
      for (int32_t i = 0; i < Count(); ++i) {
        const int64_t top = menuTop_[static_cast<size_t>(i)];
        if (top <= y && y < top + pitchY) return i;
      }
      return -1;
    }
    if (t.vertical) return VerticalOptionAt(x, y);
    const int64_t left = int64_t{t.textX} + int64_t{column_} * t.pitchX;
    const int64_t right = int64_t{t.textX} + (int64_t{layout_.widest} + column_) * t.pitchX;
    if (x <= left || x > right) return -1;
    for (int32_t i = 0; i < Count(); ++i) {
      const int64_t top = int64_t{t.textY} + int64_t{layout_.startRow[static_cast<size_t>(i)]} * t.pitchY;
      const int64_t next = int64_t{t.textY} + int64_t{layout_.startRow[static_cast<size_t>(i) + 1]} * t.pitchY;
      if (top <= y && y < next) return i;
    }
    return -1;
  }

  // Where the arrow keys put the pointer to hover option i.
  void PointerFor(int32_t i, int32_t* x, int32_t* y) const {
    const TextState& t = e_.text;
    if (menu_) {
      *x = menuLeft_ + 1;
      *y = menuTop_[static_cast<size_t>(i)];
    } else if (t.vertical) {
      TextCellPosition(e_, column_, layout_.startRow[static_cast<size_t>(i)], x, y);
      *x += 1;
      *y += 1;
    } else {
      *x = Clamp32(int64_t{t.textX} + int64_t{column_} * t.pitchX + 1);
      *y = Clamp32(int64_t{t.textY} + int64_t{layout_.startRow[static_cast<size_t>(i)]} * t.pitchY);
    }
  }

 private:

  // Option i's first cell column: the cursor's for the first, 0 after it.
  int32_t ColumnOf(int32_t i) const { return i == 0 ? column_ : 0; }

  // In vertical writing a row is a column of cells from right to left: an
  // option is hovered over the cells of its rows, from the starting column
  // down to the widest option's end.
  int32_t VerticalOptionAt(int32_t x, int32_t y) const {
    const TextState& t = e_.text;
    for (int32_t i = 0; i < Count(); ++i) {
      for (int32_t r = layout_.startRow[static_cast<size_t>(i)]; r < layout_.startRow[static_cast<size_t>(i) + 1];
           ++r) {
        int32_t left = 0, top = 0;
        TextCellPosition(e_, column_, r, &left, &top);
        const int64_t bottom = int64_t{top} + int64_t{layout_.widest} * t.pitchY;
        if (left <= x && x < int64_t{left} + t.pitchX && top <= y && y < bottom) return i;
      }
    }
    return -1;
  }

  Engine& e_;
  const std::vector<std::string>& texts_;
  bool menu_;
  int32_t column_, row_;
  ChoiceLayout layout_;
  int32_t menuLeft_ = 0, menuRight_ = 0;
  std::vector<int32_t> menuTop_;
};

// The menu's backdrop: the scene composed without the text window and
// darkened once by the menu's filter colour, shown whole.
void ShowMenuBackdrop(Engine& e) {
  TextState& t = e.text;
  const bool wanted = t.windowWanted;
  t.windowWanted = false;
  RefreshScene(e);
  t.windowWanted = wanted;
  GraphicsState& g = *e.graphics;
  const Box whole{0, 0, int64_t{e.app.screenWidth} - 1, int64_t{e.app.screenHeight} - 1};
  FilterByColor(g.scene.dib, whole, static_cast<uint32_t>(t.choice.menuLook.filterColor));
  g.screen.BltFrom(0, 0, e.app.screenWidth, e.app.screenHeight, g.scene, 0, 0);
  PresentScreen(e);
}

// The choice wait for the wait service: it animates in the window, and
// --auto-click picks its first option; a menu is never answered by it.
WaitTraits ChoiceWaitTraits(const ChoiceView& view, bool menu) {
  WaitTraits traits{"choice", !menu};
  if (menu || view.Count() == 0) {
    traits.autoClick = WaitTraits::AutoClick::kNever;
    return traits;
  }
  traits.autoClick = WaitTraits::AutoClick::kFirstOption;
  view.PointerFor(0, &traits.optionX, &traits.optionY);
  return traits;
}

}  // namespace

int32_t ChoiceWait(Engine& e, const std::vector<std::string>& texts) {
  TextState& t = e.text;
  InputState& in = e.input;
  const bool menu = t.choice.menuForm;
  const int32_t count = static_cast<int32_t>(texts.size());

  // The shown, hover-change and chosen sounds: the choice voices, or the
  // first, third and fourth menu voices.
  const std::string& shownVoice = menu ? t.choice.menuVoices[0] : t.choice.voices[0];
  const std::string& hoverVoice = menu ? t.choice.menuVoices[2] : t.choice.voices[1];
  const std::string& chosenVoice = menu ? t.choice.menuVoices[3] : t.choice.voices[2];
  PlaySystemSound(e, shownVoice);
  e.wait.waitBroken = false;
  e.wait.skipMode = false;
  if (menu) {
    ShowMenuBackdrop(e);
  } else {
    ShowWindowForChoice(e, false);
  }

  ChoiceView view(e, texts, menu);
  for (int32_t i = 0; i < count; ++i) view.Draw(i, false);

  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  in.leftClick = in.rightClick = false;
  if (!e.switches.kanade) PostMessage(e, Message{MsgKind::kMouseMove, in.mouseX, in.mouseY});

  Waiter waiter(e, ChoiceWaitTraits(view, menu));
  int32_t hovered = -1;
  uint32_t nextRepeat = e.clock().NowMs();
  // The lookback and the window's erasing recompose the window: the options
  // come back with it, the hovered one highlighted.
  auto drawAgain = [&] {
    for (int32_t i = 0; i < count; ++i) view.Draw(i, i == hovered);
  };
  for (;;) {
    if (ResetRequested(e)) return 0;
    // A held arrow key moves the hover again once its repeat time comes.
    if (count > 0 && (KeyHeld(e, vk::kUp) || KeyHeld(e, vk::kDown))) waiter.WakeAt(nextRepeat);
    const bool handled = waiter.Turn().has_value();
    const uint32_t now = e.clock().NowMs();

    const bool up = KeyHeld(e, vk::kUp), down = KeyHeld(e, vk::kDown);
    if ((up || down) && count > 0 && ClockDiff(now, nextRepeat) >= 0) {
      nextRepeat = now + kArrowRepeatMs;
      const int32_t target = up ? (hovered <= 0 ? count - 1 : hovered - 1) : (hovered + 1 >= count ? 0 : hovered + 1);
      view.PointerFor(target, &in.mouseX, &in.mouseY);
      PostMessage(e, Message{MsgKind::kMouseMove, in.mouseX, in.mouseY});
    }

    if (handled && in.lastMessage == MsgKind::kMouseMove) {
      const int32_t under = view.OptionAt(in.mouseX, in.mouseY);
      if (under != hovered) {
        if (under >= 0) PlaySystemSound(e, hoverVoice);
        if (hovered >= 0) view.Draw(hovered, false);
        if (under >= 0) view.Draw(under, true);
        hovered = under;
      }
    }

    if (in.leftClick) {
      in.leftClick = false;
      if (hovered >= 0) break;
    }
    if (!menu && handled && in.lastMessage == MsgKind::kMouseWheel && in.wheelDelta > 0) {
      e.wait.lastWaitKind = 2;
      if (LookbackView(e)) drawAgain();
    }
    if (in.rightClick || KeyHeld(e, vk::kEscape)) {
      WaitForKeyRelease(e, vk::kEscape);
      in.rightClick = false;
      if (menu) PlaySystemSound(e, t.choice.menuVoices[1]);
      if (hovered >= 0) view.Draw(hovered, false);
      if (menu) return -1;
      e.wait.lastWaitKind = 2;
      RightClickMenu(e);
      if (e.wait.rmenuMode == 2 || e.wait.waitBroken || ResetRequested(e) || e.wait.loadInterrupt) return -1;
      drawAgain();
    }
    if (!menu) waiter.Idle();
  }
  PlaySystemSound(e, chosenVoice);
  view.Draw(hovered, false);
  return hovered;
}

void ShowWindowForChoice(Engine& e, bool instant) {
  static const EffectSpec kInstant{1, 0, {}};
  TextState& t = e.text;
  const bool shown = t.windowShown;
  t.windowWanted = true;
  auto grown = [](int32_t edge) { return static_cast<int32_t>(std::min<int64_t>(int64_t{edge} + 2, INT32_MAX)); };
  const ScreenRect area{t.windowLeft, t.windowTop, grown(t.windowRight), grown(t.windowBottom)};
  RefreshScene(e, area);
  RunEffect(e, instant || shown ? kInstant : e.effects.windowEffect, &area);
}

void DrawChoiceTextAt(Engine& e, const std::string& text, int32_t x, int32_t y, int32_t rgb) {
  const TextState& t = e.text;
  DrawTextLine(e, text, x, y, OptionStyle(e, rgb), false, t.vertical ? 0 : t.pitchX, t.vertical ? t.pitchY : 0);
}

}  // namespace tavrel
