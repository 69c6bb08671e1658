// Buttons: the table, hovered faces, sprite-change strings and the button
// wait.
#include "input/buttons.h"

#include <algorithm>
#include <optional>

#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/compositor.h"
#include "graphics/effects.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "input/input_state.h"
#include "input/keys.h"
#include "persist/persist.h"
#include "platform/clock/clock.h"
#include "platform/events.h"
#include "sound/channels.h"
#include "sound/effects.h"
#include "sound/sound_state.h"
#include "text/choice.h"
#include "text/click_wait.h"
#include "text/lookback.h"
#include "text/text_state.h"
#include "text/text_window.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

// A key result waits at most this long for the key's release.
constexpr int32_t kKeyReleaseMs = 125;
constexpr int kMaxChangeDigits = 18;

// Recomposes the dirty rectangle and shows it at once.
void ShowDirty(Engine& e) {
  if (DirtyIsEmpty(e.scene)) return;
  ScreenRect area = e.scene.dirty;
  RefreshScene(e, area);
  static const EffectSpec instant{1, 0, {}};
  RunEffect(e, instant, &area);
}

void SetSpriteCell(Engine& e, int n, int32_t cell, bool visible) {
  SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
  DibImage& img = e.graphics->sprites[static_cast<size_t>(n)];
  if (img.cell == cell && s.visible == visible) return;
  img.cell = cell;
  s.visible = visible;
  MarkSpriteDirty(e, n);
}

// A decimal number of the sprite-change string.
int32_t ChangeNumber(Engine& e, std::string_view changes, size_t& i) {
  while (i < changes.size() && (changes[i] == ' ' || changes[i] == '\t')) ++i;
  size_t start = i;
  int64_t v = 0;
  while (i < changes.size() && changes[i] >= '0' && changes[i] <= '9') {
    if (i - start >= kMaxChangeDigits) {
      std::string digits(changes.substr(start, i - start));
      ShowErrorF(e, "構文エラー", "数字が長すぎます。:%s", digits.c_str());
      break;
    }
    v = v * 10 + (changes[i] - '0');
    ++i;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

bool ChangeComma(std::string_view changes, size_t& i) {
  while (i < changes.size() && (changes[i] == ' ' || changes[i] == '\t')) ++i;
  if (i < changes.size() && changes[i] == ',') {
    ++i;
    return true;
  }
  return false;
}

void WrongChanges(Engine& e) { ShowErrorF(e, "エラー", "拡張ボタン指定が間違っています。"); }

// Whether the pixel of the sprite's current cell at screen (x, y) is transparent.
bool SpritePixelTransparent(Engine& e, int n, int32_t x, int32_t y) {
  const SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
  const DibImage& img = e.graphics->sprites[static_cast<size_t>(n)];
  if (!img.HasBitmap()) return true;
  const int32_t cw = img.CellWidth();
  const int32_t cell = std::clamp(img.cell, 0, std::max(img.cells - 1, 0));
  const int32_t px = x - s.x, py = y - s.y;
  if (px < 0 || py < 0 || px >= cw || py >= img.dib.height) return true;
  const int32_t stride = img.transMode == kTransAlphaMask ? cw * 2 : cw;
  const int32_t sx = cell * stride + px;
  if (sx + (img.transMode == kTransAlphaMask ? cw : 0) >= img.dib.width) return true;
  if (img.transMode == kTransAlphaMask) {
    // The mask stands right of the picture: black (0) is opaque.
    return (img.dib.PixelRgb(sx + cw, py) & 0xFF) == 0xFF;
  }
  uint32_t key;
  switch (img.transMode) {
    case kTransTopLeft: key = img.dib.PixelRgb(cell * stride, 0); break;
    case kTransTopRight: key = img.dib.PixelRgb(cell * stride + cw - 1, 0); break;
    case kTransKeyColor:
      key = static_cast<uint32_t>((img.keyRed << 16) | (img.keyGreen << 8) | img.keyBlue);
      break;
    default: return false;  // copied pictures are opaque everywhere
  }
  return (img.dib.PixelRgb(sx, py) & 0xFFFFFF) == (key & 0xFFFFFF);
}

int FindHovered(Engine& e, int32_t x, int32_t y) {
  const ButtonState& bs = e.buttons;
  for (size_t k = bs.table.size(); k-- > 0;) {
    const ButtonEntry& b = bs.table[k];
    if (b.number <= bs.maskNumber) continue;
    if (x < b.left || x > b.right || y < b.top || y > b.bottom) continue;
    if (bs.transparentHit && (b.IsSprite() || b.IsExtended()) && SpritePixelTransparent(e, b.SpriteNumber(), x, y))
      continue;
    return static_cast<int>(k);
  }
  return -1;
}

// An option text button's face: its csel option drawn from the button's
// top-left pixel in the colour given.
void DrawOptionFace(Engine& e, const ButtonEntry& b, int32_t rgb) {
  const ChoiceState& c = e.text.choice;
  const int32_t n = b.OptionNumber();
  if (n >= static_cast<int32_t>(c.cselTexts.size())) return;
  DrawChoiceTextAt(e, c.cselTexts[static_cast<size_t>(n)], b.left, b.top, rgb);
  PresentScreen(e);
}

void ShowNormalFace(Engine& e, const ButtonEntry& b) {
  GraphicsState& g = *e.graphics;
  if (b.IsOption()) {
    DrawOptionFace(e, b, e.text.choice.color);
  } else if (b.IsImage()) {
    g.screen.BltFrom(b.left, b.top, b.width, b.height, g.scene, b.left, b.top);
    PresentScreen(e);
  } else if (b.IsSprite()) {
    SetSpriteCell(e, b.SpriteNumber(), 0, e.scene.sprites[static_cast<size_t>(b.SpriteNumber())].visible);
    ShowDirty(e);
  } else if (b.IsExtended()) {
    SetSpriteCell(e, b.SpriteNumber(), 0, e.scene.sprites[static_cast<size_t>(b.SpriteNumber())].visible);
    ApplySpriteChanges(e, e.buttons.defaultChanges);
    ShowDirty(e);
  }
}

void ShowHoveredFace(Engine& e, const ButtonEntry& b) {
  GraphicsState& g = *e.graphics;
  if (b.IsOption()) {
    DrawOptionFace(e, b, e.text.choice.highlightColor);
  } else if (b.IsImage()) {
    if (!g.button.HasBitmap()) return;
    g.screen.BltFrom(b.left, b.top, b.width, b.height, g.button, b.sourceX, b.sourceY);
    PresentScreen(e);
  } else if (b.IsSprite()) {
    SetSpriteCell(e, b.SpriteNumber(), 1, true);
    ShowDirty(e);
  } else if (b.IsExtended()) {
    const int n = b.SpriteNumber();
    const DibImage& img = g.sprites[static_cast<size_t>(n)];
    SetSpriteCell(e, n, img.cells > 1 ? 1 : img.cell, true);
    ApplySpriteChanges(e, e.buttons.defaultChanges);
    ApplySpriteChanges(e, b.changes);
    ShowDirty(e);
  }
}

// The key results of the button wait, in the order they are looked at, and
// the switch that enables each.
enum class KeySwitch { kPage, kPageOrPageUp, kInsert, kZxc, kEnter, kTab, kFunction, kCursor, kSpace, kEscape };
struct KeyResult {
  int key;
  int32_t code;
  KeySwitch when;
};
constexpr KeyResult kKeyResults[] = {
    {vk::kPrior, -12, KeySwitch::kPageOrPageUp}, {vk::kNext, -13, KeySwitch::kPage},
    {vk::kInsert, -50, KeySwitch::kInsert},      {'Z', -51, KeySwitch::kZxc},
    {'X', -52, KeySwitch::kZxc},                 {'C', -53, KeySwitch::kZxc},
    {vk::kReturn, -19, KeySwitch::kEnter},       {vk::kTab, -20, KeySwitch::kTab},
    {vk::kF1, -21, KeySwitch::kFunction},        {vk::kF1 + 1, -22, KeySwitch::kFunction},
    {vk::kF1 + 2, -23, KeySwitch::kFunction},    {vk::kF1 + 3, -24, KeySwitch::kFunction},
    {vk::kF1 + 4, -25, KeySwitch::kFunction},    {vk::kF1 + 5, -26, KeySwitch::kFunction},
    {vk::kF1 + 6, -27, KeySwitch::kFunction},    {vk::kF1 + 7, -28, KeySwitch::kFunction},
    {vk::kF1 + 8, -29, KeySwitch::kFunction},    {vk::kF1 + 9, -30, KeySwitch::kFunction},
    {vk::kF1 + 10, -31, KeySwitch::kFunction},   {vk::kF1 + 11, -32, KeySwitch::kFunction},
    {vk::kUp, -40, KeySwitch::kCursor},          {vk::kRight, -41, KeySwitch::kCursor},
    {vk::kDown, -42, KeySwitch::kCursor},        {vk::kLeft, -43, KeySwitch::kCursor},
    {vk::kSpace, -11, KeySwitch::kSpace},        {vk::kEscape, -10, KeySwitch::kEscape},
};

bool KeySwitchOn(const Engine& e, KeySwitch when, bool enterReleased) {
  const InputState::KeyReports& r = e.input.reports;
  switch (when) {
    case KeySwitch::kPage: return r.page;
    case KeySwitch::kPageOrPageUp: return r.page || r.pageUp;
    case KeySwitch::kInsert: return r.insert;
    case KeySwitch::kZxc: return r.zxc;
    case KeySwitch::kEnter: return r.enter && enterReleased;
    case KeySwitch::kTab: return r.tab;
    case KeySwitch::kFunction: return r.function;
    case KeySwitch::kCursor: return r.cursor;
    case KeySwitch::kSpace: return e.switches.useEscSpace && !e.buttons.spaceClicks;
    case KeySwitch::kEscape: return e.switches.useEscSpace;
  }
  return false;
}

// Moves the pointer to (x, y) and posts the move, so that hovering follows.
void WarpPointer(Engine& e, int32_t x, int32_t y) {
  e.video().MovePointer(x, y);
  e.input.mouseX = x;
  e.input.mouseY = y;
  PostMessage(e, Message{MsgKind::kMouseMove, x, y, 0});
}

// The result of the first enabled key found held, after waiting briefly for
// its release. Esc over a hovered button, under escoutcursor, moves the
// pointer away instead of ending the wait.
std::optional<int32_t> HeldKeyResult(Engine& e, bool enterReleased, bool anyHovered) {
  const InputState::KeyReports& r = e.input.reports;
  for (const KeyResult& k : kKeyResults) {
    if (!KeySwitchOn(e, k.when, enterReleased) || !KeyHeld(e, k.key)) continue;
    WaitForKeyRelease(e, k.key, e.clock().NowMs() + kKeyReleaseMs);
    DiscardQueuedMessages(e, MsgKind::kChar);
    e.input.leftClick = false;
    if (k.code == -10 && r.escMovesPointer && anyHovered) {
      WarpPointer(e, r.escX, r.escY);
      return std::nullopt;
    }
    return k.code;
  }
  return std::nullopt;
}

bool ReleaseQueued(const Engine& e) {
  return std::any_of(e.pump.queue.begin(), e.pump.queue.end(), [](const Message& m) {
    return m.kind == MsgKind::kLButtonUp || m.kind == MsgKind::kRButtonUp;
  });
}

// The keyboard pointer's target from the hovered button: Up goes back (from
// none or the first, to the last button with Left > 0 and Top > 0), Down
// forward (past the end, to the first such button).
int KeyboardTarget(const ButtonState& bs, int hovered, bool up) {
  const int count = static_cast<int>(bs.table.size());
  auto reachable = [&bs](int k) {
    const ButtonEntry& b = bs.table[static_cast<size_t>(k)];
    return b.left > 0 && b.top > 0;
  };
  if (up) {
    if (hovered - 1 >= 0) return hovered - 1;
    for (int k = count - 1; k >= 0; --k)
      if (reachable(k)) return k;
    return -1;
  }
  if (hovered + 1 < count && hovered >= 0) return hovered + 1;
  for (int k = 0; k < count; ++k)
    if (reachable(k)) return k;
  return -1;
}

// Moves the pointer onto the button (for sprite buttons under transbtn, to
// its first opaque pixel row by row); the posted move lets hovering follow.
void MovePointerTo(Engine& e, const ButtonEntry& b) {
  int32_t x = b.left, y = b.top;
  if (e.buttons.transparentHit && (b.IsSprite() || b.IsExtended())) {
    bool found = false;
    for (int32_t py = b.top; py <= b.bottom && !found; ++py)
      for (int32_t px = b.left; px <= b.right && !found; ++px)
        if (!SpritePixelTransparent(e, b.SpriteNumber(), px, py)) {
          x = px;
          y = py;
          found = true;
        }
  }
  WarpPointer(e, x, y);
}

// Draws every option text button in the plain choice colour; true when
// there was one.
bool DrawOptionButtons(Engine& e) {
  bool any = false;
  for (const ButtonEntry& b : e.buttons.table) {
    if (!b.IsOption()) continue;
    const ChoiceState& c = e.text.choice;
    if (b.OptionNumber() < static_cast<int32_t>(c.cselTexts.size()))
      DrawChoiceTextAt(e, c.cselTexts[static_cast<size_t>(b.OptionNumber())], b.left, b.top, c.color);
    any = true;
  }
  if (any) PresentScreen(e);
  return any;
}

}  // namespace

void AddButton(Engine& e, const ButtonEntry& b) {
  if (e.buttons.table.size() >= kMaxButtons)
    ShowErrorF(e, "エラー", "ボタン定義がオーバーフローしました。btndef命令は適切に使われていますか？");
  ButtonEntry entry = b;
  entry.right = b.left + b.width - 1;
  entry.bottom = b.top + b.height - 1;
  e.buttons.table.push_back(std::move(entry));
}

void ResetButtons(Engine& e) {
  ButtonState& bs = e.buttons;
  bs.table.clear();
  bs.defaultChanges.clear();
  bs.maskNumber = -1;
  bs.timeout = -1;
  bs.timeoutWaitsForVoice = false;
  bs.area = 0;
  bs.transparentHit = false;
  bs.returnOnPress = 0;
  bs.spaceClicks = false;
  e.input.reports = InputState::KeyReports{};
}

void ApplySpriteChanges(Engine& e, std::string_view changes) {
  size_t i = 0;
  for (;;) {
    while (i < changes.size() && (changes[i] == ' ' || changes[i] == '\t')) ++i;
    if (i >= changes.size()) return;
    const char c = static_cast<char>(changes[i] | 0x20);
    ++i;
    if (c == 'c') {
      const int n = CheckSpriteNumber(e, ChangeNumber(e, changes, i));
      SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
      if (e.graphics->sprites[static_cast<size_t>(n)].HasBitmap() && s.visible) {
        s.visible = false;
        MarkSpriteDirty(e, n);
      }
    } else if (c == 'p') {
      const int n = CheckSpriteNumber(e, ChangeNumber(e, changes, i));
      const int32_t cell = ChangeComma(changes, i) ? ChangeNumber(e, changes, i) : 0;
      SetSpriteCell(e, n, cell, true);
    } else if (c == 'm') {
      const int n = CheckSpriteNumber(e, ChangeNumber(e, changes, i));
      if (!ChangeComma(changes, i)) WrongChanges(e);
      const int32_t x = ChangeNumber(e, changes, i);
      if (!ChangeComma(changes, i)) WrongChanges(e);
      const int32_t y = ChangeNumber(e, changes, i);
      SpriteState& s = e.scene.sprites[static_cast<size_t>(n)];
      MarkSpriteDirty(e, n);
      s.x = x;
      s.y = y;
      s.visible = true;
      MarkSpriteDirty(e, n);
    } else if (c == 's') {
      // S ch,(file): the file plays once on channel ch; () stops the channel.
      const int32_t channel = ChangeNumber(e, changes, i);
      if (!ChangeComma(changes, i)) WrongChanges(e);
      while (i < changes.size() && (changes[i] == ' ' || changes[i] == '\t')) ++i;
      if (i >= changes.size() || changes[i] != '(') WrongChanges(e);
      size_t close = changes.find(')', i);
      const size_t nameEnd = close == std::string_view::npos ? changes.size() : close;
      const std::string file(changes.substr(i + 1, nameEnd - i - 1));
      i = close == std::string_view::npos ? changes.size() : close + 1;
      PlayEffect(e, channel, file, false);
    } else {
      WrongChanges(e);
    }
  }
}

int32_t ButtonWait(Engine& e, ButtonWaitMode mode) {
  ButtonState& bs = e.buttons;
  InputState& in = e.input;
  if (mode == ButtonWaitMode::kPlain && !e.switches.btnNoWindowErase) HideTextWindow(e);
  bs.isDown = false;
  int hovered = -1;
  if (mode != ButtonWaitMode::kText) e.wait.skipMode = false;
  if (mode == ButtonWaitMode::kSelect) DiscardQueuedMessages(e, MsgKind::kCommand);
  if (mode == ButtonWaitMode::kText && ReleaseQueued(e)) e.wait.autoMode = e.wait.skipMode = false;

  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kRButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  PumpMessage(e);
  in.leftClick = in.rightClick = false;

  bool anyExtended = false;
  for (const ButtonEntry& b : bs.table) {
    if (!b.IsSprite() && !b.IsExtended()) continue;
    anyExtended = anyExtended || b.IsExtended();
    SetSpriteCell(e, b.SpriteNumber(), 0, true);
  }
  if (anyExtended) ApplySpriteChanges(e, bs.defaultChanges);
  ShowDirty(e);

  auto textEnds = [&e, mode] {
    return mode == ButtonWaitMode::kText && ((e.wait.skipMode && !e.wait.autoClick) || IsSkipKeyHeld(e));
  };
  if (textEnds()) return 0;

  // Option texts drawn into the window are cleared with it when the wait
  // ends on the player's input, except in the select wait, whose caller
  // goes on with the choice.
  const bool optionsDrawn = DrawOptionButtons(e);
  auto cleanUp = [&] {
    if (!optionsDrawn || mode == ButtonWaitMode::kSelect) return;
    ClearTextWindow(e);
    LookbackCommit(e);
  };

  if (!e.switches.kanade) PostMessage(e, Message{MsgKind::kMouseMove, in.mouseX, in.mouseY, 0});
  WaitTraits traits{"button wait", true, true};
  traits.autoClick = WaitTraits::AutoClick::kClick;
  Waiter waiter(e, traits);
  const uint32_t start = waiter.start();
  bool enterReleased = !KeyHeld(e, vk::kReturn);
  bool pointerMoved = false;
  uint32_t lastPointerMove = start;
  auto finish = [&](int32_t code) {
    bs.lastTime = static_cast<int32_t>(ClockDiff(e.clock().NowMs(), start));
    return code;
  };

  for (;;) {
    if (textEnds() || ResetRequested(e)) return finish(0);
    const uint32_t now = e.clock().NowMs();
    // Under btntime2 a one-shot sound on the button voice channel holds the
    // time limit back until it has played.
    const bool voiceHolds = bs.timeout >= 0 && bs.timeoutWaitsForVoice && IsChannelPlaying(e, kButtonVoiceChannel);
    if (bs.timeout >= 0 && ClockDiff(now, start) > bs.timeout && !voiceHolds) {
      WritePersistentData(e);
      bs.lastTime = bs.timeout;
      return e.switches.useWheel ? -5 : -2;
    }

    std::optional<uint32_t> textEnd;
    if (mode == ButtonWaitMode::kText) textEnd = AutoWaitEnd(e, start);
    // Auto mode, as in a click wait, lets the voice finish first.
    const bool textVoiceHolds = VoiceHoldsAutoWait(e, textEnd);
    if (textEnd && ClockDiff(now, *textEnd) >= 0 && !textVoiceHolds) return finish(0);

    // What may end the wait besides a message: the end of text mode and the
    // time limit (a voice that holds either is looked at again soon). The
    // keyboard pointer steps only as messages come, so it needs no wake.
    if (textEnd) waiter.EndsAt(textVoiceHolds && ClockDiff(*textEnd, now) <= 0 ? now + kVoicePollMs : *textEnd);
    if (bs.timeout >= 0) {
      const uint32_t limit = start + static_cast<uint32_t>(bs.timeout) + 1;
      waiter.EndsAt(voiceHolds && ClockDiff(limit, now) <= 0 ? now + kVoicePollMs : limit);
    }
    std::optional<Message> front = waiter.Turn();
    if (!front) {
      waiter.Idle();
      continue;
    }
    if (!KeyHeld(e, vk::kReturn)) enterReleased = true;

    if (front->kind == MsgKind::kMouseMove) {
      const int32_t y = in.mouseY;
      if ((bs.area > 0 && y < bs.area) || (bs.area < 0 && y > -bs.area)) {
        if (!e.switches.btnNoWindowErase) {
          e.graphics->screen.BltFrom(0, 0, e.app.screenWidth, e.app.screenHeight, e.graphics->scene, 0, 0);
          PresentScreen(e);
        }
        cleanUp();
        return finish(-4);
      }
      const int now_hovered = FindHovered(e, in.mouseX, y);
      if (now_hovered != hovered) {
        if (hovered >= 0) ShowNormalFace(e, bs.table[static_cast<size_t>(hovered)]);
        hovered = now_hovered;
        if (hovered >= 0) ShowHoveredFace(e, bs.table[static_cast<size_t>(hovered)]);
      }
    }

    if (!in.reports.cursor && !bs.table.empty()) {
      const bool up = KeyHeld(e, vk::kUp), down = KeyHeld(e, vk::kDown);
      const uint32_t t = e.clock().NowMs();
      if ((up || down) && (!pointerMoved || ClockDiff(t, lastPointerMove) >= kKeyReleaseMs)) {
        const int target = KeyboardTarget(bs, hovered, up);
        if (target >= 0) MovePointerTo(e, bs.table[static_cast<size_t>(target)]);
        pointerMoved = true;
        lastPointerMove = t;
      }
    }

    if (std::optional<int32_t> key = HeldKeyResult(e, enterReleased, hovered >= 0)) return finish(*key);

    // Under btndown the left button counts as soon as it is found held.
    if (bs.returnOnPress != 0 && KeyHeld(e, vk::kLButton)) {
      bs.isDown = true;
      in.leftClick = true;
    }
    if (in.leftClick) {
      in.leftClick = false;
      cleanUp();
      return finish(hovered >= 0 ? bs.table[static_cast<size_t>(hovered)].number : 0);
    }
    if (e.switches.useWheel && front->kind == MsgKind::kMouseWheel && front->code != 0) {
      cleanUp();
      return finish(front->code > 0 ? -2 : -3);
    }
    if (in.rightClick) {
      in.rightClick = false;
      cleanUp();
      return finish(-1);
    }
    waiter.Idle();
  }
}

}  // namespace tavrel
