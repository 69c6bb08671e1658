/*
 * Carries out the operations on the VarStore: clearing it, writing numeric variables under their
 * limits, and declaring, reading and writing arrays. Limits lie in the parallel tables lower and
 * upper, while the sorted list limited names the variables they apply to, so that clamping visits
 * those alone. An array is found through arrayIndex, which maps its script number to a position in
 * arrays, and its elements lie in one flat block addressed by ElementNumber. Bad numbers and
 * indices end in ShowErrorF, which does not return; the code after each check relies on that.
 */
#include "interp/varstore.h"

#include <algorithm>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"

namespace tavrel {
namespace {

// The element number of an index list, with every index checked against its
// dimension so that no access reaches outside the element block.
size_t ElementNumber(Engine& e, const ArrayRecord& a, const IndexList& indices, int32_t dims) {
  size_t element = 0;
  for (int32_t d = 0; d < dims; ++d) {
    // An index missing from the list counts as -1, so it gets the same message as a written -1.
    int32_t index = d < indices.count ? indices.index[d] : -1;
    if (index == -1) ShowErrorF(e, "エラー", "配列の添字指定が間違っています。");
    // The maxima are inclusive: a dimension declared with 3 accepts 0 to 3.
    if (index < 0 || index > a.maxima[d]) {
      ShowErrorF(e, "エラー", "配列の添字が宣言された範囲を超えています（第%d次元 最大値%d 指定値%d）", d + 1,
                 a.maxima[d], index);
    }
    // Row-major order, the last index running fastest. With maxima 2 and 3, the indices 1 and 2
    // give 0 * 3 + 1 = 1, then 1 * 4 + 2 = 6.
    element = element * static_cast<size_t>(a.maxima[d] + 1) + static_cast<size_t>(index);
  }
  return element;
}

// The reference points into the arrays vector; a later ArrayDeclare may move the records, so it
// must not be kept across one.
ArrayRecord& ArrayOrFail(Engine& e, int32_t number) {
  auto it = e.vars.arrayIndex.find(number);
  if (it == e.vars.arrayIndex.end()) ShowErrorF(e, "エラー", "未宣言の配列変数を使いました。");
  return e.vars.arrays[static_cast<size_t>(it->second)];
}

}  // namespace

void ResetVarStore(VarStore& v) {
  std::fill(std::begin(v.num), std::end(v.num), 0);
  for (std::string& s : v.str) s.clear();
  // An upper limit of -1 stands for "no limit", as in SetIntLimit.
  std::fill(std::begin(v.lower), std::end(v.lower), -1);
  std::fill(std::begin(v.upper), std::end(v.upper), -1);
  v.limited.clear();
  v.arrays.clear();
  v.arrayIndex.clear();
  v.numAliasIndex.Clear();
  v.numAliasValues.clear();
  v.strAliasIndex.Clear();
  v.strAliasValues.clear();
}

// The border itself is excluded: with a border of 200, variables 0 to 199 are cleared and 200
// keeps its value.
void ClearLocalVariables(VarStore& v) {
  for (int32_t i = 0; i < v.globalBorder; ++i) {
    v.num[i] = 0;
    v.str[i].clear();
  }
}

void FailVarNumber(Engine& e, int32_t n) {
  ShowErrorF(e, "エラー", "変数番号%dは範囲外です（0～%d）。", n, kVarCount - 1);
}

void SetNumVar(Engine& e, int32_t n, int32_t value) {
  e.vars.num[CheckVar(e, n)] = value;
  // All limited variables are clamped, not just n, so values stored in num directly, as
  // DecodeGlobalVariables does, are brought into range at the next write.
  ApplyIntLimits(e.vars);
}

void ApplyIntLimits(VarStore& v) {
  for (int32_t n : v.limited) {
    int32_t& x = v.num[n];
    // The lower limit is applied last and wins when the two cross: with lower 10 and upper 5, a 7
    // becomes 5 and then 10.
    if (x > v.upper[n]) x = v.upper[n];
    if (x < v.lower[n]) x = v.lower[n];
  }
}

// An upper limit of -1 removes the limit. The current value is not clamped here but at the next
// ApplyIntLimits.
void SetIntLimit(Engine& e, int32_t n, int32_t lowerLimit, int32_t upperLimit) {
  VarStore& v = e.vars;
  CheckVar(e, n);
  v.lower[n] = lowerLimit;
  v.upper[n] = upperLimit;
  auto it = std::lower_bound(v.limited.begin(), v.limited.end(), n);
  bool listed = it != v.limited.end() && *it == n;
  // Inserting at the lower_bound position keeps the list sorted and free of duplicates. Just one
  // of these two lines can act, so the iterator is not used after a change.
  if (upperLimit != -1 && !listed) v.limited.insert(it, n);
  if (upperLimit == -1 && listed) v.limited.erase(it);
}

void ArrayDeclare(Engine& e, int32_t number, const IndexList& maxima) {
  VarStore& v = e.vars;
  if (v.arrayIndex.count(number)) ShowErrorF(e, "エラー", "配列変数の二重宣言です。");
  if (static_cast<int32_t>(v.arrays.size()) >= kMaxArrays) {
    ShowErrorF(e, "エラー", "配列変数が多すぎます（最大%d）。", kMaxArrays);
  }
  ArrayRecord a;
  a.number = number;
  a.dims = maxima.count;
  int64_t elements = 1;
  for (int32_t d = 0; d < a.dims; ++d) {
    a.maxima[d] = maxima.index[d];
    if (maxima.index[d] < 0) {
      ShowErrorF(e, "エラー", "配列の大きさが間違っています（第%d次元 最大値%d）。", d + 1, maxima.index[d]);
    }
    // Maxima 2 and 3 give 3 * 4 = 12 elements. The check after each factor stops an oversized
    // product before the next one is multiplied in.
    elements *= static_cast<int64_t>(maxima.index[d]) + 1;
    if (elements > kMaxArrayElements) ShowErrorF(e, "エラー", "配列が大きすぎます。");
  }
  // All arrays together are held to the same limit as one.
  int64_t total = elements;
  for (const ArrayRecord& other : v.arrays) total += static_cast<int64_t>(other.elements.size());
  if (total > kMaxArrayElements) ShowErrorF(e, "エラー", "配列が大きすぎます。");
  a.elements.assign(static_cast<size_t>(elements), 0);
  // The size is taken before push_back, so it is the position the new record will get. The store
  // is changed only here, after every check has passed.
  v.arrayIndex.emplace(number, static_cast<int32_t>(v.arrays.size()));
  v.arrays.push_back(std::move(a));
}

// Null when the array is undeclared. The pointer is valid until the next ArrayDeclare or
// ResetVarStore.
const ArrayRecord* FindArray(const Engine& e, int32_t number) {
  auto it = e.vars.arrayIndex.find(number);
  return it == e.vars.arrayIndex.end() ? nullptr : &e.vars.arrays[static_cast<size_t>(it->second)];
}

int32_t ArrayGet(Engine& e, int32_t number, const IndexList& indices) {
  ArrayRecord& a = ArrayOrFail(e, number);
  return a.elements[ElementNumber(e, a, indices, a.dims)];
}

void ArraySet(Engine& e, int32_t number, const IndexList& indices, int32_t value) {
  ArrayRecord& a = ArrayOrFail(e, number);
  a.elements[ElementNumber(e, a, indices, a.dims)] = value;
}

void ArraySetRow(Engine& e, int32_t number, const IndexList& indices, const int32_t* values) {
  ArrayRecord& a = ArrayOrFail(e, number);
  // Without a dimension there is no last one, and the maxima look-up below would use index -1.
  if (a.dims == 0) ShowErrorF(e, "エラー", "配列の添字指定が間違っています。");
  // The leading indices give the row number, which is multiplied by the row length. With maxima 2
  // and 3, index 1 gives 1 * 4 = 4, so elements 4 to 7 are written. A one-dimensional array has
  // the single row 0.
  size_t first = ElementNumber(e, a, indices, a.dims - 1) * static_cast<size_t>(a.maxima[a.dims - 1] + 1);
  for (int32_t j = 0; j <= a.maxima[a.dims - 1]; ++j) a.elements[first + static_cast<size_t>(j)] = values[j];
}

}  // namespace tavrel
