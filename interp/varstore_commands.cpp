// Commands that declare arrays, limits and aliases (define block only).
#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"
#include "interp/varstore.h"

namespace tavrel {

// dim ?N[max1][max2]…
void Cmd_dim(Engine& e) {
  if (SkipBlanks(e) != '?') ShowErrorF(e, "エラー", "Dim文の第一引数は~数字です。");
  // Steps over the '?' so that ReadArrayRef starts behind it.
  ++e.pos;
  IndexList maxima;
  int32_t number = ReadArrayRef(e, 0, maxima);
  // The bracketed numbers serve as inclusive maxima here, not as indices: ?0[2][3] declares 3 * 4
  // = 12 elements.
  ArrayDeclare(e, number, maxima);
}

// intlimit N, lower, upper: N is written without '%'.
void Cmd_intlimit(Engine& e) {
  int32_t n = ReadNumberTerm(e);
  ExpectComma(e);
  int32_t lower = ReadExpression(e);
  ExpectComma(e);
  int32_t upper = ReadExpression(e);
  // The variable number is checked in SetIntLimit, after all three arguments have been read. An
  // upper value of -1 lifts the limit.
  SetIntLimit(e, n, lower, upper);
}

// numalias name, value: the value is computed now.
void Cmd_numalias(Engine& e) {
  VarStore& v = e.vars;
  if (static_cast<int32_t>(v.numAliasValues.size()) >= kMaxAliases) {
    ShowErrorF(e, "エラー", "数字エイリアスが多すぎます。");
  }
  Token name;
  ReadToken(e, name);
  if (v.numAliasIndex.Find(name.view(), name.hash) >= 0) {
    ShowErrorF(e, "エラー", "数字エイリアス%sが二重定義されています。", name.text);
  }
  ExpectComma(e);
  int32_t value = ReadExpression(e);
  // The index entry holds the position that push_back fills next, so these two lines must stay
  // together and in this order. As the value has been read already, it cannot refer to the alias
  // being defined.
  v.numAliasIndex.Insert(name.view(), static_cast<int32_t>(v.numAliasValues.size()));
  v.numAliasValues.push_back(value);
}

// stralias name, string.
void Cmd_stralias(Engine& e) {
  VarStore& v = e.vars;
  if (static_cast<int32_t>(v.strAliasValues.size()) >= kMaxAliases) {
    ShowErrorF(e, "エラー", "文字列エイリアスが多すぎます。");
  }
  Token name;
  ReadToken(e, name);
  if (v.strAliasIndex.Find(name.view(), name.hash) >= 0) {
    ShowErrorF(e, "エラー", "文字列エイリアス%sが二重定義されています。", name.text);
  }
  ExpectComma(e);
  StrBuf value;
  ReadString(e, value);
  // Same pairing as for number aliases: the size before the append is the new string's position.
  v.strAliasIndex.Insert(name.view(), static_cast<int32_t>(v.strAliasValues.size()));
  v.strAliasValues.emplace_back(value.view());
}

}  // namespace tavrel
