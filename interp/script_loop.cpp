#include "interp/script_loop.h"

#include <cstring>

#include "commands/game_reset.h"
#include "core/engine.h"
#include "core/strings.h"
#include "debug/show_error.h"
#include "input/traps.h"
#include "interp/call_stack.h"
#include "interp/dispatch.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "persist/persist.h"
#include "persist/persist_state.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text_encoding.h"
#include "save/save_point.h"
#include "text/message_box.h"
#include "text/print_text.h"
#include "wait/message_pump.h"

namespace tavrel {
namespace {

constexpr unsigned char kZenkakkoLead = 0x81, kZenkakkoOpen = 0x79, kZenkakkoClose = 0x7A;

inline bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ':' || c == '~'; }

inline bool StartsCommand(char c) {
  char l = AsciiLower(c);
  return (l >= 'a' && l <= 'z') || l == '_';
}

// Calls the pretextgosub routine for the text or tag at the ScriptPos.
void CallPretextRoutine(Engine& e) {
  PushReturn(e, e.pos);
  GotoLabel(e, e.hooks.pretextLabel);
  ClearSavePoint(e);
}

// 【…】 at the ScriptPos becomes [[…]] in the image itself, so that a second
// visit sees the rewritten form. Without a closing 】 only the opening pair
// is rewritten.
void RewriteZenkakko(Engine& e) {
  char* s = e.script.data();
  s[e.pos] = '[';
  s[e.pos + 1] = '[';
  for (int32_t p = e.pos + 2; s[p] != 0 && s[p + 1] != 0; ++p) {
    if (static_cast<unsigned char>(s[p]) == kZenkakkoLead &&
        static_cast<unsigned char>(s[p + 1]) == kZenkakkoClose) {
      s[p] = ']';
      s[p + 1] = ']';
      break;
    }
  }
}

// Builds the TextChunks of the text statement at the ScriptPos and prints
// them. A line longer than a TextChunk holds is printed as several chunks;
// each but the last ends with '/', which ends a line without a line break,
// so the text still reads as one line. A chunk is cut before a double-byte
// character or a substituted value where it can be, so that inline controls
// (!s100, #rrggbb) and rubies stay whole in one chunk.
class TextStatement {
 public:
  explicit TextStatement(Engine& e) : e_(e) {}

  void Run() {
    const char* s = e_.script.data();
    for (;;) {
      unsigned char c = static_cast<unsigned char>(s[e_.pos]);
      if (c == 0 || c == '\n') {
        AppendLineEndMarks();
        Print();
        return;
      }
      if (IsSjisLead(c)) {
        int len = s[e_.pos + 1] == 0 ? 1 : 2;
        if (!Add(s + e_.pos, len, CanCutHere())) return;
        e_.pos += len;
        afterUnderscore_ = false;
        continue;
      }
      if ((c == '@' || c == '\\') && e_.hooks.textGosubOn) {
        if (!Add(s + e_.pos, 1, false)) return;
        ++e_.pos;
        Print();
        return;
      }
      if (c == '$') {
        bool cut = CanCutHere();
        StrBuf value;
        ReadString(e_, value);
        if (!Add(value.text, value.length, cut)) return;
        afterUnderscore_ = false;
        continue;
      }
      if ((c == '%' || c == '?') && !(e_.pos >= 2 && s[e_.pos - 2] == '!')) {
        bool cut = CanCutHere();
        char digits[24];
        int len = FullWidthNumber(ReadNumberTerm(e_), digits);
        if (!Add(digits, len, cut)) return;
        afterUnderscore_ = false;
        continue;
      }
      if (!Add(s + e_.pos, 1, false)) return;
      if (c == '(') ++rubyDepth_;
      if (c == ')' && rubyDepth_ > 0) --rubyDepth_;
      afterUnderscore_ = c == '_';
      ++e_.pos;
    }
  }

 private:
  // Room is kept for the two wait marks of linepage / linepage2, and for the
  // '/' of a split.
  static constexpr int kContentMax = kTextChunkMax - 2;

  // A chunk may end before the coming character: outside a ruby, and not
  // between '_' and the character whose automatic wait it suppresses.
  bool CanCutHere() const { return rubyDepth_ == 0 && !afterUnderscore_; }

  // Appends a piece that is never cut, splitting the line first when it does
  // not fit. False when the statement must stop: the printed part jumped
  // elsewhere (a text routine) or asked for a reset.
  bool Add(const char* p, int len, bool cutBefore) {
    if (cutBefore) cut_ = length_;
    while (length_ + len > kContentMax) {
      if (!Split()) return false;
    }
    std::memcpy(chunk_ + length_, p, static_cast<size_t>(len));
    length_ += len;
    return true;
  }

  // Prints the chunk up to the last place where it may be cut (or whole,
  // when there is none) with a closing '/', and carries the rest over into
  // the next chunk. Inside a ruby no '/' is added: there it would start the
  // ruby text.
  bool Split() {
    int cut = cut_ > 0 ? cut_ : length_;
    bool inRuby = cut_ <= 0 && rubyDepth_ > 0;
    char rest[kContentMax];
    int restLength = length_ - cut;
    std::memcpy(rest, chunk_ + cut, static_cast<size_t>(restLength));
    length_ = cut;
    if (!inRuby) chunk_[length_++] = '/';
    int32_t before = e_.pos;
    Print();
    if (e_.pos != before || e_.flags.sysMenuResetRequest) return false;
    std::memcpy(chunk_, rest, static_cast<size_t>(restLength));
    length_ = restLength;
    cut_ = 0;
    return true;
  }
  void Print() {
    PrintTextLine(e_, std::string_view(chunk_, static_cast<size_t>(length_)));
    length_ = 0;
  }
  void AppendLineEndMarks() {
    if (e_.text.linePage) chunk_[length_++] = '\\';
    if (e_.text.linePage2) {
      chunk_[length_++] = e_.text.curRow < e_.text.rows - e_.text.pageMargin ? '@' : '\\';
    }
  }
  Engine& e_;
  char chunk_[kTextChunkMax + 1];
  int length_ = 0;
  int cut_ = 0;  // where the chunk may be cut; 0 = nowhere
  int rubyDepth_ = 0;
  bool afterUnderscore_ = false;
};

// Kept out of line: the chunk buffer would make every statement's frame
// large.
[[gnu::noinline]] void RunTextStatement(Engine& e) { TextStatement(e).Run(); }

// True when the trap of the current kind (click or timer) has a label.
inline bool TrapArmed(const Engine& e) {
  return e.traps.kind == 1 ? !e.traps.timerLabel.empty() : !e.traps.clickLabel.empty();
}

// True when something must see every statement start: an armed trap, read
// flags, a statement budget.
inline bool IsWatched(const Engine& e) {
  return TrapArmed(e) || e.persist.readFlags.Exists() || e.statementsLeft >= 0;
}

// Runs one statement; true when the loop is to return (the define phase is
// over or the player quit).
bool RunStatement(Engine& e, bool definePhase, bool& pretextCalled) {
  if (e.flags.menuResetRequest) {
    ResetGame(e);
    e.flags.menuResetRequest = false;
  }
  const bool trapArmed = TrapArmed(e);
  if (trapArmed) PollTraps(e);
  if (e.statementsLeft >= 0 && e.statementsLeft-- == 0) RequestStop(e, kExitTimeout);
  if (e.stopCode.load(std::memory_order_relaxed) != 0) CheckStopRequest(e);
  if (!definePhase) TakeSavePoint(e);
  ReadFlags& flags = e.persist.readFlags;
  // What IsWatched says, with the trap test already made.
  const bool watched = trapArmed || flags.Exists() || e.statementsLeft >= 0;

  if (flags.Exists()) {
    if (e.persist.kidokuMode && !flags.IsRead(e.pos)) e.wait.skipMode = false;
    flags.MarkRead(e.pos);
  }

  char* s = e.script.data();
  const unsigned char c = static_cast<unsigned char>(s[e.pos]);
  switch (c) {
    case 0:
      ShowErrorF(e, "スクリプトエラー", "ファイルの終端に達しました。");
    case ' ':
    case '\t':
    case '\n':
    case ':':
    case '~':
      ++e.pos;
      // Each of these bytes is a statement of its own. When nothing is
      // watched before statements (traps, read flags, a statement budget), a
      // run of them is passed at once, with the same result.
      if (!watched) {
        while (IsSeparator(s[e.pos])) ++e.pos;
      }
      return false;
    case ';': {
      const char* lf = static_cast<const char*>(std::memchr(s + e.pos, '\n', static_cast<size_t>(e.script.length - e.pos)));
      e.pos = lf ? static_cast<int32_t>(lf - s) : e.script.length;
      return false;
    }
    case '*': {
      StrBuf name;
      ReadLabel(e, name);
      LogAdd(e.persist.labelLog, name.view());
      return false;
    }
    default:
      break;
  }
  if (e.hooks.pretextOn) {
    bool bracket = c == '[';
    bool zenkakko = c == kZenkakkoLead && static_cast<unsigned char>(s[e.pos + 1]) == kZenkakkoOpen &&
                    e.text.zenkakko;
    if (zenkakko) RewriteZenkakko(e);
    if (bracket || zenkakko) {
      if (s[e.pos + 1] == '[') ++e.pos;
      CallPretextRoutine(e);
      pretextCalled = true;
      return false;
    }
  }
  if (StartsCommand(static_cast<char>(c))) {
    DispatchStatement(e, definePhase);
    if (e.debug.windowOpen && e.debug.stepMode) {
      MessageBoxSjis(e, Utf8ToSjis("ステップ実行"), Utf8ToSjis("ステップ実行中"), BoxButtons::kOk,
                     BoxIcon::kNone, false);
    }
    if (definePhase && e.flags.defineDone) return true;
    if (e.flags.quit) return true;
    // The separators after the command (its line end, a ':') are statements
    // of their own; unwatched, they are passed here at once.
    if (!IsWatched(e) && !e.flags.defineReset) {
      while (IsSeparator(s[e.pos])) ++e.pos;
    }
    return false;
  }
  // Text.
  if (!pretextCalled && e.hooks.pretextOn && (e.pos == 0 || s[e.pos - 1] == '\n' || s[e.pos - 1] == '\r')) {
    CallPretextRoutine(e);
    pretextCalled = true;
    return false;
  }
  if (definePhase) ShowErrorF(e, "定義ブロックエラー", "*defineブロックには、表示文はおけません。");
  RunTextStatement(e);
  if (e.flags.sysMenuResetRequest) ResetGame(e);
  pretextCalled = false;
  return false;
}

}  // namespace

void ScriptLoop(Engine& e, bool definePhase) {
  e.flags.definePhase = definePhase;
  if (definePhase) {
    GotoLabel(e, "define");
    e.traps.clickLabel.clear();
    e.flags.defineDone = false;
  }
  SkipBlanks(e);
  if (e.flags.defineReset) return;
  bool pretextCalled = false;
  while (!RunStatement(e, definePhase, pretextCalled)) {
    if (e.flags.defineReset) return;
  }
}

}  // namespace tavrel
