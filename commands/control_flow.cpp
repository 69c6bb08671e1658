// Control flow: jumps, subroutines, user commands, loops, conditions, the
// text hooks and the end of the define block.

#include <cstring>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/call_stack.h"
#include "interp/interp_state.h"
#include "interp/labels.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "persist/persist.h"
#include "platform/text_encoding.h"
#include "text/lookback.h"
#include "text/print_text.h"
#include "text/text_state.h"
#include "text/text_window.h"

namespace tavrel {
namespace {

constexpr int32_t kLoopFrameSize = 4;

// Loop frames left on top of the stack when a routine returns from inside a
// loop body: they are dropped, so that the return frame below is used.
// Frames of a corrupt shape end the unwinding.
void DropLoopFrames(CallStack& s) {
  while (TopIsLoopFrame(s) && s.depth >= kLoopFrameSize) s.depth -= kLoopFrameSize;
}

// The stack index of the innermost return frame, below any loop frames; -1
// when there is none.
int32_t InnermostReturnFrame(const CallStack& s) {
  int32_t d = s.depth;
  while (d > 0 && s.entries[d - 1] <= 0 && d >= kLoopFrameSize) d -= kLoopFrameSize;
  return d > 0 && s.entries[d - 1] > 0 ? d - 1 : -1;
}

void SkipRestOfLine(Engine& e) {
  const char* s = e.script.data();
  const void* lf = std::memchr(s + e.pos, '\n', static_cast<size_t>(e.script.length - e.pos));
  e.pos = lf ? static_cast<int32_t>(static_cast<const char*>(lf) - s) + 1 : e.script.length;
}

// Skips forward to the first statement that is the word next and stops
// just after it; nested loops are not counted. The end of the script ends
// the skip.
void SkipToNext(Engine& e) {
  const char* s = e.script.data();
  for (;;) {
    Token word;
    ReadToken(e, word);
    if (word.view() == "next") return;
    while (s[e.pos] != '\n' && s[e.pos] != ':' && s[e.pos] != 0) ++e.pos;
    if (s[e.pos] == 0) return;
    ++e.pos;
  }
}

bool LoopConditionHolds(int32_t value, int32_t limit, int32_t step) {
  if (step > 0) return value <= limit;
  if (step < 0) return value >= limit;
  return true;
}

[[noreturn]] void FailForSyntax(Engine& e) {
  ShowErrorF(e, "構文エラー", "for文の書式が違います。for %%変数番号=数字 to 数字 (step 数字)です。");
}

[[noreturn]] void FailCondition(Engine& e) { ShowErrorF(e, "エラー", "if条件式が間違っています。"); }

enum class Compare { kEqual, kNotEqual, kLess, kLessEqual, kGreater, kGreaterEqual, kNone };

// The comparison operator at the ScriptPos. A '!' without '=' is no
// operator: the condition then keeps the previous result.
Compare ReadComparison(Engine& e) {
  const char* s = e.script.data();
  char c = SkipBlanks(e);
  char d = s[e.pos + 1];
  switch (c) {
    case '=':
      e.pos += d == '=' ? 2 : 1;
      return Compare::kEqual;
    case '!':
      e.pos += d == '=' ? 2 : 1;
      return d == '=' ? Compare::kNotEqual : Compare::kNone;
    case '<':
      if (d == '=' || d == '>') {
        e.pos += 2;
        return d == '=' ? Compare::kLessEqual : Compare::kNotEqual;
      }
      ++e.pos;
      return Compare::kLess;
    case '>':
      if (d == '=') {
        e.pos += 2;
        return Compare::kGreaterEqual;
      }
      ++e.pos;
      return Compare::kGreater;
    default:
      FailCondition(e);
  }
}

bool Holds(Compare op, int order, bool previous) {
  switch (op) {
    case Compare::kEqual: return order == 0;
    case Compare::kNotEqual: return order != 0;
    case Compare::kLess: return order < 0;
    case Compare::kLessEqual: return order <= 0;
    case Compare::kGreater: return order > 0;
    case Compare::kGreaterEqual: return order >= 0;
    case Compare::kNone: return previous;
  }
  return previous;
}

// One condition of if / notif.
bool ReadCondition(Engine& e, bool previous) {
  char c = SkipBlanks(e);
  if (c == 'f' || c == 'l') {
    Token word;
    ReadToken(e, word);
    bool file = c == 'f';
    if (word.view() != (file ? "fchk" : "lchk")) FailCondition(e);
    if (e.flags.definePhase) {
      ShowErrorF(e, "エラー", file ? "fchk条件式は、定義ブロックでは使えません。" : "lchk条件式は、定義ブロックでは使えません。");
    }
    StrBuf name;
    if (file) {
      ReadString(e, name);
      return LogContains(e.persist.fileLog, name.view());
    }
    ReadLabel(e, name);
    return LogContains(e.persist.labelLog, name.view());
  }
  if (c == '"' || c == '$') {
    StrBuf left, right;
    ReadString(e, left);
    Compare op = ReadComparison(e);
    ReadString(e, right);
    int order = std::strcmp(left.text, right.text);
    return Holds(op, order < 0 ? -1 : order > 0 ? 1 : 0, previous);
  }
  int32_t left = ReadExpression(e);
  Compare op = ReadComparison(e);
  int32_t right = ReadExpression(e);
  return Holds(op, left < right ? -1 : left > right ? 1 : 0, previous);
}

// if and notif: the rest of the line runs only when every condition holds
// (if) or none does (notif). Conditions after the deciding one are not read.
void RunConditional(Engine& e, bool runWhen) {
  bool result = false;
  for (;;) {
    result = ReadCondition(e, result);
    if (result != runWhen) {
      SkipRestOfLine(e);
      return;
    }
    const char* s = e.script.data();
    if (SkipBlanks(e) != '&') return;
    ++e.pos;
    if (s[e.pos] == '&') ++e.pos;
  }
}

// Reads a hook's label and switches the hook on.
void SetHook(Engine& e, bool& on, std::string& label) {
  StrBuf name;
  ReadLabel(e, name);
  label.assign(name.view());
  on = true;
}

// Runs `read` at the caller's argument position `callerPos` and returns the
// advanced position; the ScriptPos is restored.
template <typename F>
int32_t AtPosition(Engine& e, int32_t position, F read) {
  int32_t own = e.pos;
  e.pos = position;
  read();
  int32_t advanced = e.pos;
  e.pos = own;
  return advanced;
}

int32_t ReadTargetNumber(Engine& e) {
  ++e.pos;
  return CheckVar(e, ReadNumberTerm(e));
}

}  // namespace

void Cmd_goto(Engine& e) {
  StrBuf label;
  ReadLabel(e, label);
  GotoLabel(e, label.view());
}

void Cmd_gosub(Engine& e) {
  if (e.stack.depth > kCallStackSize - 1) ShowErrorF(e, "スタックエラー", "gosub文のせいでスタックが溢れました。");
  StrBuf label;
  ReadLabel(e, label);
  PushReturn(e, e.pos);
  GotoLabel(e, label.view());
}

void Cmd_return(Engine& e) {
  CallStack& s = e.stack;
  DropLoopFrames(s);
  if (s.depth == 0 || s.entries[s.depth - 1] <= 0) {
    ShowErrorF(e, "スタックエラー", "returnとgosub文が正しく対応していません。");
  }
  e.pos = s.entries[--s.depth];
  if (e.wait.waitBroken) {
    // A right-click routine interrupted a wait: the wait comes again.
    e.wait.waitBroken = false;
    if (e.wait.lastWaitKind == 0) PrintTextLine(e, "@");
    if (e.wait.lastWaitKind == 1) PrintTextLine(e, "\\");
  }
}

void Cmd_noreturn(Engine& e) {
  CallStack& s = e.stack;
  DropLoopFrames(s);
  if (s.depth == 0 || s.entries[s.depth - 1] <= 0) {
    ShowErrorF(e, "スタックエラー", "noreturnとgosub文が正しく対応していません。");
  }
  --s.depth;
}

void Cmd_defsub(Engine& e) {
  Token name;
  ReadToken(e, name);
  if (name.text[0] == '_') ShowErrorF(e, "エラー", "defsubサブルーチンの一文字目に_は使えません。");
  e.userCommands.names.Insert(name.view(), 0);
  // Names cached as built-in commands may now be user commands.
  e.commandCache.Clear();
}

// getparam: reads the arguments of the current user-command call, which
// start at the return position of the innermost call, while getparam's own
// targets are read at the ScriptPos.
void Cmd_getparam(Engine& e) {
  int32_t frame = InnermostReturnFrame(e.stack);
  if (frame < 0) ShowErrorF(e, "エラー", "getparam指定が間違っています。");
  int32_t caller = e.stack.entries[frame];
  const char* s = e.script.data();
  for (;;) {
    char sigil = SkipBlanks(e);
    if (sigil == '$') {
      int32_t n = ReadTargetNumber(e);
      caller = AtPosition(e, caller, [&] {
        StrBuf value;
        if (SkipBlanks(e) == '*') {
          ReadLabel(e, value);
          e.vars.str[n] = "*";
          e.vars.str[n].append(value.view());
        } else {
          ReadString(e, value);
          e.vars.str[n].assign(value.view());
        }
      });
    } else if (sigil == '%') {
      int32_t n = ReadTargetNumber(e);
      caller = AtPosition(e, caller, [&] { e.vars.num[n] = ReadExpression(e); });
    } else if (sigil == 'i' || sigil == 's') {
      ++e.pos;
      if (s[e.pos] != '%') ShowErrorF(e, "エラー", "getparam指定が間違っています。");
      int32_t n = ReadTargetNumber(e);
      bool numeric = sigil == 'i';
      caller = AtPosition(e, caller, [&] {
        if (SkipBlanks(e) != (numeric ? '%' : '$')) {
          ShowErrorF(e, "エラー", numeric ? "数字変数があるべきところで数字変数がありません"
                                          : "文字変数があるべきところで数字変数がありません");
        }
        ++e.pos;
        e.vars.num[n] = ReadNumberTerm(e);
      });
    } else {
      ShowErrorF(e, "エラー", "getparam指定が間違っています。");
    }
    if (SkipBlanks(e) != ',') break;
    ExpectComma(e);
    caller = AtPosition(e, caller, [&] { ExpectComma(e); });
  }
  e.stack.entries[frame] = caller;
}

void Cmd_jumpf(Engine& e) {
  const char* s = e.script.data();
  const void* mark = std::memchr(s + e.pos, '~', static_cast<size_t>(e.script.length - e.pos));
  if (!mark) ShowErrorF(e, "エラー", "jumpf命令が~を見つけられませんでした。");
  e.pos = static_cast<int32_t>(static_cast<const char*>(mark) - s) + 1;
}

void Cmd_jumpb(Engine& e) {
  const char* s = e.script.data();
  for (int32_t p = e.pos; p >= 0; --p) {
    if (s[p] == '~') {
      e.pos = p + 1;
      return;
    }
  }
  ShowErrorF(e, "エラー", "jumpb命令が~を見つけられませんでした。");
}

void Cmd_skip(Engine& e) {
  int64_t n = ReadExpression(e);
  const char* s = e.script.data();
  auto fail = [&] { ShowErrorF(e, "構文エラー", "SKIPがスクリプトの範囲を飛び出しました。"); };
  if (n > 0) {
    for (int64_t i = 0; i < n; ++i) {
      while (s[e.pos] != '\n') {
        if (s[e.pos] == 0) fail();
        ++e.pos;
      }
      ++e.pos;
    }
    return;
  }
  if (n == 0) return;
  int32_t p = e.pos;
  if (s[p] == '\n') --p;
  for (int64_t i = 0; i < 1 - n; ++i) {
    while (p < 0 || s[p] != '\n') {
      if (p <= 0) fail();
      --p;
    }
    --p;
  }
  e.pos = p + 1;
}

void Cmd_tablegoto(Engine& e) {
  int32_t n = ReadExpression(e);
  ExpectComma(e);
  StrBuf label;
  for (int32_t i = 0; i < n; ++i) {
    ReadLabel(e, label);
    ExpectComma(e);
  }
  ReadLabel(e, label);
  GotoLabel(e, label.view());
}

void Cmd_for(Engine& e) {
  CallStack& stack = e.stack;
  if (stack.depth > kCallStackSize - kLoopFrameSize) {
    ShowErrorF(e, "スタックエラー", "for文のせいでスタックが溢れました。");
  }
  if (SkipBlanks(e) != '%') FailForSyntax(e);
  ++e.pos;
  int32_t var = CheckVar(e, ReadNumberTerm(e));
  if (SkipBlanks(e) != '=') FailForSyntax(e);
  ++e.pos;
  SetNumVar(e, var, ReadExpression(e));
  Token word;
  ReadToken(e, word);
  if (word.view() != "to") FailForSyntax(e);
  int32_t limit = ReadExpression(e);
  int32_t step = 1;
  if (SkipBlanks(e) == 's') {
    ReadToken(e, word);
    if (word.view() != "step") FailForSyntax(e);
    step = ReadExpression(e);
  }
  stack.entries[stack.depth++] = var;
  stack.entries[stack.depth++] = limit;
  stack.entries[stack.depth++] = step;
  stack.entries[stack.depth++] = -e.pos;
  if (LoopConditionHolds(e.vars.num[var], limit, step)) return;
  stack.depth -= kLoopFrameSize;
  SkipToNext(e);
}

void Cmd_next(Engine& e) {
  CallStack& stack = e.stack;
  if (!TopIsLoopFrame(stack) || stack.depth < kLoopFrameSize) {
    ShowErrorF(e, "スタックエラー", "next文とfor文が正しく対応していません。");
  }
  const int32_t* frame = &stack.entries[stack.depth - kLoopFrameSize];
  int32_t var = frame[0], limit = frame[1], step = frame[2];
  int32_t& value = e.vars.num[var];
  value = static_cast<int32_t>(static_cast<uint32_t>(value) + static_cast<uint32_t>(step));
  ApplyIntLimits(e.vars);
  if (LoopConditionHolds(value, limit, step)) {
    e.pos = -frame[3];
    return;
  }
  stack.depth -= kLoopFrameSize;
}

void Cmd_break(Engine& e) {
  CallStack& stack = e.stack;
  if (!TopIsLoopFrame(stack) || stack.depth < kLoopFrameSize) {
    ShowErrorF(e, "スタックエラー", "break文とfor文が正しく対応していません。");
  }
  if (SkipBlanks(e) == '*') {
    StrBuf label;
    ReadLabel(e, label);
    stack.depth -= kLoopFrameSize;
    GotoLabel(e, label.view());
    return;
  }
  stack.depth -= kLoopFrameSize;
  SkipToNext(e);
}

void Cmd_if(Engine& e) { RunConditional(e, true); }
void Cmd_notif(Engine& e) { RunConditional(e, false); }

void Cmd_pretextgosub(Engine& e) { SetHook(e, e.hooks.pretextOn, e.hooks.pretextLabel); }
void Cmd_textgosub(Engine& e) { SetHook(e, e.hooks.textGosubOn, e.hooks.textGosubLabel); }
void Cmd_loadgosub(Engine& e) { SetHook(e, e.hooks.loadGosubOn, e.hooks.loadGosubLabel); }
void Cmd_rgosub(Engine& e) {
  SetHook(e, e.hooks.rgosubOn, e.hooks.rgosubLabel);
  e.wait.rmenuMode = 2;
}

// texec: finishes the wait that a textgosub routine stands in for.
void Cmd_texec(Engine& e) {
  TextState& t = e.text;
  if (!t.inTextGosub) return;
  t.inTextGosub = false;
  if (t.textGosubWaitKind == 1) {
    // After a page wait the page is done: committed to the lookback and
    // the window cleared.
    t.curCol = t.curRow = 0;
    LookbackCommit(e);
    ClearTextWindow(e);
  } else if (t.textEndedAtLineEnd && t.curCol != 0) {
    // The click wait ended its line: the line break that the text's end
    // would have made.
    LineBreak(e);
  }
}

// gettag: reads the bracketed tag at the start of the current text line,
// where the pretextgosub call left the return position.
void Cmd_gettag(Engine& e) {
  int32_t frame = InnermostReturnFrame(e.stack);
  int32_t tag = frame >= 0 ? e.stack.entries[frame] : -1;
  const char* s = e.script.data();
  bool present = tag >= 0 && s[tag] == '[';
  bool exhausted = !present;
  if (present) ++tag;
  for (;;) {
    char sigil = SkipBlanks(e);
    if (sigil != '$' && sigil != '%') ShowErrorF(e, "エラー", "gettag指定が間違っています。");
    int32_t n = ReadTargetNumber(e);
    bool more = SkipBlanks(e) == ',';
    if (sigil == '$') {
      std::string& out = e.vars.str[n];
      out.clear();
      if (!exhausted) {
        tag = AtPosition(e, tag, [&] {
          SkipBlanks(e);
          // The whole item is consumed; a string variable keeps at most
          // its first 255 bytes.
          bool full = false;
          while (s[e.pos] != '/' && s[e.pos] != ']' && s[e.pos] != 0) {
            int len = IsSjisLead(s[e.pos]) && s[e.pos + 1] != 0 ? 2 : 1;
            full = full || out.size() + static_cast<size_t>(len) >= kStringBufSize;
            if (!full) out.append(s + e.pos, static_cast<size_t>(len));
            e.pos += len;
          }
        });
      }
    } else {
      e.vars.num[n] = 0;
      if (!exhausted) tag = AtPosition(e, tag, [&] { e.vars.num[n] = ReadNumberTerm(e); });
    }
    if (!exhausted && more) {
      tag = AtPosition(e, tag, [&] {
        if (SkipBlanks(e) == ']') exhausted = true;
        if (s[e.pos] == '/' || s[e.pos] == ']') ++e.pos;
        SkipBlanks(e);
      });
    }
    if (!more) break;
    ExpectComma(e);
  }
  if (!present) return;
  while (s[tag] == ']') ++tag;
  e.stack.entries[frame] = tag;
}

// game: the define block ends.
void Cmd_game(Engine& e) {
  e.text.setFontFace = e.text.defaultFontFace;
  e.text.fontFace = e.text.defaultFontFace;
  e.flags.defineDone = true;
}

}  // namespace tavrel
