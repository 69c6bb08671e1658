/*
 * Cuts the script text into names, numbers, strings, labels and variable references. The readers
 * share e.pos and move it past what they took, so they must be called in the order the arguments
 * are written. Terms, array indices and conditional strings call one another recursively, and a
 * depth count bounds this. Scans of the script stop at the NUL that ends the image instead of
 * testing a length, and a failure goes through ShowErrorF, which does not return.
 */
#include "interp/readers.h"

#include <cstdio>
#include <cstring>

#include "core/engine.h"
#include "core/name_table.h"
#include "core/strings.h"
#include "debug/debug_window.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/varstore.h"
#include "persist/persist.h"
#include "platform/text_encoding.h"

namespace tavrel {
namespace {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void FailFileStringForm(Engine& e) {
  ShowErrorF(e, "エラー", "ファイル文字列指定は(\"ファイル名\")という形式です。");
}

void TraceString(Engine& e, int32_t n, std::string_view value) {
  char head[64];
  std::snprintf(head, sizeof head, "$%d", n);
  std::string text = Utf8ToSjis("文字列変数") + head + Utf8ToSjis("へアクセス：値") + "\"";
  text.append(value);
  text += '"';
  DebugTrace(e, text);
}

// formatUtf8 must hold exactly two %d, for a and then b. Converting it first leaves them intact,
// since no second byte of a Shift-JIS character is '%'.
void TraceNumber(Engine& e, const char* formatUtf8, int32_t a, int32_t b) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, Utf8ToSjis(formatUtf8).c_str(), a, b);
  DebugTrace(e, buffer);
}

// Reads the decimal digits at the ScriptPos (after any sign) and the blanks
// after them.
int32_t ReadDigits(Engine& e, int32_t sign) {
  const char* s = e.script.data();
  const int32_t start = e.pos;
  int32_t p = start;
  // Unsigned 32-bit arithmetic keeps the value modulo 2^32, the
  // two's-complement wrap-around of the conversion.
  uint32_t value = 0;
  while (IsDigit(s[p])) {
    value = value * 10 + static_cast<uint32_t>(s[p] - '0');
    ++p;
  }
  // Wrap-around is accepted but length is not: 4294967297 reads as 1, while a 19th digit, leading
  // zeros included, is an error that shows the first 19. Without a digit the result is 0.
  if (p - start >= 19) {
    e.pos = start + 19;
    std::string text(s + start, 19);
    ShowErrorF(e, "構文エラー", "数字が長すぎます。:%s", text.c_str());
  }
  while (IsBlank(s[p])) ++p;
  e.pos = p;
  if (sign < 0) value = 0u - value;
  return static_cast<int32_t>(value);
}

}  // namespace

// Longer text is cut without an error, to leave room for the NUL. s must not point into this
// buffer, because memcpy forbids overlap.
void StrBuf::Assign(std::string_view s) {
  size_t n = s.size();
  if (n > kStringBufSize - 1) {
    // Cut at a character boundary: walk the characters up to the limit.
    size_t i = 0;
    // The walk starts at the front because a second byte can look like a lead byte. A pair of
    // which only the first byte would fit is dropped whole.
    while (i < kStringBufSize - 1) {
      size_t step = IsSjisLead(s[i]) ? 2 : 1;
      if (i + step > kStringBufSize - 1) break;
      i += step;
    }
    n = i;
  }
  std::memcpy(text, s.data(), n);
  text[n] = 0;
  length = static_cast<int32_t>(n);
}

ReaderDepthGuard::ReaderDepthGuard(Engine& e) : engine(e) {
  if (e.readerDepth >= kMaxReaderDepth) {
    // A constructor that throws runs no destructor: the depth is left as it
    // was, so it is back at 0 once the error has unwound every level.
    ShowErrorF(e, "構文エラー", "式の入れ子が深すぎます。");
  }
  ++e.readerDepth;
}
ReaderDepthGuard::~ReaderDepthGuard() { --engine.readerDepth; }

char SkipBlanks(Engine& e) {
  const char* s = e.script.data();
  int32_t p = e.pos;
  while (IsBlank(s[p])) ++p;
  e.pos = p;
  return s[p];
}

void SkipBlanksAndNewlines(Engine& e) {
  const char* s = e.script.data();
  int32_t p = e.pos;
  while (IsBlank(s[p]) || s[p] == '\n') ++p;
  e.pos = p;
}

void ExpectComma(Engine& e) {
  if (SkipBlanks(e) != ',') {
    ShowErrorF(e, "構文エラー", "コンマが必要なところにコンマが有りません。");
  }
  ++e.pos;
  SkipBlanks(e);
}

// Lowers and hashes the name while reading it, which gives the same value as NameHash of the
// finished text. A digit cannot come first, so at 12ab the token is empty, which is no error here.
// The byte returned is still unread.
char ReadToken(Engine& e, Token& out) {
  const char* s = e.script.data();
  int32_t p = e.pos;
  while (IsBlank(s[p])) ++p;
  int32_t n = 0;
  uint32_t h = kNameHashSeed;
  for (;;) {
    char c = AsciiLower(s[p]);
    if (!((c >= 'a' && c <= 'z') || c == '_' || (n > 0 && IsDigit(c)))) break;
    out.text[n++] = c;
    h = NameHashStep(h, static_cast<unsigned char>(c));
    ++p;
    if (n == kNameMax + 1) {
      out.text[n] = 0;
      e.pos = p;
      ShowErrorF(e, "命令エラー", "長すぎるトークンです:%s", out.text);
    }
  }
  out.text[n] = 0;
  out.length = n;
  out.hash = h;
  while (IsBlank(s[p])) ++p;
  e.pos = p;
  return s[p];
}

namespace {

inline char SkipBlanksHere(Engine& e) {
  const char* s = e.script.data();
  int32_t p = e.pos;
  while (IsBlank(s[p])) ++p;
  e.pos = p;
  return s[p];
}

// ?N[…]: an array element. Kept out of ReadNumberTerm so that the common
// terms need no room for an index list.
[[gnu::noinline]] int32_t ReadArrayTerm(Engine& e) {
  ReaderDepthGuard guard(e);
  ++e.pos;
  IndexList indices;
  int32_t number = ReadArrayRef(e, 1, indices);
  int32_t value = ArrayGet(e, number, indices);
  if (e.debug.windowOpen) TraceNumber(e, "配列変数?%dへアクセス：値%d", number, value);
  return value;
}

// A numeric alias.
[[gnu::noinline]] int32_t ReadAliasTerm(Engine& e) {
  Token name;
  ReadToken(e, name);
  int32_t alias = FindNumAlias(e.vars, name.view(), name.hash);
  // Whatever starts no other kind of term ends up here, so a missing number and an unknown alias
  // raise the same error.
  if (alias < 0) ShowErrorF(e, "構文エラー", "数字がくるべきところに数字がありません。");
  SkipBlanksHere(e);
  int32_t value = e.vars.numAliasValues[static_cast<size_t>(alias)];
  if (e.debug.windowOpen) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, Utf8ToSjis("エイリアス%sへアクセス：値%d").c_str(), name.text, value);
    DebugTrace(e, buffer);
  }
  return value;
}

// The number of a %N term whose number is not a plain number (%%0, %alias).
[[gnu::noinline]] int32_t ReadNestedTerm(Engine& e) {
  ReaderDepthGuard guard(e);
  return ReadNumberTerm(e);
}

}  // namespace

// The terms that nest (a '%' on a '%', an array element) count against the
// reader depth; plain numbers and variables, the usual terms, do not nest.
int32_t ReadNumberTerm(Engine& e, TermShape* shape) {
  const char c = SkipBlanksHere(e);
  int32_t value;
  if (IsDigit(c)) {
    value = ReadDigits(e, 1);
  } else if (c == '%') {
    ++e.pos;
    const bool plain = IsDigit(e.script.data()[e.pos]);
    int32_t n = plain ? ReadDigits(e, 1) : ReadNestedTerm(e);
    SkipBlanksHere(e);
    value = e.vars.num[CheckVar(e, n)];
    if (e.debug.windowOpen) TraceNumber(e, "数字変数%%%dへアクセス：値%d", n, value);
    // A remembered expression later indexes num with n unchecked, so n is noted only after
    // CheckVar has accepted it. In %%0 the number can change between runs, hence the empty shape.
    if (shape) *shape = plain ? TermShape{TermShape::kVariable, n} : TermShape{};
    return value;
  } else if (c == '-') {
    ++e.pos;
    value = ReadDigits(e, -1);
  } else if (c == '?') {
    if (shape) *shape = TermShape{};
    return ReadArrayTerm(e);
  } else if (c == '+') {
    // The '+' is not consumed: the term counts as 0 and the caller meets the sign next.
    value = 0;
  } else {
    value = ReadAliasTerm(e);
  }
  if (shape) *shape = TermShape{TermShape::kConstant, value};
  return value;
}

// checkMode 0 returns the indices without comparing them to a declaration, 1 asks for as many as
// the array has dimensions, and other values ask for one fewer.
int32_t ReadArrayRef(Engine& e, int checkMode, IndexList& indices) {
  int32_t number = ReadNumberTerm(e);
  const char* s = e.script.data();
  SkipBlanks(e);
  int32_t count = 0;
  while (s[e.pos] == '[') {
    ++e.pos;
    int32_t index = ReadExpression(e);
    if (SkipBlanks(e) != ']') ShowErrorF(e, "エラー", "配列変数指定が間違っています。");
    ++e.pos;
    // Tested before the store, so 20 indices fit and the last slot stays free for the terminator.
    if (count == kMaxArrayDims) {
      if (checkMode == 0) ShowErrorF(e, "エラー", "配列の次元が多すぎます（最大%d）。", kMaxArrayDims);
      ShowErrorF(e, "エラー", "配列の添字指定が間違っています。");
    }
    indices.index[count++] = index;
  }
  indices.index[count] = -1;
  // The list ends at its first -1.
  int32_t given = 0;
  while (given < count && indices.index[given] != -1) ++given;
  // With indices 3, -1, 2 the list counts as one index and the later ones are ignored.
  indices.count = given;
  if (checkMode == 0) return number;

  const ArrayRecord* array = FindArray(e, number);
  int32_t dims = array ? array->dims : -1;
  int32_t wanted = checkMode == 1 ? dims : dims - 1;
  // An undeclared array has dims -1, so wanted is negative and no count matches; this error keeps
  // the null array from being used below.
  if (given != wanted) ShowErrorF(e, "エラー", "配列の添字指定が間違っています。");
  for (int32_t i = 0; i < given; ++i) {
    if (indices.index[i] > array->maxima[i]) {
      ShowErrorF(e, "エラー", "配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）", i + 1,
                 array->maxima[i], indices.index[i]);
    }
  }
  return number;
}

void ReadString(Engine& e, StrBuf& out) {
  const char* s = e.script.data();
  char c = SkipBlanksHere(e);
  if (c == '(' || c == '[') {
    // The conditional forms nest: they count against the reader depth.
    ReaderDepthGuard guard(e);
    ++e.pos;
    StrBuf key;
    bool known;
    if (c == '(') {
      ReadString(e, key);
      if (s[e.pos] != ')') FailFileStringForm(e);
      ++e.pos;
      known = LogContains(e.persist.fileLog, key.view());
    } else {
      ReadLabel(e, key);
      if (s[e.pos] != ']') FailFileStringForm(e);
      ++e.pos;
      known = LogContains(e.persist.labelLog, key.view());
    }
    StrBuf other;
    // Both strings are read whichever is wanted, since the ScriptPos must pass the two of them.
    // For ("a")"x""y" the result is x if a is in the file log, else y.
    if (known) {
      ReadString(e, out);
      ReadString(e, other);
    } else {
      ReadString(e, other);
      ReadString(e, out);
    }
    return;
  }
  if (c == '$') {
    ++e.pos;
    int32_t n = ReadNumberTerm(e);
    SkipBlanks(e);
    const std::string& value = e.vars.str[CheckVar(e, n)];
    out.Assign(value);
    if (e.debug.windowOpen) TraceString(e, n, out.view());
    return;
  }
  if (c == '"') {
    int32_t p = e.pos + 1;
    int32_t n = 0;
    while (s[p] != '"') {
      if (s[p] == '\n' || s[p] == 0) {
        e.pos = p;
        ShowErrorF(e, "構文エラー", "文字列中に改行が有ります。");
      }
      out.text[n++] = s[p++];
      // Unlike Assign this refuses instead of cutting, and it does so on reaching kStringBufSize -
      // 1 bytes, so the longest quoted text is one byte shorter.
      if (n == kStringBufSize - 1) {
        out.text[n] = 0;
        e.pos = p;
        ShowErrorF(e, "構文エラー", "文字列が長すぎます。:%s", out.text);
      }
    }
    out.text[n] = 0;
    out.length = n;
    e.pos = p + 1;
    SkipBlanks(e);
    return;
  }
  Token name;
  ReadToken(e, name);
  int32_t alias = FindStrAlias(e.vars, name.view(), name.hash);
  if (alias < 0) ShowErrorF(e, "構文エラー", "文字列が来るべきところに文字列がありません。");
  out.Assign(e.vars.strAliasValues[static_cast<size_t>(alias)]);
  SkipBlanks(e);
}

// Yields the name without its '*'. The *name form is lowered by ReadToken, while a name taken from
// a string keeps its case.
void ReadLabel(Engine& e, StrBuf& out) {
  char c = SkipBlanks(e);
  if (c == '*') {
    ++e.pos;
    Token name;
    ReadToken(e, name);
    out.Assign(name.view());
    return;
  }
  if (c == '$' || c == '"') {
    StrBuf value;
    ReadString(e, value);
    // An empty string fails here too, its first byte being the NUL, so substr(1) below stays in
    // range.
    if (value.text[0] != '*') {
      ShowErrorF(e, "実行時エラー",
                 "ラベル名を指定すべきところで文字列が代わりに指定されましたが、文字列の先頭が*ではありません。");
    }
    out.Assign(value.view().substr(1));
    return;
  }
  ShowErrorF(e, "構文エラー", "ラベル名が来るべきところにラベル名が来ませんでした。");
}

// byExpression decides how far the number reaches: %1+2 names variable 3 with it, and variable 1
// without it, leaving +2 unread.
int32_t ReadVarTarget(Engine& e, char sigil, const char* captionUtf8, const char* messageUtf8,
                      bool byExpression) {
  if (SkipBlanks(e) != sigil) ShowErrorF(e, captionUtf8, "%s", Utf8ToSjis(messageUtf8).c_str());
  ++e.pos;
  if (byExpression) return CheckVar(e, ReadExpression(e));
  // A plain number, the usual case, is read here rather than by the term
  // reader.
  return CheckVar(e, IsDigit(e.script.data()[e.pos]) ? ReadDigits(e, 1) : ReadNumberTerm(e));
}

// six points at the first digit, not at a '#'. The digits build up from the left, so 75fe1b gives
// 0x75fe1b. A NUL is no digit and ends the loop with the error.
int32_t ReadColor(Engine& e, const char* six) {
  int32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    char c = six[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      ShowErrorF(e, "構文エラー", "カラー指定が間違っています。HTMLと同じ形式（例：#75fe1b）で指定してください。");
    }
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace tavrel
