// String building, conversion and comparison, and the result register.
#include <cstdlib>
#include <cstring>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "platform/text_encoding.h"
#include "text/lookback.h"

namespace tavrel {
namespace {

// The number as the C library reads a decimal long: blanks, a sign, digits,
// up to the first other byte; 0 when there are no digits. Held to 32 bits.
int32_t DecimalValue(std::string_view s) {
  std::string z(s);
  long long v = std::strtoll(z.c_str(), nullptr, 10);
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

void Cmd_itoa(Engine& e) {
  int32_t n = ReadVarTarget(e, '$', "構文エラー", "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  e.vars.str[n] = std::to_string(ReadExpression(e));
}

// itoa2: the same in full-width characters.
void Cmd_itoa2(Engine& e) {
  int32_t n = ReadVarTarget(e, '$', "構文エラー", "itoaの第一引数は文字変数です。");
  ExpectComma(e);
  char digits[24];
  e.vars.str[n].assign(digits, static_cast<size_t>(FullWidthNumber(ReadExpression(e), digits)));
}

void Cmd_atoi(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "atoiの第一引数は数字変数です。");
  ExpectComma(e);
  StrBuf s;
  ReadString(e, s);
  e.vars.num[n] = DecimalValue(s.view());
}

void Cmd_len(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "lenの第一引数は数字変数です。");
  ExpectComma(e);
  StrBuf s;
  ReadString(e, s);
  e.vars.num[n] = s.length;
}

// mid $N, string, start, length: bytes, so a two-byte character can be cut.
// A negative start counts as 0 and a negative length copies nothing.
void Cmd_mid(Engine& e) {
  int32_t n = ReadVarTarget(e, '$', "構文エラー", "midの第一引数は文字変数です。");
  ExpectComma(e);
  StrBuf s;
  ReadString(e, s);
  ExpectComma(e);
  int32_t start = ReadExpression(e);
  ExpectComma(e);
  int32_t length = ReadExpression(e);
  if (start < 0) start = 0;
  if (length < 0 || start >= s.length) {
    e.vars.str[n].clear();
    return;
  }
  e.vars.str[n].assign(s.view().substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

void Cmd_cmp(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "cmpの第一引数は数字変数です。");
  ExpectComma(e);
  StrBuf a, b;
  ReadString(e, a);
  ExpectComma(e);
  ReadString(e, b);
  int order = std::strcmp(a.text, b.text);
  e.vars.num[n] = order == 0 ? 0 : order < 0 ? -1 : 1;
}

// split string, separator, targets…: the pieces between one-byte separators;
// two-byte characters are never split.
void Cmd_split(Engine& e) {
  StrBuf s, sep;
  ReadString(e, s);
  ExpectComma(e);
  ReadString(e, sep);
  if (sep.length != 1) ShowErrorF(e, "エラー", "splitの分割文字は一文字です");
  int32_t at = 0;
  for (;;) {
    ExpectComma(e);
    char sigil = SkipBlanks(e);
    if (sigil != '$' && sigil != '%') {
      ShowErrorF(e, "エラー", "splitに指定できるのは数字変数か文字変数です（配列は現在のところ不可）");
    }
    ++e.pos;
    int32_t n = CheckVar(e, ReadNumberTerm(e));
    std::string piece;
    while (at < s.length && s.text[at] != sep.text[0]) {
      int len = IsSjisLead(s.text[at]) && at + 1 < s.length ? 2 : 1;
      piece.append(s.text + at, static_cast<size_t>(len));
      at += len;
    }
    if (at < s.length) ++at;  // the separator
    if (sigil == '$') {
      e.vars.str[n] = std::move(piece);
    } else {
      e.vars.num[n] = DecimalValue(piece);
    }
    if (SkipBlanks(e) != ',') return;
  }
}

void Cmd_getret(Engine& e) {
  char sigil = SkipBlanks(e);
  if (sigil == '%') {
    int32_t n = ReadVarTarget(e, '%', "", "");
    SetNumVar(e, n, e.result.number);
  } else if (sigil == '?') {
    ++e.pos;
    IndexList indices;
    int32_t number = ReadArrayRef(e, 1, indices);
    ArraySet(e, number, indices, e.result.number);
  } else if (sigil == '$') {
    int32_t n = ReadVarTarget(e, '$', "", "");
    e.result.string[sizeof e.result.string - 1] = 0;
    e.vars.str[n] = e.result.string;
  } else {
    ShowErrorF(e, "構文エラー", "getretの第一引数は数字／文字変数／配列です。");
  }
}

// getlog $N, n: the text of the lookback page n pages back (0 = the
// current page), line feeds kept; empty when there is no such page.
void Cmd_getlog(Engine& e) {
  int32_t n = ReadVarTarget(e, '$', "構文エラー", "gettextの引数は文字変数です。");
  ExpectComma(e);
  std::optional<std::string> page = LookbackPage(e, ReadExpression(e));
  e.vars.str[n] = page ? std::move(*page) : std::string();
}

}  // namespace tavrel
