// The argument signatures of the command table and their reader.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <string_view>

#include "interp/command_signature.h"
#include "interp/command_table.h"

namespace tavrel::test {
namespace {

// The grammars of their own that the notation names.
const std::set<std::string_view> kFreeForms = {"for", "conditions", "getparam"};

TEST(CommandTable, EverySignatureIsWellFormed) {
  for (const CommandEntry& row : CommandTable()) {
    // "" (no arguments) is a signature; a missing one would have no text.
    ASSERT_NE(row.signature.data(), nullptr) << row.name;
    const std::optional<SignatureError> fault = CheckSignature(row.signature);
    EXPECT_FALSE(fault) << row.name << " \"" << row.signature << "\" at " << fault->offset << ": " << fault->reason;
    if (IsFreeForm(row.signature)) {
      EXPECT_TRUE(kFreeForms.count(FreeFormName(row.signature))) << row.name;
    }
  }
}

// The structure the walkers find, written out: arguments separated by
// blanks, a count as *k, alternatives as ( … | … ).
std::string Shape(std::string_view sequence) {
  std::string out;
  SignatureWalker walker(sequence);
  SignatureElement element;
  while (walker.Next(element)) {
    if (!out.empty()) out += ' ';
    switch (element.type) {
      case SignatureElement::Type::kArgument:
        out += static_cast<char>(element.kind);
        break;
      case SignatureElement::Type::kOptional:
        out += '[' + Shape(element.inner) + ']';
        break;
      case SignatureElement::Type::kGroup: {
        AlternativeWalker alternatives(element.inner);
        std::string_view one;
        std::string inside;
        while (alternatives.Next(one)) inside += (inside.empty() ? "" : " | ") + Shape(one);
        out += '(' + inside + ')';
        break;
      }
    }
    if (element.times > 1) out += '*' + std::to_string(element.times);
    if (element.oneOrMore) out += '+';
  }
  return out;
}

TEST(CommandSignature, WalksOptionalPartsGroupsAndRepetitions) {
  struct Case {
    const char* signature;
    const char* shape;
  } cases[] = {
      {"", ""},
      {"nsnn[n]", "n s n n [n]"},
      {"[nn[s]]", "[n n [s]]"},
      {"n{11}(cn{4}|snn)", "n*11 (c n*4 | s n n)"},
      {"(%n|?n|$s)", "(% n | ? n | $ s)"},
      {"ss(%|$)+", "s s (% | $)+"},
      {"(sl)+", "(s l)+"},
      {"nsn{6}[c+]", "n s n*6 [c+]"},
      {"(*n|w)", "(* n | w)"},
      {"((n|s)l|e)", "((n | s) l | e)"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(CheckSignature(c.signature)) << c.signature;
    EXPECT_EQ(Shape(c.signature), c.shape) << c.signature;
  }
}

TEST(CommandSignature, FaultsAndWhereTheyAre) {
  struct Case {
    const char* signature;
    size_t offset;
  } cases[] = {
      {"nx", 1},       // not a letter of the notation
      {"n(s", 1},      // unclosed group
      {"n[s", 1},      // unclosed optional part
      {"n)", 1},       // closing without opening
      {"([n)]", 0},    // crossed brackets
      {"(n[s)]", 0},   // crossed further in
      {"()", 0},       // empty group
      {"[]", 0},       // empty optional part
      {"(n|)", 3},     // empty last alternative
      {"(|n)", 1},     // empty first alternative
      {"(n|[])", 3},   // a fault inside an alternative
      {"n|s", 1},      // '|' outside a group
      {"+n", 0},       // repetition of nothing
      {"n++", 2},
      {"[n]+", 3},     // an optional part does not repeat
      {"[n]s", 3},     // an optional part ends its sequence
      {"n{1}", 1},     // counts are 2 to 99
      {"n{05}", 1},
      {"n{100}", 1},
      {"n{3", 1},
      {"n{}", 1},
      {"!", 1},        // a free form needs a name
      {"!For", 1},
      {"n!for", 1},    // and stands alone
  };
  for (const Case& c : cases) {
    const std::optional<SignatureError> fault = CheckSignature(c.signature);
    ASSERT_TRUE(fault) << c.signature;
    EXPECT_EQ(fault->offset, c.offset) << c.signature << ": " << fault->reason;
  }
}

}  // namespace
}  // namespace tavrel::test
