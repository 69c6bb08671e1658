#pragma once
// The script interpreter's data: the script image, the labels, the
// variables, the call stack, the expression work lists and the caches the
// statement loop keeps by position.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/name_table.h"

namespace tavrel {

constexpr int kScriptFileCount = 100;

struct ScriptImage {
  std::vector<char> bytes;  // the image followed by its NUL
  int32_t length = 0;       // bytes before the NUL
  // Offset of the LF that follows file i; in container mode 0 for files
  // 0 … 98 and 0xFFFFFF for file 99.
  int32_t fileEnds[kScriptFileCount] = {};
  bool fromTextFiles = false;

  char* data() { return bytes.data(); }
  const char* data() const { return bytes.data(); }
};

constexpr int32_t kMaxLabels = 10000;

struct Label {
  int32_t position;
  std::string name;  // lower case, without '*'
};

struct LabelTable {
  std::vector<Label> entries;  // script order
  NameTable index;             // name -> entry
};

constexpr int32_t kCallStackSize = 1000;

struct CallStack {
  int32_t entries[kCallStackSize] = {};
  int32_t depth = 0;
};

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

// What a numeric term was, for the expression reader, which remembers how
// short expressions are built: a constant (a number or an alias; aliases
// never change), a variable %N with a plain number, or anything else.
struct TermShape {
  enum Kind : uint8_t { kConstant, kVariable, kOther } kind = kOther;
  int32_t value = 0;  // kConstant: the value; kVariable: the variable number
};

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

// Names given to defsub, lowered; the first definition of a name wins.
struct UserCommands {
  NameTable names;
};

struct CommandEntry;

// Where each recently run command name stood, which built-in command it named
// and where its arguments start: a statement that runs again (in a loop)
// skips reading and looking up its name. Direct-mapped by position. Emptied
// when the script or the user commands change.
struct CommandCache {
  static constexpr size_t kSize = 4096;
  struct Entry {
    int32_t pos = -1;  // the position of the name; -1 = empty
    int32_t arguments = 0;
    const CommandEntry* command = nullptr;
  };
  std::array<Entry, kSize> entries;
  void Clear() { entries.fill(Entry{}); }
};

}  // namespace tavrel
