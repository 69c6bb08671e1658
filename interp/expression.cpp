// ReadExpression: integer expressions over numeric terms with + - * / mod and
// parentheses, evaluated in three stages (tokens, postfix, value stack).
#include <cstdint>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"

namespace tavrel {
namespace {

constexpr uint8_t kValue = 0, kOperator = 1, kParen = 2;

[[noreturn]] void FailMalformed(Engine& e) { ShowErrorF(e, "エラー", "式が間違っています"); }

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// True when the bytes at p spell the word mod (any case) followed by a
// space, tab or LF.
[[gnu::always_inline]] inline bool IsModWord(const char* s, int32_t p) {
  return (s[p] | 0x20) == 'm' && (s[p + 1] | 0x20) == 'o' && (s[p + 2] | 0x20) == 'd' &&
         (s[p + 3] == ' ' || s[p + 3] == '\t' || s[p + 3] == '\n');
}

// True when a term (not an operator or parenthesis) starts at p.
[[gnu::always_inline]] inline bool StartsTerm(const char* s, int32_t p) {
  char c = s[p];
  return c != 0 && c != '(' && c != ')' && c != '-' && c != '*' && c != '+' && c != '/' && !IsModWord(s, p);
}

// True when the byte at p can continue an expression after a value.
[[gnu::always_inline]] inline bool ContinuesAfterValue(const char* s, int32_t p) {
  char c = s[p];
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')' || IsModWord(s, p);
}

// Stage 1: cuts the expression at the ScriptPos into tokens, appended to the
// token list. valueRead: a value has been read already (and appended).
void Tokenise(Engine& e, bool valueRead) {
  std::vector<ExprToken>& tokens = e.expr.tokens;
  const char* s = e.script.data();
  int32_t depth = 0;
  for (;;) {
    while (IsBlank(s[e.pos])) ++e.pos;
    char c = s[e.pos];
    if (c == 0) return;
    if (c == '(' || c == ')') {
      depth += c == '(' ? 1 : -1;
      tokens.push_back(ExprToken{0, c, kParen});
      ++e.pos;
      continue;
    }
    if (c == '*' || c == '+' || c == '/') {
      if (!valueRead) FailMalformed(e);
      tokens.push_back(ExprToken{0, c, kOperator});
      valueRead = false;
      ++e.pos;
      continue;
    }
    if (c == '-') {
      // A unary minus becomes 0 and a binary minus.
      if (!valueRead) tokens.push_back(ExprToken{0, 0, kValue});
      tokens.push_back(ExprToken{0, '-', kOperator});
      valueRead = false;
      ++e.pos;
      continue;
    }
    if (IsModWord(s, e.pos)) {
      if (!valueRead) FailMalformed(e);
      tokens.push_back(ExprToken{0, '%', kOperator});
      valueRead = false;
      e.pos += 4;
      continue;
    }
    if (valueRead) {
      if (depth != 0) ShowErrorF(e, "エラー", "式のカッコの対応が間違っています");
      return;
    }
    int32_t value = ReadNumberTerm(e);
    tokens.push_back(ExprToken{value, 0, kValue});
    valueRead = true;
  }
}

// Stage 2: the tokens from `first` on, in postfix order. '*', '/' and mod
// wait in a multiplicative slot and '+' and '-' in an additive slot; each
// parenthesised group has a fresh pair of slots.
void ToPostfix(Engine& e, size_t first) {
  ExprScratch& x = e.expr;
  x.postfix.clear();
  x.pendingOps.clear();
  char add = 0, mul = 0;
  auto out = [&](char op) { x.postfix.push_back(ExprToken{0, op, kOperator}); };
  auto closeGroup = [&] {
    if (add) out(add);
    mul = x.pendingOps.back();
    x.pendingOps.pop_back();
    add = x.pendingOps.back();
    x.pendingOps.pop_back();
    if (mul) out(mul);
  };
  for (size_t i = first; i < x.tokens.size(); ++i) {
    const ExprToken t = x.tokens[i];
    if (t.kind == kValue) {
      x.postfix.push_back(t);
      if (mul) out(mul);
    } else if (t.kind == kOperator) {
      if (t.op == '+' || t.op == '-') {
        if (add) out(add);
        add = t.op;
        mul = 0;
      } else {
        mul = t.op;
      }
    } else if (t.op == '(') {
      x.pendingOps.push_back(add);
      x.pendingOps.push_back(mul);
      add = mul = 0;
    } else {
      if (x.pendingOps.empty()) FailMalformed(e);
      closeGroup();
    }
  }
  // A group still open when the expression ended at the end of the script
  // runs to the end of the list.
  while (!x.pendingOps.empty()) closeGroup();
  if (add) out(add);
}

int32_t Apply(Engine& e, char op, int32_t a, int32_t b) {
  uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case '+': return static_cast<int32_t>(ua + ub);
    case '-': return static_cast<int32_t>(ua - ub);
    case '*': return static_cast<int32_t>(ua * ub);
    case '/':
      if (b == 0) ShowErrorF(e, "０除算エラー", "０で除算しました。");
      if (b == -1) return static_cast<int32_t>(0u - ua);  // INT_MIN / -1 wraps
      return a / b;
    default:
      if (b == 0) ShowErrorF(e, "０除算エラー", "０で剰余演算しました。");
      if (b == -1) return 0;
      return a % b;
  }
}

// Stage 3: evaluates the postfix list with a value stack.
int32_t Evaluate(Engine& e) {
  ExprScratch& x = e.expr;
  x.values.clear();
  for (const ExprToken& t : x.postfix) {
    if (t.kind == kValue) {
      x.values.push_back(t.value);
      continue;
    }
    if (x.values.size() < 2) FailMalformed(e);
    int32_t b = x.values.back();
    x.values.pop_back();
    int32_t a = x.values.back();
    x.values.back() = Apply(e, t.op, a, b);
  }
  if (x.values.size() != 1) FailMalformed(e);
  return x.values.back();
}

// Takes a call's tokens back off the shared list however the call ends, so
// that an engine stays usable after a caught fatal error.
struct TokenRelease {
  std::vector<ExprToken>& tokens;
  size_t first;
  ~TokenRelease() { tokens.resize(first); }
};

// The value of a term as its plan describes it.
inline int32_t PlannedValue(const Engine& e, const TermShape& t) {
  return t.kind == TermShape::kVariable ? e.vars.num[t.value] : t.value;
}

}  // namespace

int32_t ReadExpression(Engine& e) {
  const int32_t start = e.pos;
  ExprPlans::Plan& plan = e.exprPlans.plans[static_cast<uint32_t>(start) % ExprPlans::kSize];
  // Variable accesses are traced one by one while the debug window is open,
  // so the expression is read then.
  if (plan.pos == start && !e.debug.windowOpen) {
    e.pos = plan.end;
    int32_t a = PlannedValue(e, plan.a);
    return plan.op == 0 ? a : Apply(e, plan.op, a, PlannedValue(e, plan.b));
  }
  // Most expressions are one term, or two terms and one operator. Those are
  // computed here, without the token lists, with the same result, and their
  // plan is remembered; anything longer continues through the three stages
  // with what was read so far.
  const char* s = e.script.data();
  while (IsBlank(s[e.pos])) ++e.pos;
  const bool startsWithTerm = StartsTerm(s, e.pos);
  int32_t a = 0, b = 0;
  TermShape shapeA, shapeB;
  char op = 0;
  if (startsWithTerm) {
    a = ReadNumberTerm(e, &shapeA);
    while (IsBlank(s[e.pos])) ++e.pos;
    if (!ContinuesAfterValue(s, e.pos)) {
      if (shapeA.kind != TermShape::kOther) plan = ExprPlans::Plan{start, e.pos, 0, shapeA, {}};
      return a;
    }
    const int32_t opPos = e.pos;
    op = s[e.pos];
    if (op == '+' || op == '-' || op == '*' || op == '/') {
      ++e.pos;
    } else if (IsModWord(s, e.pos)) {
      op = '%';
      e.pos += 4;
    } else {
      op = 0;
    }
    if (op != 0) {
      while (IsBlank(s[e.pos])) ++e.pos;
      if (StartsTerm(s, e.pos)) {
        b = ReadNumberTerm(e, &shapeB);
        while (IsBlank(s[e.pos])) ++e.pos;
        if (!ContinuesAfterValue(s, e.pos)) {
          if (shapeA.kind != TermShape::kOther && shapeB.kind != TermShape::kOther) {
            plan = ExprPlans::Plan{start, e.pos, op, shapeA, shapeB};
          }
          return Apply(e, op, a, b);
        }
      } else {
        e.pos = opPos;  // the operator is read again by the stages
        op = 0;
      }
    }
  }
  std::vector<ExprToken>& tokens = e.expr.tokens;
  const size_t first = tokens.size();
  TokenRelease release{tokens, first};
  if (startsWithTerm) tokens.push_back(ExprToken{a, 0, kValue});
  if (op != 0) {
    tokens.push_back(ExprToken{0, op, kOperator});
    tokens.push_back(ExprToken{b, 0, kValue});
  }
  Tokenise(e, startsWithTerm);
  if (tokens.size() == first + 1 && tokens[first].kind == kValue) {
    return tokens[first].value;  // a single term needs no conversion
  }
  ToPostfix(e, first);
  return Evaluate(e);
}

int32_t ReadNextNumber(Engine& e) {
  ExpectComma(e);
  return ReadExpression(e);
}

}  // namespace tavrel
