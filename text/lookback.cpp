// Lookback: the current page and the committed pages, and the viewer.
#include "text/lookback.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/dib_image.h"
#include "core/engine.h"
#include "graphics/animation_list.h"
#include "graphics/compositor.h"
#include "graphics/draw_image.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "input/input_state.h"
#include "input/keys.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/text_encoding.h"
#include "sound/effects.h"
#include "text/text_layer.h"
#include "text/text_state.h"
#include "text/text_window.h"
#include "wait/waiter.h"

namespace tavrel {

void LookbackAppend(Engine& e, char byte) {
  LookbackState& l = e.lookback;
  if (!l.recording) return;
  if (l.page.size() < LookbackState::kPageCapacity) l.page += byte;
  l.pageCommitted = false;
}

void LookbackCommit(Engine& e) {
  LookbackState& l = e.lookback;
  if (!l.recording || l.pageCommitted) return;
  l.pageCommitted = true;
  if (!l.page.empty()) {
    l.history.push_back(std::move(l.page));
    l.page.clear();
  }
  // A lowered limit trims the history by one page per commit, not at once.
  if (static_cast<int64_t>(l.history.size()) > l.maxPages && !l.history.empty()) l.history.pop_front();
}

void LookbackClear(Engine& e) {
  e.lookback.history.clear();
  e.lookback.page.clear();
}

std::optional<std::string> LookbackPage(const Engine& e, int32_t n) {
  const LookbackState& l = e.lookback;
  if (n == 0) return l.page;
  if (n < 0 || static_cast<size_t>(n) > l.history.size()) return std::nullopt;
  return l.history[l.history.size() - static_cast<size_t>(n)];
}

void LoadDefaultLookbackButtons(Engine& e) {
  static constexpr const char* kDefaults[4] = {"uoncur.bmp", "uoffcur.bmp", "doncur.bmp", "doffcur.bmp"};
  std::array<DibImage, 4>& images = e.graphics->lookbackButtons;
  if (images[0].HasBitmap()) return;
  for (int i = 0; i < 4; ++i) LoadDefaultPicture(e, images[static_cast<size_t>(i)], kDefaults[i]);
}

void ResetLookbackForGame(Engine& e) {
  e.lookback.recording = true;
  e.lookback.page.clear();
}

namespace {

// Held keys turn pages at most this often.
constexpr uint32_t kKeyRepeatMs = 125;

// The window rectangle cut to the screen (inclusive); left > right when
// nothing of it is on the screen.
ScreenRect WindowOnScreen(const Engine& e) {
  const TextState& t = e.text;
  return ScreenRect{std::max(t.windowLeft, 0), std::max(t.windowTop, 0),
                    std::min(t.windowRight, e.app.screenWidth - 1), std::min(t.windowBottom, e.app.screenHeight - 1)};
}

bool Inside(const ScreenRect& r, int32_t x, int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Copies the rectangle (inclusive, cut to the screen) of the scene surface
// onto the screen surface.
void CopySceneToScreen(Engine& e, ScreenRect r) {
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, e.app.screenWidth - 1);
  r.bottom = std::min(r.bottom, e.app.screenHeight - 1);
  if (r.right < r.left || r.bottom < r.top) return;
  GraphicsState& g = *e.graphics;
  g.screen.BltFrom(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, g.scene, r.left, r.top);
}

// Puts back every pixel of the screen surface outside the rectangle from a
// copy of its bits taken before: what was drawn stays only inside.
void KeepOnlyInside(DibSection& screen, const std::vector<uint8_t>& before, const ScreenRect& r) {
  if (before.size() != screen.bits.size()) return;
  const size_t rowBytes = static_cast<size_t>(screen.width) * 3;
  for (int32_t y = 0; y < screen.height; ++y) {
    const size_t row = screen.RowOffset(y);
    if (y < r.top || y > r.bottom || r.right < r.left) {
      std::copy_n(before.begin() + static_cast<ptrdiff_t>(row), rowBytes,
                  screen.bits.begin() + static_cast<ptrdiff_t>(row));
      continue;
    }
    const size_t left = static_cast<size_t>(std::max(r.left, 0)) * 3;
    const size_t right = static_cast<size_t>(std::min(r.right + 1, screen.width)) * 3;
    std::copy_n(before.begin() + static_cast<ptrdiff_t>(row), left, screen.bits.begin() + static_cast<ptrdiff_t>(row));
    std::copy(before.begin() + static_cast<ptrdiff_t>(row + right),
              before.begin() + static_cast<ptrdiff_t>(row + rowBytes),
              screen.bits.begin() + static_cast<ptrdiff_t>(row + right));
  }
}

// The pen at a text cell in the window's writing direction, moved for the
// ruby above the line when ruby is on. Wide arithmetic: a page far longer
// than the window must not overflow.
void PenAt(const TextState& t, int64_t column, int64_t row, int64_t* x, int64_t* y) {
  TextCellPixel(t, column, row, x, y);
  if (!t.rubyOn) return;
  if (t.vertical) {
    *x += int64_t{t.fontWidth} - t.pitchX;
  } else {
    *y += int64_t{t.pitchY} - t.fontHeight;
  }
}

// One glyph of the viewer: not recorded, shown with the whole page; a cell
// that does not lie on the screen is left out.
void ViewerGlyph(Engine& e, const char pair[2], int64_t x, int64_t y, const GlyphStyle& style) {
  if (x < 0 || y < 0 || x + style.width > e.app.screenWidth || y + style.height > e.app.screenHeight) return;
  RasterizeGlyph(e, pair, static_cast<int32_t>(x), static_cast<int32_t>(y), style, false, false);
}

// Lays out a page as printing laid it out and draws every glyph onto the
// screen surface in the lookback colour. A page holds character pairs,
// line feeds (each starts the next line) and ruby as written:
// `(` base `/` ruby `)`.
void DrawPageText(Engine& e, std::string_view text) {
  const TextState& t = e.text;
  GlyphStyle style = WindowGlyphStyle(e);
  style.vertical = t.vertical;
  style.color = e.lookback.color;
  const int32_t rw = t.rubyWidth == -1 ? t.fontWidth / 2 : t.rubyWidth;
  const int32_t rh = t.rubyHeight == -1 ? t.fontHeight / 2 : t.rubyHeight;
  GlyphStyle ruby = style;
  if (!t.rubyFace.empty()) ruby.face = t.rubyFace;
  ruby.width = rw;
  ruby.height = rh;
  ruby.bold = true;
  ruby.ruby = true;

  const bool vertical = t.vertical;
  const int64_t pitch = vertical ? t.pitchY : t.pitchX;
  const size_t n = text.size();
  auto at = [&](size_t i) { return i < n ? text[i] : '\0'; };
  auto step = [&](size_t& j) { j += IsSjisLead(at(j)) && at(j + 1) != '\0' ? 2 : 1; };

  int64_t col = 0, row = 0, x = 0, y = 0;
  PenAt(t, col, row, &x, &y);
  auto advance = [&](int64_t by) { (vertical ? y : x) += by; };

  enum class Ruby { kNone, kBase, kText } part = Ruby::kNone;
  int64_t rubyX = 0, rubyY = 0, excess = 0, span = 0;
  int64_t rubyChars = 0;
  size_t baseStart = 0;
  size_t i = 0;
  while (at(i) != '\0') {
    const char c = at(i);
    if (c == '\n') {
      part = Ruby::kNone;
      ++row;
      col = 0;
      PenAt(t, col, row, &x, &y);
      ++i;
      continue;
    }
    if (c == '(' && part == Ruby::kNone) {
      // The base runs to `/`, the ruby from there to `)`.
      rubyX = x;
      rubyY = y;
      baseStart = i + 1;
      size_t j = baseStart;
      while (at(j) != '\0' && at(j) != '\n' && at(j) != '/' && at(j) != ')') step(j);
      const int64_t baseChars = static_cast<int64_t>(j - baseStart) / 2;
      size_t rubyBytes = 0;
      if (at(j) == '/') {
        const size_t from = ++j;
        while (at(j) != '\0' && at(j) != '\n' && at(j) != ')') step(j);
        rubyBytes = j - from;
      }
      rubyChars = static_cast<int64_t>(rubyBytes / 2);
      excess = vertical ? rubyChars * rh - baseChars * t.fontHeight : rubyChars * rw - baseChars * t.fontWidth;
      if (excess < 0) excess = 0;
      advance(excess / 2);
      part = Ruby::kBase;
      ++i;
      continue;
    }
    if (c == '/' && part == Ruby::kBase) {
      span = static_cast<int64_t>(i - baseStart) * pitch / 2 + excess;
      part = Ruby::kText;
      ++i;
      continue;
    }
    if (part == Ruby::kText || (c == ')' && part == Ruby::kBase)) {
      // The ruby text runs to `)`; there the pen passes the excess and the
      // ruby is drawn over its base.
      const size_t start = i;
      while (at(i) != '\0' && at(i) != '\n' && at(i) != ')') step(i);
      const size_t end = i;
      if (at(i) == ')') ++i;
      const bool withText = part == Ruby::kText;
      part = Ruby::kNone;
      if (pitch != 0) col += excess / pitch;
      advance(excess / 2);
      if (!withText || rw <= 0 || rh <= 0) continue;
      const int64_t bytes = static_cast<int64_t>(end - start);
      int64_t step2, inset;
      if (vertical) {
        step2 = rubyChars > 0 ? std::max<int64_t>(span / rubyChars / 2, rh) : rh;
        inset = step2 > rh ? (step2 - rh) / 2 : 0;
      } else {
        step2 = 2 * span / (bytes + 1);
        inset = step2 > rw ? (step2 - rw) / 2 : 0;
      }
      int64_t k = 0;
      for (size_t j = start; j < end; j += 2, ++k) {
        const char pair[2] = {text[j], j + 1 < end ? text[j + 1] : ' '};
        if (vertical) {
          ViewerGlyph(e, pair, rubyX + t.fontWidth, rubyY + k * step2 + inset, ruby);
        } else {
          ViewerGlyph(e, pair, rubyX + k * step2 + inset, rubyY - rh, ruby);
        }
      }
      continue;
    }
    if (c == '/' || c == ')' || c == '(') {  // out of place: not part of a character
      ++i;
      continue;
    }
    if (at(i + 1) == '\0') break;  // half a character at the page's end
    ViewerGlyph(e, text.data() + i, x, y, style);
    advance(pitch);
    ++col;
    i += 2;
  }
}

class Viewer {
 public:
  explicit Viewer(Engine& e) : e_(e), l_(e.lookback), sprites_(l_.upSprite >= 0 || l_.downSprite >= 0) {}

  int32_t Run() {
    TextState& t = e_.text;
    t.lookbackViewing = true;
    HideTextWindow(e_);
    e_.input.leftClick = e_.input.rightClick = false;
    DrawPage();
    Loop();
    Leave();
    return 1;
  }

 private:
  int32_t PageCount() const { return static_cast<int32_t>(l_.history.size()); }
  bool UpExists() const { return page_ < PageCount(); }
  bool DownExists() const { return page_ > 1; }

  // The rectangle of the button (+1 up, -1 down) on the screen; empty
  // (left > right) when it has no picture.
  ScreenRect ButtonRect(int dir) const {
    ScreenRect none{0, 0, -1, -1};
    if (sprites_) {
      const int32_t n = dir > 0 ? l_.upSprite : l_.downSprite;
      if (n < 0 || n >= kSpriteCount) return none;
      const DibImage& image = e_.graphics->sprites[static_cast<size_t>(n)];
      if (!image.HasBitmap()) return none;
      const SpriteState& s = e_.scene.sprites[static_cast<size_t>(n)];
      return ScreenRect{s.x, s.y, s.x + image.CellWidth() - 1, s.y + image.dib.height - 1};
    }
    const DibImage& first = e_.graphics->lookbackButtons[0];
    if (!first.HasBitmap()) return none;
    const int32_t w = first.CellWidth(), h = first.dib.height;
    const TextState& t = e_.text;
    const int32_t x = t.windowRight - w;
    const int32_t y = dir > 0 ? t.windowTop : t.windowBottom - h;
    return ScreenRect{x, y, x + w - 1, y + h - 1};
  }

  int HoverAt(int32_t x, int32_t y) const {
    if (UpExists() && Inside(ButtonRect(+1), x, y)) return +1;
    if (DownExists() && Inside(ButtonRect(-1), x, y)) return -1;
    return 0;
  }

  // Step 3 and 4: the window's background without text, the page, the
  // buttons.
  void DrawPage() {
    GraphicsState& g = *e_.graphics;
    TextState& t = e_.text;
    const ScreenRect window = WindowOnScreen(e_);
    t.windowWanted = true;
    if (window.left <= window.right && window.top <= window.bottom) {
      RefreshScene(e_, window);
      CopySceneToScreen(e_, window);
    }
    before_ = g.screen.dib.bits;
    if (std::optional<std::string> text = LookbackPage(e_, page_)) DrawPageText(e_, *text);
    KeepOnlyInside(g.screen.dib, before_, window);
    SaveUnderButtons();
    if (hover_ > 0 && !UpExists()) hover_ = 0;
    if (hover_ < 0 && !DownExists()) hover_ = 0;
    DrawButtons();
  }

  void SaveUnderButtons() {
    if (sprites_) return;
    GraphicsState& g = *e_.graphics;
    for (int k = 0; k < 2; ++k) {
      const ScreenRect r = ButtonRect(k == 0 ? +1 : -1);
      under_[k].Release();
      if (r.right < r.left) continue;
      if (!under_[k].CreateSurface(r.right - r.left + 1, r.bottom - r.top + 1)) continue;
      under_[k].BltFrom(0, 0, r.right - r.left + 1, r.bottom - r.top + 1, g.screen, r.left, r.top);
    }
  }

  void DrawButtons() {
    GraphicsState& g = *e_.graphics;
    const int32_t w = e_.app.screenWidth, h = e_.app.screenHeight;
    if (sprites_) {
      ScreenRect area{0, 0, -1, -1};
      for (int k = 0; k < 2; ++k) {
        const int dir = k == 0 ? +1 : -1;
        const int32_t n = dir > 0 ? l_.upSprite : l_.downSprite;
        if (n < 0 || n >= kSpriteCount) continue;
        const bool exists = dir > 0 ? UpExists() : DownExists();
        SpriteState& s = e_.scene.sprites[static_cast<size_t>(n)];
        DibImage& image = g.sprites[static_cast<size_t>(n)];
        s.visible = exists;
        image.cell = hover_ == dir ? 1 : 0;
        WatchSpriteAnimation(e_, n);
        const ScreenRect r = ButtonRect(dir);
        if (r.right < r.left) continue;
        area = area.right < area.left ? r
                                      : ScreenRect{std::min(area.left, r.left), std::min(area.top, r.top),
                                                   std::max(area.right, r.right), std::max(area.bottom, r.bottom)};
      }
      if (area.right >= area.left) {
        RefreshScene(e_, area);
        CopySceneToScreen(e_, area);
      }
    } else {
      for (int k = 0; k < 2; ++k) {
        const int dir = k == 0 ? +1 : -1;
        const ScreenRect r = ButtonRect(dir);
        if (r.right < r.left) continue;
        if (under_[k].HasBitmap()) {
          g.screen.BltFrom(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1, under_[k], 0, 0);
        }
        if (!(dir > 0 ? UpExists() : DownExists())) continue;
        const size_t image = dir > 0 ? (hover_ == dir ? 0 : 1) : (hover_ == dir ? 2 : 3);
        DibImage& picture = g.lookbackButtons[image];
        if (picture.HasBitmap()) DrawImage(picture, g.screen, nullptr, r.left, r.top, w, h);
      }
    }
    PresentScreen(e_);
  }

  // One page older (+1) or newer (-1); false when the viewer is to close.
  bool Turn(int dir) {
    if (dir > 0) {
      if (!UpExists()) return true;
      ++page_;
    } else {
      if (page_ <= 1) return false;
      --page_;
    }
    PlaySystemSound(e_, e_.lookback.voice);
    DrawPage();
    return true;
  }

  void UpdateHover(int32_t x, int32_t y) {
    const int hover = HoverAt(x, y);
    if (hover == hover_) return;
    hover_ = hover;
    DrawButtons();
  }

  bool PageKeyHeld(int dir) const {
    return dir > 0 ? KeyHeld(e_, vk::kPrior) || KeyHeld(e_, vk::kUp) : KeyHeld(e_, vk::kNext) || KeyHeld(e_, vk::kDown);
  }

  void Loop() {
    InputState& in = e_.input;
    bool keyTurned = false;  // a key has turned a page: the next turn waits for the repeat time
    uint32_t keyTime = 0;
    Waiter waiter(e_, WaitTraits{"lookback viewer"});
    for (;;) {
      const bool keyHeld = PageKeyHeld(+1) || PageKeyHeld(-1);
      if (keyHeld && keyTurned) waiter.WakeAt(keyTime + kKeyRepeatMs);
      if (waiter.Turn()) {
        switch (in.lastMessage) {
          case MsgKind::kMouseMove:
          case MsgKind::kLButtonDown:
          case MsgKind::kLButtonUp:
            UpdateHover(in.mouseX, in.mouseY);
            break;
          case MsgKind::kMouseWheel:
            if (in.wheelDelta > 0 && !Turn(+1)) return;
            if (in.wheelDelta < 0 && !Turn(-1)) return;
            break;
          default:
            break;
        }
      }
      if (in.rightClick || KeyHeld(e_, vk::kEscape)) {
        in.rightClick = false;
        WaitForKeyRelease(e_, vk::kEscape);
        return;
      }
      if (in.leftClick) {
        in.leftClick = false;
        if (hover_ == 0 || !Turn(hover_)) return;
      }
      const uint32_t t = e_.clock().NowMs();
      if (!keyTurned || ClockDiff(t, keyTime) >= static_cast<int32_t>(kKeyRepeatMs)) {
        for (int dir : {+1, -1}) {
          if (!PageKeyHeld(dir)) continue;
          keyTurned = true;
          keyTime = t;
          if (!Turn(dir)) return;
          break;
        }
      }
      if (!PageKeyHeld(+1) && !PageKeyHeld(-1)) keyTurned = false;
    }
  }

  // Step 6: the text layer composed again, the window brought back with
  // the window effect.
  void Leave() {
    TextState& t = e_.text;
    t.lookbackViewing = false;
    HideTextWindow(e_);
    t.windowWanted = true;
    if (sprites_) {
      for (int32_t n : {l_.upSprite, l_.downSprite}) {
        if (n >= 0 && n < kSpriteCount) e_.scene.sprites[static_cast<size_t>(n)].visible = false;
      }
    }
    MarkWholeScreenDirty(e_);
    const ScreenRect area = e_.scene.dirty;
    RefreshScene(e_, area);
    RunEffect(e_, e_.effects.windowEffect, &area);
    e_.input.leftClick = e_.input.rightClick = false;
  }

  Engine& e_;
  LookbackState& l_;
  const bool sprites_;
  int32_t page_ = 1;
  int hover_ = 0;
  std::vector<uint8_t> before_;
  DibImage under_[2];
};

}  // namespace

int32_t LookbackView(Engine& e) {
  if (e.lookback.history.empty()) {
    PlaySystemSound(e, e.text.choice.menuVoices[4]);  // the refusal sound
    return 0;
  }
  LoadDefaultLookbackButtons(e);
  Viewer viewer(e);
  return viewer.Run();
}

}  // namespace tavrel
