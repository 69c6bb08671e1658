#include "text/print_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/engine.h"
#include "core/numbers.h"
#include "debug/show_error.h"
#include "graphics/present.h"
#include "input/keys.h"
#include "interp/call_stack.h"
#include "interp/interp_state.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/text_encoding.h"
#include "save/save_point.h"
#include "text/click_wait.h"
#include "text/kinsoku.h"
#include "text/lookback.h"
#include "text/text_layer.h"
#include "text/text_state.h"
#include "text/text_window.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

// The full-width space that stands for one cell of indent on the lookback page.
constexpr char kFullWidthSpace[2] = {'\x81', '\x40'};

// How far the look-ahead of line breaking and automatic waits reads.
constexpr int kLookAheadChars = 128;

inline int32_t SaturatingAdd(int32_t a, int64_t b) { return Clamp32(int64_t{a} + b); }

// One call of PrintTextLine.
class LinePrinter {
 public:
  LinePrinter(Engine& e, std::string_view text) : e_(e), t_(e.text), text_(text) {}

  void Run();

 private:
  enum class Flow { kGoOn, kStop };
  enum class RubyPart { kNone, kBase, kText };

  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }
  unsigned char UAt(size_t i) const { return static_cast<unsigned char>(At(i)); }

  // A run of decimal digits at i (none gives 0), saturated; i moves past it.
  int32_t ReadDigits(size_t& i) const {
    int64_t n = 0;
    while (At(i) >= '0' && At(i) <= '9') {
      n = std::min<int64_t>(n * 10 + (At(i) - '0'), INT32_MAX);
      ++i;
    }
    return static_cast<int32_t>(n);
  }

  int32_t CharSpeed() const {
    return t_.speed == -1 ? t_.menuSpeeds[static_cast<size_t>(std::clamp(t_.menuSpeedIndex, 0, 2))] : t_.speed;
  }

  // The window's font for the coming glyphs, with its own copy of the face:
  // a page clear replaces FontFace while a line may still be printing.
  void MakeFont() {
    style_ = WindowGlyphStyle(e_);
    faceLength_ = std::min(style_.face.size(), sizeof face_);
    std::memcpy(face_, style_.face.data(), faceLength_);
    style_.face = Face();
  }
  std::string_view Face() const { return {face_, faceLength_}; }

  // The pen at the text cursor's cell, moved for the ruby above the line.
  void PenToCursor() {
    TextCellPixel(t_, t_.curCol, t_.curRow, &penX_, &penY_);
    if (t_.rubyOn) {
      if (t_.vertical) {
        penX_ += int64_t{t_.fontWidth} - t_.pitchX;
      } else {
        penY_ += int64_t{t_.pitchY} - t_.fontHeight;
      }
    }
  }

  // Text printed at once is drawn without being shown; a line that ends
  // without a wait shows it here, so that a timed wait or a command after
  // it does not leave it unseen.
  void ShowInstantText() {
    if (instant_) PresentScreen(e_);
  }

  void Glyph(size_t i);
  void PaceCharacter(uint32_t start);
  void LineBreakAndWrap();
  Flow AfterGlyph(size_t next);
  Flow Wait(int kind, size_t rewind);
  void RubyStart(size_t i);
  void RubyEnd();
  void DrawRuby();

  Engine& e_;
  TextState& t_;
  std::string_view text_;
  GlyphStyle style_;
  char face_[kStringBufSize];
  size_t faceLength_ = 0;
  int64_t penX_ = 0, penY_ = 0;
  int32_t clipLeft_ = 0, clipTop_ = 0, clipRight_ = 0, clipBottom_ = 0;  // inclusive
  bool instant_ = false;
  bool restAtOnce_ = false;
  bool noAutoWait_ = false;  // `_`: the next character gets no automatic wait
  bool inButton_ = false;    // between `<` and `>`: glyphs in LinkColor
  int32_t openButton_ = -1;  // the table entry of that button, -1 when the table was full

  // The ruby being written.
  RubyPart ruby_ = RubyPart::kNone;
  int64_t rubyX_ = 0, rubyY_ = 0;  // the pen at `(`
  int64_t rubyExcess_ = 0;         // e: how far the ruby is wider than its base
  int64_t rubySpan_ = 0;           // W: the width the ruby text is spread over
  int32_t rubyChars_ = 0;          // nr
  size_t rubyBaseStart_ = 0, rubyTextStart_ = 0;
};

void LinePrinter::Run() {
  if (t_.curCol == 0 && t_.curRow == 0) t_.vertical = t_.verticalRequest;
  t_.charCount = static_cast<int32_t>(std::min<size_t>(text_.size() / 2, INT32_MAX));
  PenToCursor();
  clipLeft_ = std::max(t_.windowLeft, 0);
  clipTop_ = std::max(t_.windowTop, 0);
  clipRight_ = std::min(t_.windowRight, e_.app.screenWidth - 1);
  clipBottom_ = std::min(t_.windowBottom, e_.app.screenHeight - 1);
  if (clipRight_ < clipLeft_ || clipBottom_ < clipTop_) return;
  if (!t_.windowShown) ShowTextWindow(e_);
  MakeFont();
  instant_ = t_.speed == 0 || (t_.speed == -1 && CharSpeed() == 0);

  size_t i = 0;
  for (;;) {
    const char c = At(i);
    if (ruby_ == RubyPart::kText) {
      // The ruby text goes to the lookback page as written; it is drawn at
      // its closing bracket.
      if (c == '\0') break;
      if (c == ')') {
        LookbackAppend(e_, c);
        ++i;
        RubyEnd();
        continue;
      }
      LookbackAppend(e_, c);
      if (At(i + 1) != '\0' && At(i + 1) != ')') LookbackAppend(e_, At(++i));
      ++i;
      continue;
    }
    switch (c) {
      case '\0':
        if (t_.curCol != 0) LineBreak(e_);
        ShowInstantText();
        return;
      case '\t':
      case ' ':
        ++i;
        continue;
      case '!': {
        const char op = At(i + 1);
        if (op == 's' && At(i + 2) == 'd') {
          t_.speed = t_.speedDialogMode ? t_.menuSpeeds[0] : -1;
          i += 3;
        } else if (op == 's' || op == 'w' || op == 'd') {
          i += 2;
          int32_t n = ReadDigits(i);
          if (op == 's') {
            t_.speed = n;
          } else {
            TimedWait(e_, n, op == 'd');
          }
        } else {
          ++i;
        }
        continue;
      }
      case '#': {
        // ReadColor stops at the first byte that is not a hex digit (the
        // end of the text among them) with its colour error.
        char six[7] = {};
        for (size_t k = 0; k < 6; ++k) six[k] = At(i + 1 + k);
        int32_t rgb = ReadColor(e_, six);
        t_.textColor = Rgb8{rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
        i += 7;
        continue;
      }
      case '&': {
        ++i;
        int32_t n = ReadDigits(i);
        if (n >= 0 && n <= 255) {
          int32_t rgb = t_.colorPalette[static_cast<size_t>(n)];
          t_.textColor = Rgb8{rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF};
        }
        continue;
      }
      case '(':
        RubyStart(i);
        ++i;
        continue;
      case '/':
        if (ruby_ == RubyPart::kBase) {
          LookbackAppend(e_, c);
          ++i;
          rubyTextStart_ = i;
          int64_t pitch = t_.vertical ? t_.pitchY : t_.pitchX;
          rubySpan_ = static_cast<int64_t>(rubyTextStart_ - 1 - rubyBaseStart_) * pitch / 2 + rubyExcess_;
          ruby_ = RubyPart::kText;
          continue;
        }
        if (At(i + 1) != '\0') ShowErrorF(e_, "エラー", "表示文中の、/の次は改行文字でなければなりません。");
        ShowInstantText();
        return;
      case ')':
        if (ruby_ == RubyPart::kBase) {
          LookbackAppend(e_, c);
          RubyEnd();
        }
        ++i;
        continue;
      case '<': {
        ++i;
        int32_t n = ReadDigits(i);
        openButton_ = -1;
        if (t_.textButtons.size() < 256) {
          openButton_ = static_cast<int32_t>(t_.textButtons.size());
          t_.textButtons.push_back(TextButton{n, Clamp32(penX_), Clamp32(penY_), 0});
        }
        inButton_ = true;
        continue;
      }
      case '>':
        if (openButton_ >= 0 && static_cast<size_t>(openButton_) < t_.textButtons.size()) {
          t_.textButtons[static_cast<size_t>(openButton_)].right = Clamp32(penX_);
        }
        openButton_ = -1;
        inButton_ = false;
        ++i;
        continue;
      case '@':
      case '\\':
        if (Wait(c == '@' ? 0 : 1, 0) == Flow::kStop) return;
        ++i;
        continue;
      case '_':
        noAutoWait_ = true;
        ++i;
        if (At(i) == '@' || At(i) == '\\') ++i;
        continue;
      default:
        if (At(i + 1) == '\0') return;
        Glyph(i);
        i += 2;
        if (AfterGlyph(i) == Flow::kStop) return;
        continue;
    }
  }
  // The text ended inside a ruby's text: the line ends as at the end of the
  // text.
  if (t_.curCol != 0) LineBreak(e_);
  ShowInstantText();
}

void LinePrinter::Glyph(size_t i) {
  if (t_.textMode == 0) ShowErrorF(e_, "エラー！", "textmodeが非表示設定なのに文字を書こうとしました。");
  const int64_t right = penX_ + t_.fontWidth, bottom = penY_ + t_.fontHeight;
  if (penX_ < 0 || penY_ < 0 || right >= e_.app.screenWidth || bottom >= e_.app.screenHeight ||
      penX_ < t_.windowLeft || penY_ < t_.windowTop || right >= t_.windowRight || bottom >= t_.windowBottom) {
    ShowErrorF(e_, "エラー！", "文字がウィンドウからはみ出ました");
  }
  const char pair[2] = {At(i), At(i + 1)};
  LookbackAppend(e_, pair[0]);
  LookbackAppend(e_, pair[1]);
  uint32_t start = 0;
  if (!instant_ && !e_.wait.skipMode) start = e_.clock().NowMs();
  style_.color = inButton_ ? t_.linkColor : t_.textColor;
  RasterizeGlyph(e_, pair, static_cast<int32_t>(penX_), static_cast<int32_t>(penY_), style_, true, !instant_);
  if (!instant_ && !restAtOnce_) PaceCharacter(start);
}

// Waits out the character's time; a left-button release, Ctrl or Enter
// prints the rest up to the next wait at once.
void LinePrinter::PaceCharacter(uint32_t start) {
  const int32_t speed = std::min(CharSpeed(), INT32_MAX - 1);
  const uint32_t end = start + static_cast<uint32_t>(speed) + 1;  // waits while now <= start + speed
  Waiter waiter(e_, WaitTraits{"text", true});
  for (;;) {
    if (e_.wait.skipMode) return;
    if (IsSkipKeyHeld(e_)) {
      restAtOnce_ = true;
      return;
    }
    if (ClockDiff(e_.clock().NowMs(), end) >= 0) return;
    waiter.EndsAt(end);
    if (waiter.Turn()) {
      const MsgKind last = e_.input.lastMessage;
      if (last == MsgKind::kLButtonUp || (last == MsgKind::kChar && e_.input.lastChar == 13)) {
        restAtOnce_ = true;
        return;
      }
    }
    waiter.Idle();
  }
}

void LinePrinter::LineBreakAndWrap() {
  LineBreak(e_);
  WrapIndent(e_);
  PenToCursor();
}

// After a glyph: look ahead, advance, break the line, and the automatic
// wait after a clickstr character. next: the index after the glyph.
LinePrinter::Flow LinePrinter::AfterGlyph(size_t next) {
  const uint16_t current = SjisCharCode(UAt(next - 2), UAt(next - 1));
  // Look ahead: the double-byte characters that follow (single bytes are
  // passed over) and whether a wait mark comes before the first of them.
  uint16_t ahead[kLookAheadChars];
  int count = 0;
  bool markFirst = false;
  for (size_t j = next; At(j) != '\0' && count < kLookAheadChars;) {
    unsigned char b = UAt(j);
    if (IsSjisLead(b) && At(j + 1) != '\0') {
      ahead[count++] = SjisCharCode(b, UAt(j + 1));
      j += 2;
      continue;
    }
    if (count == 0 && (b == '@' || b == '\\')) markFirst = true;
    ++j;
  }

  if (t_.vertical) {
    penY_ += t_.pitchY;
  } else {
    penX_ += t_.pitchX;
  }
  t_.curCol = SaturatingAdd(t_.curCol, 1);

  // Kinsoku: the characters bound to their predecessor move to the next
  // line together with it.
  const int32_t bound = CountBoundCharacters(ahead, count);
  const int32_t lineLength = t_.vertical ? t_.rows : t_.columns;
  if (int64_t{t_.curCol} + bound >= lineLength) LineBreakAndWrap();

  const bool suppressed = noAutoWait_;
  noAutoWait_ = false;
  if ((count > 0 && SjisSetHolds(t_.clickStr, ahead[0])) || markFirst) return Flow::kGoOn;
  if (suppressed || !SjisSetHolds(t_.clickStr, current)) return Flow::kGoOn;
  const int kind = t_.curRow >= int64_t{t_.rows} - t_.pageMargin ? 1 : 0;
  return Wait(kind, text_.size() - next);
}

// `@` (kind 0) and `\` (kind 1), written or automatic. rewind: the bytes
// of the text after an automatic wait, which a textgosub routine returns to.
LinePrinter::Flow LinePrinter::Wait(int kind, size_t rewind) {
  if (kind == 1) t_.vertical = t_.verticalRequest;
  if (instant_) PresentScreen(e_);
  if ((kind == 0 && t_.pageAtOnce) || t_.textMode == 0) return Flow::kGoOn;
  restAtOnce_ = false;

  if (e_.hooks.textGosubOn) {
    e_.pos = static_cast<int32_t>(std::max<int64_t>(0, int64_t{e_.pos} - static_cast<int64_t>(rewind)));
    t_.inTextGosub = true;
    t_.textGosubWaitKind = kind;
    if (e_.stack.depth >= kCallStackSize) {
      ShowErrorF(e_, "スタックエラー", "textgosub処理のせいでスタックが溢れました。");
    }
    PushReturn(e_, e_.pos);
    t_.textEndedAtLineEnd = kind == 0 && e_.pos < e_.script.length && e_.script.data()[e_.pos] == '\n';
    ClearSavePoint(e_);
    GotoLabel(e_, e_.hooks.textGosubLabel);
    return Flow::kStop;
  }

  WaitState& w = e_.wait;
  const WaitState::Cursor& cursor = w.cursors[static_cast<size_t>(kind)];
  if (cursor.relative) {
    w.cursorX = Clamp32(int64_t{cursor.x} + penX_);
    w.cursorY = Clamp32(int64_t{cursor.y} + penY_);
  } else {
    w.cursorX = cursor.x;
    w.cursorY = cursor.y;
  }
  w.cursorShown = kind + 1;
  w.lastWaitKind = kind;
  ClickWait(e_);
  MakeFont();
  if (w.waitBroken || w.loadInterrupt || e_.flags.sysMenuResetRequest || e_.flags.menuResetRequest) {
    return Flow::kStop;
  }

  if (kind == 1) {
    LookbackCommit(e_);
    t_.curCol = t_.curRow = 0;
    PenToCursor();
    ClearTextWindow(e_);
  }
  return Flow::kGoOn;
}

void LinePrinter::RubyStart(size_t i) {
  LookbackAppend(e_, '(');
  rubyX_ = penX_;
  rubyY_ = penY_;
  rubyBaseStart_ = i + 1;
  // The base runs to `/`, the ruby text from there to `)`.
  size_t j = rubyBaseStart_;
  auto step = [&] { j += IsSjisLead(UAt(j)) && At(j + 1) != '\0' ? 2 : 1; };
  while (At(j) != '\0' && At(j) != '/' && At(j) != ')') step();
  const int64_t baseChars = static_cast<int64_t>(j - rubyBaseStart_) / 2;
  size_t rubyBytes = 0;
  if (At(j) == '/') {
    size_t from = ++j;
    while (At(j) != '\0' && At(j) != ')') step();
    rubyBytes = j - from;
  }
  rubyChars_ = static_cast<int32_t>(rubyBytes / 2);
  int64_t excess;
  if (t_.vertical) {
    const int64_t rh = t_.rubyHeight == -1 ? t_.fontHeight / 2 : t_.rubyHeight;
    excess = rubyChars_ * rh - baseChars * t_.fontHeight;
  } else {
    const int64_t rw = t_.rubyWidth == -1 ? t_.fontWidth / 2 : t_.rubyWidth;
    excess = rubyChars_ * rw - baseChars * t_.fontWidth;
  }
  rubyExcess_ = std::max<int64_t>(excess, 0);
  if (t_.vertical) {
    penY_ += rubyExcess_ / 2;
  } else {
    penX_ += rubyExcess_ / 2;
  }
  rubySpan_ = 0;
  ruby_ = RubyPart::kBase;
}

void LinePrinter::RubyEnd() {
  const RubyPart part = ruby_;
  ruby_ = RubyPart::kNone;
  const int64_t pitch = t_.vertical ? t_.pitchY : t_.pitchX;
  if (pitch != 0) t_.curCol = SaturatingAdd(t_.curCol, rubyExcess_ / pitch);
  if (t_.vertical) {
    penY_ += rubyExcess_ / 2;
  } else {
    penX_ += rubyExcess_ / 2;
  }
  if (part == RubyPart::kText) DrawRuby();
}

// The ruby text from rubyTextStart_ to its `)`, above the base (vertical: to
// its right), spread over the ruby span.
void LinePrinter::DrawRuby() {
  const int32_t rw = t_.rubyWidth == -1 ? t_.fontWidth / 2 : t_.rubyWidth;
  const int32_t rh = t_.rubyHeight == -1 ? t_.fontHeight / 2 : t_.rubyHeight;
  if (rw <= 0 || rh <= 0) return;
  size_t end = rubyTextStart_;
  while (At(end) != '\0' && At(end) != ')') end += IsSjisLead(UAt(end)) && At(end + 1) != '\0' ? 2 : 1;
  const int64_t bytes = static_cast<int64_t>(end - rubyTextStart_);
  int64_t advance, inset;
  if (t_.vertical) {
    advance = rubyChars_ > 0 ? std::max<int64_t>(rubySpan_ / rubyChars_ / 2, rh) : rh;
    inset = advance > rh ? (advance - rh) / 2 : 0;
  } else {
    advance = 2 * rubySpan_ / (bytes + 1);
    inset = advance > rw ? (advance - rw) / 2 : 0;
  }

  GlyphStyle ruby = style_;
  ruby.face = t_.rubyFace.empty() ? Face() : std::string_view(t_.rubyFace);
  ruby.width = rw;
  ruby.height = rh;
  ruby.bold = true;
  ruby.ruby = true;
  ruby.color = t_.textColor;
  int64_t n = 0;
  for (size_t j = rubyTextStart_; j < end; ++n) {
    char pair[2] = {At(j), ' '};
    if (j + 1 < end) pair[1] = At(j + 1);
    j += 2;
    int64_t x, y;
    if (t_.vertical) {
      x = rubyX_ + t_.fontWidth;
      y = rubyY_ + n * advance + inset;
    } else {
      x = rubyX_ + n * advance + inset;
      y = rubyY_ - rh;
    }
    // Ruby is not checked against the window: a ruby glyph that would
    // leave the clip rectangle (the window on the screen) is left out.
    if (x < clipLeft_ || y < clipTop_ || x + rw - 1 > clipRight_ || y + rh - 1 > clipBottom_) continue;
    RasterizeGlyph(e_, pair, static_cast<int32_t>(x), static_cast<int32_t>(y), ruby, true, !instant_);
  }
}

}  // namespace

void LineBreak(Engine& e) {
  TextState& t = e.text;
  LookbackAppend(e, '\n');
  t.curRow = SaturatingAdd(t.curRow, 1);
  t.curCol = 0;
  if (t.curRow == t.rows) ShowErrorF(e, "エラー", "文字が枠をはみ出してしまいました。");
}

void WrapIndent(Engine& e) {
  TextState& t = e.text;
  if (t.indent <= 0) return;
  t.curCol = SaturatingAdd(t.curCol, t.indent);
  // More spaces than the lookback page holds would all be dropped.
  const int32_t spaces = std::min<int32_t>(t.indent, LookbackState::kPageCapacity / 2 + 1);
  for (int32_t k = 0; k < spaces; ++k) {
    LookbackAppend(e, kFullWidthSpace[0]);
    LookbackAppend(e, kFullWidthSpace[1]);
  }
}

void PrintTextLine(Engine& e, std::string_view chunk) {
  if (e.transcript) {
    std::string line = SjisToUtf8(chunk);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), e.transcript);
    std::fflush(e.transcript);
  }
  LinePrinter(e, chunk).Run();
}

}  // namespace tavrel
