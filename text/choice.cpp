// The choice wait: options drawn into the text window at the text cursor,
// hovered by the pointer or the arrow keys, picked with a click or Enter.
#include "text/choice.h"

#include <algorithm>
#include <climits>
#include <string_view>

#include "app/engine.h"
#include "platform/text_encoding.h"
#include "text/kinsoku.h"
#include "app/message_pump.h"
#include "platform/clock/clock.h"
#include "graphics/animation.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "text/click_wait.h"
#include "text/lookback.h"
#include "text/text_window.h"

namespace tavrel {
namespace {

constexpr uint32_t kArrowRepeatMs = 125;

bool ResetRequested(const Engine& e) { return e.flags.menuResetRequest || e.flags.sysMenuResetRequest; }

Rgb8 ToRgb(int32_t rgb) { return Rgb8{rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF}; }

// Where each option starts and how wide the widest one is, for options laid
// out from (column, row): an option wraps to column 0 of the next row when
// the line is full, and the next option starts on a new row.
struct ChoiceLayout {
  std::vector<int32_t> startRow;  // one more entry than options
  int32_t widest = 0;             // in cells, at most Columns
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
template <typename Visit>
int32_t WalkOption(const Engine& e, const std::string& text, int32_t column, int32_t row, Visit visit) {
  const int32_t columns = std::max(1, e.text.columns);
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
  const int32_t columns = std::max(1, e.text.columns);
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
// instead of covering it; glyphs outside the window are left out.
void DrawCell(Engine& e, const char pair[2], int32_t x, int32_t y, const GlyphStyle& style) {
  const TextState& t = e.text;
  if (x < t.windowLeft || y < t.windowTop || x > t.windowRight || y > t.windowBottom) return;
  const ScreenRect cell{x, y, x + t.pitchX - 1, y + t.pitchY - 1};
  RefreshScene(e, cell);
  e.graphics->screen.BltFrom(x, y, t.pitchX, t.pitchY, e.graphics->scene, x, y);
  RasterizeGlyph(e, pair, x, y, style, false, true);
}

GlyphStyle OptionStyle(const Engine& e, int32_t rgb) {
  GlyphStyle style = WindowGlyphStyle(e);
  style.color = ToRgb(rgb);
  return style;
}

void DrawOption(Engine& e, const std::string& text, int32_t column, int32_t row, int32_t rgb) {
  const GlyphStyle style = OptionStyle(e, rgb);
  WalkOption(e, text, column, row, [&](const char* pair, int32_t c, int32_t r) {
    int32_t x = 0, y = 0;
    TextCellPosition(e, c, r, &x, &y);
    DrawCell(e, pair, x, y, style);
  });
}

}  // namespace

int32_t ChoiceWait(Engine& e, const std::vector<std::string>& texts) {
  TextState& t = e.text;
  ChoiceState& c = t.choice;
  InputState& in = e.input;
  const int32_t column = t.curCol;
  const int32_t row = t.curRow;
  const int32_t count = static_cast<int32_t>(texts.size());

  e.wait.waitBroken = false;
  e.wait.skipMode = false;
  ShowWindowForChoice(e, false);

  const ChoiceLayout layout = Layout(e, texts, column, row);
  // Option i's first cell column: the cursor's for the first, 0 after it.
  auto columnOf = [column](int32_t i) { return i == 0 ? column : 0; };
  for (int32_t i = 0; i < count; ++i) DrawOption(e, texts[i], columnOf(i), layout.startRow[i], c.color);

  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  in.leftClick = in.rightClick = false;
  if (!e.switches.kanade) PostMessage(e, Message{MsgKind::kMouseMove, in.mouseX, in.mouseY});

  auto optionAt = [&](int32_t x, int32_t y) {
    const int32_t left = t.textX + column * t.pitchX;
    const int32_t right = t.textX + (layout.widest + column) * t.pitchX;
    if (x <= left || x > right) return -1;
    for (int32_t i = 0; i < count; ++i) {
      if (t.textY + layout.startRow[i] * t.pitchY <= y && y < t.textY + layout.startRow[i + 1] * t.pitchY) return i;
    }
    return -1;
  };

  int32_t hovered = -1;
  uint32_t nextRepeat = e.clock().NowMs();
  for (;;) {
    if (ResetRequested(e)) return 0;
    const bool handled = PumpMessageAndSleep(e);
    const uint32_t now = e.clock().NowMs();

    const bool up = KeyHeld(e, vk::kUp), down = KeyHeld(e, vk::kDown);
    if ((up || down) && count > 0 && ClockDiff(now, nextRepeat) >= 0) {
      nextRepeat = now + kArrowRepeatMs;
      int32_t target = up ? (hovered <= 0 ? count - 1 : hovered - 1) : (hovered + 1 >= count ? 0 : hovered + 1);
      in.mouseX = t.textX + column * t.pitchX + 1;
      in.mouseY = t.textY + layout.startRow[target] * t.pitchY;
      PostMessage(e, Message{MsgKind::kMouseMove, in.mouseX, in.mouseY});
    }

    if (handled && in.lastMessage == MsgKind::kMouseMove) {
      const int32_t under = optionAt(in.mouseX, in.mouseY);
      if (under != hovered) {
        if (hovered >= 0) DrawOption(e, texts[hovered], columnOf(hovered), layout.startRow[hovered], c.color);
        if (under >= 0) {
          DrawOption(e, texts[under], columnOf(under), layout.startRow[under], c.highlightColor);
        }
        hovered = under;
      }
    }

    if (in.leftClick) {
      in.leftClick = false;
      if (hovered >= 0) break;
    }
    if (handled && in.lastMessage == MsgKind::kMouseWheel && in.wheelDelta > 0) {
      e.wait.lastWaitKind = 2;
      LookbackView(e);
    }
    if (in.rightClick || KeyHeld(e, vk::kEscape)) {
      while (KeyHeld(e, vk::kEscape)) PumpMessageAndSleep(e);
      in.rightClick = false;
      if (hovered >= 0) DrawOption(e, texts[hovered], columnOf(hovered), layout.startRow[hovered], c.color);
      e.wait.lastWaitKind = 2;
      RightClickMenu(e);
      if (e.wait.rmenuMode == 2 || e.wait.waitBroken || ResetRequested(e) || e.wait.loadInterrupt) return -1;
    }
    AdvanceAnimations(e);
  }
  DrawOption(e, texts[hovered], columnOf(hovered), layout.startRow[hovered], c.color);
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
  const GlyphStyle style = OptionStyle(e, rgb);
  const TextState& t = e.text;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      ++i;
      continue;
    }
    const char pair[2] = {text[i], i + 1 < text.size() ? text[i + 1] : ' '};
    i += 2;
    DrawCell(e, pair, x, y, style);
    if (t.vertical) {
      y += t.pitchY;
    } else {
      x += t.pitchX;
    }
  }
}

}  // namespace tavrel
