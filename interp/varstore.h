#pragma once
// The VarStore: 4,096 numeric and 4,096 string variables, their limits,
// declared arrays, and the numeric and string aliases of the define block.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interp/interp_state.h"

namespace tavrel {

struct Engine;

// Start-up state: no limits, arrays or aliases; every variable cleared.
void ResetVarStore(VarStore& v);
// Clears the variables below the global border.
void ClearLocalVariables(VarStore& v);

// Variable numbers outside 0 … 4095 are a fatal error: CheckVar returns the
// number when it is valid and reports the error otherwise.
[[noreturn]] void FailVarNumber(Engine& e, int32_t n);
inline int32_t CheckVar(Engine& e, int32_t n) {
  if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(kVarCount)) FailVarNumber(e, n);
  return n;
}

// Writes a numeric variable and applies the limits of all variables.
void SetNumVar(Engine& e, int32_t n, int32_t value);
void ApplyIntLimits(VarStore& v);
void SetIntLimit(Engine& e, int32_t n, int32_t lowerLimit, int32_t upperLimit);

void ArrayDeclare(Engine& e, int32_t number, const IndexList& maxima);
const ArrayRecord* FindArray(const Engine& e, int32_t number);
int32_t ArrayGet(Engine& e, int32_t number, const IndexList& indices);
void ArraySet(Engine& e, int32_t number, const IndexList& indices, int32_t value);
// Sets every element of the last dimension, in index order, to values
// (one per index 0 … maximum); indices name all but the last dimension.
void ArraySetRow(Engine& e, int32_t number, const IndexList& indices, const int32_t* values);

// Alias look-up with a name hash from the token reader; -1 when missing.
inline int32_t FindNumAlias(const VarStore& v, std::string_view name, uint32_t hash) {
  return v.numAliasIndex.Find(name, hash);
}
inline int32_t FindStrAlias(const VarStore& v, std::string_view name, uint32_t hash) {
  return v.strAliasIndex.Find(name, hash);
}

}  // namespace tavrel
