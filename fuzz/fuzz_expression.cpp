// Fuzz target: arbitrary bytes as a script image, read with ReadExpression
// at offset 0. A fatal script error is an ordinary outcome; a crash, a
// sanitizer report or a leak is a finding. Variables, two arrays and two
// numeric aliases are set up so that terms can reach every kind of value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "core/engine.h"
#include "debug/show_error.h"
#include "interp/interp_state.h"
#include "interp/readers.h"
#include "interp/varstore.h"
#include "platform/platform.h"

namespace {

using namespace tavrel;

void AddNumAlias(VarStore& v, std::string_view name, int32_t value) {
  v.numAliasIndex.Insert(name, static_cast<int32_t>(v.numAliasValues.size()));
  v.numAliasValues.push_back(value);
}

void DeclareArray(Engine& e, int32_t number, std::initializer_list<int32_t> maxima) {
  IndexList list;
  for (int32_t m : maxima) list.index[list.count++] = m;
  list.index[list.count] = -1;
  ArrayDeclare(e, number, list);
}

void SetUp(Engine& e) {
  VarStore& v = e.vars;
  // %1 … %6: small values, -1, the last and the first number past the
  // store, and the extremes of 32 bits.
  const int32_t values[] = {7, -1, kVarCount - 1, kVarCount, INT32_MIN, INT32_MAX};
  for (int i = 0; i < 6; ++i) v.num[i + 1] = values[i];
  v.num[kVarCount - 1] = 3;
  DeclareArray(e, 1, {3, 4});
  DeclareArray(e, 2, {10});
  for (int32_t i = 0; i <= 10; ++i) v.arrays[1].elements[static_cast<size_t>(i)] = i * 100 - 500;
  AddNumAlias(v, "count", 5);
  AddNumAlias(v, "modx", -2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EngineOptions options;
  options.headless = true;
  options.virtualTime = true;
  options.errorStream = nullptr;
  Engine e(std::move(options), MakeHeadlessPlatform(true));
  SetUp(e);
  e.script.bytes.assign(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
  e.script.bytes.push_back('\0');
  e.script.length = static_cast<int32_t>(size);
  e.pos = 0;
  try {
    ReadExpression(e);
    if (e.pos < 0 || e.pos > e.script.length) std::abort();  // read past the image
  } catch (const FatalError&) {
  }
  return 0;
}
