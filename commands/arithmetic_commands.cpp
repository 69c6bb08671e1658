// Assignment and arithmetic on numeric variables.
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"
#include "interp/varstore.h"

namespace tavrel {
namespace {

inline int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// `%N, number` with the command's own message for a wrong target; returns
// the variable number and the value.
int32_t ReadTargetAndValue(Engine& e, const char* message, int32_t* value) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", message);
  ExpectComma(e);
  *value = ReadExpression(e);
  return n;
}

// mov3 … mov10: %N, v1, …, vk.
void MoveSeveral(Engine& e, int count, const char* message) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", message);
  for (int i = 0; i < count; ++i) {
    ExpectComma(e);
    int32_t value = ReadExpression(e);
    e.vars.num[CheckVar(e, n + i)] = value;
  }
  ApplyIntLimits(e.vars);
}

// sin, cos, tan: 1000 × f(degrees), rounded half away from zero. The factor
// is 3.1415927 / 180, as scripts expect, not the exact pi / 180.
void Trigonometry(Engine& e, double (*f)(double), const char* message) {
  int32_t degrees;
  int32_t n = ReadTargetAndValue(e, message, &degrees);
  double v = f(degrees * 0.01745329277777778) * 1000.0;
  v += v >= 0 ? 0.5 : -0.5;
  // Values beyond 32 bits (tan near 90 degrees) are held at the limits.
  if (!(v < 2147483647.0)) v = 2147483647.0;
  if (!(v > -2147483648.0)) v = -2147483648.0;
  SetNumVar(e, n, static_cast<int32_t>(v));
}

}  // namespace

void Cmd_mov(Engine& e) {
  char sigil = SkipBlanks(e);
  if (sigil == '%') {
    int32_t value;
    int32_t n = ReadTargetAndValue(e, "", &value);
    SetNumVar(e, n, value);
  } else if (sigil == '?') {
    ++e.pos;
    IndexList indices;
    int32_t number = ReadArrayRef(e, 1, indices);
    ExpectComma(e);
    ArraySet(e, number, indices, ReadExpression(e));
  } else if (sigil == '$') {
    int32_t n = ReadVarTarget(e, '$', "", "");
    ExpectComma(e);
    StrBuf value;
    ReadString(e, value);
    e.vars.str[n].assign(value.view());
  } else {
    ShowErrorF(e, "構文エラー", "movの第一引数は数字／文字変数／配列です。");
  }
}

void Cmd_mov3(Engine& e) { MoveSeveral(e, 3, "mov3の第一引数は数字変数です。"); }
void Cmd_mov4(Engine& e) { MoveSeveral(e, 4, "mov4の第一引数は数字変数です。"); }
void Cmd_mov5(Engine& e) { MoveSeveral(e, 5, "mov5の第一引数は数字変数です。"); }
void Cmd_mov6(Engine& e) { MoveSeveral(e, 6, "mov6の第一引数は数字変数です。"); }
void Cmd_mov7(Engine& e) { MoveSeveral(e, 7, "mov7の第一引数は数字変数です。"); }
void Cmd_mov8(Engine& e) { MoveSeveral(e, 8, "mov8の第一引数は数字変数です。"); }
void Cmd_mov9(Engine& e) { MoveSeveral(e, 9, "mov9の第一引数は数字変数です。"); }
void Cmd_mov10(Engine& e) { MoveSeveral(e, 10, "mov10の第一引数は数字変数です。"); }

// movl ?N[i1]…[i(d-1)], v0, …, vm: the whole last dimension at once.
void Cmd_movl(Engine& e) {
  if (SkipBlanks(e) != '?') ShowErrorF(e, "エラー", "movlの第一引数は?数字です。");
  ++e.pos;
  IndexList indices;
  int32_t number = ReadArrayRef(e, 2, indices);
  const ArrayRecord* array = FindArray(e, number);
  ExpectComma(e);
  int32_t last = array->maxima[array->dims - 1];
  std::vector<int32_t> values(static_cast<size_t>(last) + 1);
  for (int32_t j = 0; j <= last; ++j) {
    if (j > 0) ExpectComma(e);
    values[static_cast<size_t>(j)] = ReadExpression(e);
  }
  ArraySetRow(e, number, indices, values.data());
}

void Cmd_add(Engine& e) {
  char sigil = SkipBlanks(e);
  if (sigil == '%') {
    int32_t value;
    int32_t n = ReadTargetAndValue(e, "", &value);
    SetNumVar(e, n, Wrap(int64_t{e.vars.num[n]} + value));
  } else if (sigil == '$') {
    int32_t n = ReadVarTarget(e, '$', "", "");
    ExpectComma(e);
    StrBuf value;
    ReadString(e, value);
    e.vars.str[n].append(value.view());
  } else {
    ShowErrorF(e, "構文エラー", "addの第一引数は数字／文字変数です。");
  }
}

void Cmd_sub(Engine& e) {
  int32_t value;
  int32_t n = ReadTargetAndValue(e, "subの第一引数は数字変数です。", &value);
  SetNumVar(e, n, Wrap(int64_t{e.vars.num[n]} - value));
}

void Cmd_mul(Engine& e) {
  int32_t value;
  int32_t n = ReadTargetAndValue(e, "mulの第一引数は数字変数です。", &value);
  SetNumVar(e, n, Wrap(int64_t{e.vars.num[n]} * value));
}

void Cmd_div(Engine& e) {
  int32_t value;
  int32_t n = ReadTargetAndValue(e, "divの第一引数は数字変数です。", &value);
  if (value == 0) ShowErrorF(e, "０除算エラー", "０で除算しました。");
  // The quotient of the smallest number by -1 wraps round to itself.
  SetNumVar(e, n, value == -1 ? Wrap(-int64_t{e.vars.num[n]}) : e.vars.num[n] / value);
}

void Cmd_mod(Engine& e) {
  int32_t value;
  int32_t n = ReadTargetAndValue(e, "modの第一引数は数字変数です。", &value);
  if (value == 0) ShowErrorF(e, "０除算エラー", "０で剰余演算しました。");
  SetNumVar(e, n, value == -1 ? 0 : e.vars.num[n] % value);
}

void Cmd_inc(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "incの引数は数字変数です。");
  SetNumVar(e, n, Wrap(int64_t{e.vars.num[n]} + 1));
}

void Cmd_dec(Engine& e) {
  int32_t n = ReadVarTarget(e, '%', "構文エラー", "decの引数は数字変数です。");
  SetNumVar(e, n, Wrap(int64_t{e.vars.num[n]} - 1));
}

// rnd %N, n: a draw modulo n. A range of 0 gives 0, since there is no number
// to draw; negative ranges follow the sign rule of the remainder.
void Cmd_rnd(Engine& e) {
  int32_t range;
  int32_t n = ReadTargetAndValue(e, "rndの第一引数は数字変数です。", &range);
  int32_t draw = e.random.Draw();
  SetNumVar(e, n, range == 0 ? 0 : draw % range);
}

// rnd2 %N, a, b: a + a draw modulo (b - a + 1); a range of 0 gives a.
void Cmd_rnd2(Engine& e) {
  int32_t low;
  int32_t n = ReadTargetAndValue(e, "rnd2の第一引数は数字変数です。", &low);
  ExpectComma(e);
  int32_t high = ReadExpression(e);
  int32_t range = Wrap(int64_t{high} - low + 1);
  int32_t draw = e.random.Draw();
  SetNumVar(e, n, range == 0 ? low : Wrap(int64_t{low} + draw % range));
}

void Cmd_sin(Engine& e) { Trigonometry(e, std::sin, "sinの第一引数は数字変数です。"); }
void Cmd_cos(Engine& e) { Trigonometry(e, std::cos, "cosの第一引数は数字変数です。"); }
void Cmd_tan(Engine& e) { Trigonometry(e, std::tan, "tanの第一引数は数字変数です。"); }

}  // namespace tavrel
