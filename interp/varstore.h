#pragma once
// The VarStore: 4,096 numeric and 4,096 string variables, their limits,
// declared arrays, and the numeric and string aliases of the define block.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interp/name_table.h"

namespace tavrel {

struct Engine;

constexpr int32_t kVarCount = 4096;
constexpr int32_t kMaxArrays = 4096;
constexpr int32_t kMaxArrayDims = 20;
constexpr int32_t kMaxAliases = 10000;
// The most elements one array, and all arrays together, may have (256 MiB);
// larger declarations are refused instead of exhausting memory.
constexpr int64_t kMaxArrayElements = int64_t{1} << 26;

// Indices of an array reference, terminated by -1 as the script core passes
// them (so -1 can never be given as an index).
struct IndexList {
  int32_t count = 0;
  int32_t index[kMaxArrayDims + 1];
};

struct ArrayRecord {
  std::vector<int32_t> elements;  // row-major
  int32_t dims = 0;
  int32_t number = 0;
  int32_t maxima[kMaxArrayDims] = {};
};

struct VarStore {
  int32_t num[kVarCount] = {};
  std::string str[kVarCount];
  int32_t lower[kVarCount];
  int32_t upper[kVarCount];
  // Numbers of the variables whose upper limit is not -1, ascending, so that
  // applying the limits visits only them.
  std::vector<int32_t> limited;

  std::vector<ArrayRecord> arrays;  // declaration order
  std::unordered_map<int32_t, int32_t> arrayIndex;  // array number -> record

  NameTable numAliasIndex;  // name -> index into numAliasValues
  std::vector<int32_t> numAliasValues;
  NameTable strAliasIndex;  // name -> index into strAliasValues
  std::vector<std::string> strAliasValues;

  int32_t globalBorder = 200;  // 0 … 4096
};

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
