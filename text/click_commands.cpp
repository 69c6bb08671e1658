// The click commands: the cursors, `click`, `clickpos`, `lrclick`,
// `autoclick`, skip and auto mode, and the text-button wait `tbtnwait`.
#include <optional>
#include <vector>

#include "commands/game_reset.h"
#include "core/dib_image.h"
#include "core/engine.h"
#include "debug/show_error.h"
#include "graphics/graphics_state.h"
#include "graphics/image_loader.h"
#include "graphics/present.h"
#include "input/input_state.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "platform/events.h"
#include "text/click_wait.h"
#include "text/text_state.h"
#include "wait/message_pump.h"
#include "wait/waiter.h"

namespace tavrel {
namespace {

constexpr size_t kCursorTagMax = 255;

// What follows `click`, `clickpos` and `lrclick`: a system reset asked for
// during the wait is carried out, a load notice is dropped.
void AfterClickCommand(Engine& e) {
  if (e.flags.sysMenuResetRequest) ResetGame(e);
  e.wait.loadInterrupt = false;
}

// The wait of a command that waits for a click: it animates and
// --auto-click answers it.
WaitTraits AnsweredByAutoClick(const char* name) {
  WaitTraits traits{name, true};
  traits.autoClick = WaitTraits::AutoClick::kClick;
  return traits;
}

// A click wait without cursor: right clicks and the wheel do nothing.
void PlainClickWait(Engine& e) {
  e.wait.cursorShown = 0;
  ClickWait(e);
}

// setcursor n, tag, x, y / abssetcursor: cursor n's picture and where it
// stands, next to the text or at a screen position.
void SetCursor(Engine& e, bool relative) {
  int32_t n = ReadExpression(e);
  ExpectComma(e);
  StrBuf tag;
  ReadString(e, tag);
  ExpectComma(e);
  int32_t x = ReadExpression(e);
  ExpectComma(e);
  int32_t y = ReadExpression(e);
  if (n != 0 && n != 1) ShowErrorF(e, "エラー", "カーソルは０（通常）と１（クリック消去用）です。");
  WaitState::Cursor& c = e.wait.cursors[static_cast<size_t>(n)];
  c.tag.assign(tag.view().substr(0, kCursorTagMax));
  c.x = x;
  c.y = y;
  c.relative = relative;
  LoadImageTag(e, e.graphics->cursors[static_cast<size_t>(n)], c.tag);
}

}  // namespace

void Cmd_setcursor(Engine& e) { SetCursor(e, true); }
void Cmd_abssetcursor(Engine& e) { SetCursor(e, false); }

// clickvoice click, page: the sounds that end click and page waits.
void Cmd_clickvoice(Engine& e) {
  StrBuf click, page;
  ReadString(e, click);
  ExpectComma(e);
  ReadString(e, page);
  e.wait.clickVoice.assign(click.view());
  e.wait.pageVoice.assign(page.view());
}

void Cmd_click(Engine& e) {
  PlainClickWait(e);
  AfterClickCommand(e);
}

void Cmd_clickpos(Engine& e) {
  int32_t x = ReadVarTarget(e, '%', "構文エラー", "clickposの第一引数は数字変数です。");
  ExpectComma(e);
  int32_t y = ReadVarTarget(e, '%', "構文エラー", "clickposの第ニ引数は数字変数です。");
  PlainClickWait(e);
  AfterClickCommand(e);
  SetNumVar(e, x, e.input.clickX);
  SetNumVar(e, y, e.input.clickY);
}

// lrclick: waits for a left (result 1) or a right click (result 0).
void Cmd_lrclick(Engine& e) {
  InputState& in = e.input;
  in.leftClick = in.rightClick = false;
  {
    Waiter waiter(e, AnsweredByAutoClick("lrclick"));
    while (!in.leftClick && !in.rightClick) {
      waiter.Turn();
      waiter.Idle();
    }
  }
  e.result.number = in.leftClick ? 1 : 0;
  in.leftClick = in.rightClick = false;
  AfterClickCommand(e);
}

// autoclick ms: every click wait ends after ms, whatever the player does;
// 0 switches it off.
void Cmd_autoclick(Engine& e) {
  int32_t ms = ReadExpression(e);
  e.wait.autoClick = ms != 0;
  e.wait.autoClickTime = ms;
  e.text.pageAtOnce = false;
}

void Cmd_automode(Engine& e) { e.wait.autoModeAvailable = true; }

void Cmd_skipoff(Engine& e) { e.wait.skipMode = e.wait.autoMode = false; }

// isskip %v: 2 in auto mode, 1 in skip mode, else 0.
void Cmd_isskip(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "isskipの引数は数字変数です。");
  SetNumVar(e, n, e.wait.autoMode ? 2 : e.wait.skipMode ? 1 : 0);
}

// tbtnwait %v: waits for a click on a text button; %v = its number, 0 for
// a click elsewhere, -1 for a right click. With a `$` target the result is
// not stored.
void Cmd_tbtnwait(Engine& e) {
  std::optional<int32_t> target;
  char sigil = SkipBlanks(e);
  if (sigil == '%') {
    target = ReadVarTarget(e, '%', "", "");
  } else if (sigil == '$') {
    ReadVarTarget(e, '$', "", "");
  } else {
    ShowErrorF(e, "構文エラー", "tbtnwaitの第一引数は数字変数です。");
  }

  InputState& in = e.input;
  TextState& t = e.text;
  GraphicsState& g = *e.graphics;
  e.wait.skipMode = false;
  DiscardQueuedMessages(e, MsgKind::kLButtonUp);
  DiscardQueuedMessages(e, MsgKind::kChar);
  in.leftClick = in.rightClick = false;
  DibImage snapshot;
  snapshot.CreateSurface(g.screen.dib.width, g.screen.dib.height);
  snapshot.BltFrom(0, 0, snapshot.dib.width, snapshot.dib.height, g.screen, 0, 0);
  PostMessage(e, Message{MsgKind::kMouseMove, in.mouseX, in.mouseY});

  const std::vector<TextButton>& buttons = t.textButtons;
  int hovered = -1;  // index into the table
  auto hoveredAt = [&](int32_t x, int32_t y) {
    int found = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
      const TextButton& b = buttons[i];
      if (b.left <= x && x <= b.right - 1 && b.top <= y && y <= b.top + t.pitchY - 1) found = static_cast<int>(i);
    }
    return found;
  };
  const Rgb8 c = t.linkColor;
  const uint32_t linkBgr = static_cast<uint32_t>((c.b & 0xFF) << 16 | (c.g & 0xFF) << 8 | (c.r & 0xFF));
  int32_t result = 0;
  {
    Waiter waiter(e, AnsweredByAutoClick("tbtnwait"));
    for (;;) {
      std::optional<Message> m = waiter.Turn();
      // Button messages carry the pointer too: a click is judged where it
      // happened even when no move came before it.
      if (m && (m->kind == MsgKind::kMouseMove || m->kind == MsgKind::kLButtonDown ||
                m->kind == MsgKind::kLButtonUp)) {
        int now = hoveredAt(m->x, m->y);
        if (now != hovered) {
          if (hovered >= 0) {
            const TextButton& b = buttons[static_cast<size_t>(hovered)];
            g.screen.BltFrom(b.left, b.top, b.right - b.left, t.pitchY, snapshot, b.left, b.top);
          }
          if (now >= 0) {
            const TextButton& b = buttons[static_cast<size_t>(now)];
            const int32_t y = b.top + t.pitchY - 2;
            g.screen.FillRect(b.left, y, b.right - 1, y + 1, linkBgr);
          }
          hovered = now;
          PresentScreen(e);
        }
      }
      if (in.leftClick) {
        result = hovered >= 0 ? buttons[static_cast<size_t>(hovered)].number : 0;
        break;
      }
      if (in.rightClick) {
        result = -1;
        break;
      }
      waiter.Idle();
    }
  }
  in.leftClick = in.rightClick = false;
  if (target) SetNumVar(e, *target, result);
  t.textButtons.clear();
}

}  // namespace tavrel
