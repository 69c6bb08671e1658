#pragma once
// ReadExpression: integer expressions over numeric terms with + - * / mod and
// parentheses, evaluated in three stages (tokens, postfix, value stack).
#include <array>
#include <cstdint>
#include <vector>

#include "interp/readers.h"

namespace tavrel {

struct Engine;

struct ExprToken {
  int32_t value;
  char op;       // '+', '-', '*', '/', '%' (mod), '(' or ')'
  uint8_t kind;  // 0 value, 1 operator, 2 parenthesis
};

// Work lists shared by all expressions of an engine. Expressions nest (an
// array index inside an expression is an expression), so each call uses the
// part of a list above where its caller's part ends; the lists keep their
// capacity, so evaluating allocates nothing once they have grown.
struct ExprScratch {
  std::vector<ExprToken> tokens;
  std::vector<ExprToken> postfix;
  std::vector<int32_t> values;
  std::vector<char> pendingOps;  // pairs: additive, multiplicative
};

// How the short expression at a position is built (one or two constant or
// plain-variable terms and an operator), so that reading it again in a loop
// only fetches the variables and computes. Direct-mapped by position;
// emptied when the script changes.
struct ExprPlans {
  static constexpr size_t kSize = 4096;
  struct Plan {
    int32_t pos = -1;  // where the expression starts; -1 = empty
    int32_t end = 0;   // the ScriptPos after it
    char op = 0;       // 0: a single term
    TermShape a, b;
  };
  std::array<Plan, kSize> plans;
  void Clear() { plans.fill(Plan{}); }
};

int32_t ReadExpression(Engine& e);

}  // namespace tavrel
