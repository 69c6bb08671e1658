#pragma once
// ReadExpression: integer expressions over numeric terms with + - * / mod and
// parentheses, evaluated in three stages (tokens, postfix, value stack).
#include <array>
#include <cstdint>
#include <vector>

#include "interp/readers.h"

#include "interp/interp_state.h"

namespace tavrel {

struct Engine;

int32_t ReadExpression(Engine& e);

}  // namespace tavrel
