#pragma once
// ReadExpression: integer expressions over numeric terms with + - * / mod and
// parentheses, evaluated in three stages (tokens, postfix, value stack).
#include <cstdint>
#include <vector>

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

int32_t ReadExpression(Engine& e);

}  // namespace tavrel
