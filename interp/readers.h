#pragma once
// The argument readers. Every command reads its own arguments from the
// ScriptImage at the ScriptPos with these, and each leaves the ScriptPos
// after what it consumed.
#include <cstdint>
#include <string_view>

#include "interp/interp_state.h"

namespace tavrel {

struct Engine;

constexpr int kNameMax = 254;       // characters of a name
constexpr int kStringBufSize = 256; // every string a command reads fits here

// A name read by ReadToken: lower case, with its hash for table look-ups.
struct Token {
  char text[kNameMax + 2];
  int32_t length = 0;
  uint32_t hash = 0;
  std::string_view view() const { return {text, static_cast<size_t>(length)}; }
  bool empty() const { return length == 0; }
};

// A string value as commands read it: at most 255 bytes and a NUL. Longer
// values are cut to 255 bytes at a character boundary.
struct StrBuf {
  char text[kStringBufSize];
  int32_t length = 0;
  StrBuf() { text[0] = 0; }
  std::string_view view() const { return {text, static_cast<size_t>(length)}; }
  void Assign(std::string_view s);
};

char SkipBlanks(Engine& e);
void SkipBlanksAndNewlines(Engine& e);
void ExpectComma(Engine& e);
// Reads a name (lowered) and skips the blanks after it; returns the byte
// then at the ScriptPos.
char ReadToken(Engine& e, Token& out);

int32_t ReadNumberTerm(Engine& e, TermShape* shape = nullptr);
// The '?' has been consumed. checkMode 0: no checks; 1: exactly as many
// indices as dimensions; 2: one fewer.
int32_t ReadArrayRef(Engine& e, int checkMode, IndexList& indices);
void ReadString(Engine& e, StrBuf& out);
void ReadLabel(Engine& e, StrBuf& out);
// A numeric expression: terms with + - * / mod and parentheses, evaluated
// in three stages (tokens, postfix, value stack); interp/expression.cpp.
int32_t ReadExpression(Engine& e);
// A comma, then a numeric expression: the next argument of a list.
int32_t ReadNextNumber(Engine& e);

// Six hexadecimal digits to 0xRRGGBB; the caller steps over '#' and them.
int32_t ReadColor(Engine& e, const char* sixDigits);

// A target variable: `sigil` ('%' or '$') must stand at the ScriptPos (after
// blanks); the number after it is read with ReadNumberTerm, or with
// ReadExpression when byExpression. Returns the variable number. A wrong
// sigil is the command's own fatal error (caption and message in UTF-8).
int32_t ReadVarTarget(Engine& e, char sigil, const char* captionUtf8, const char* messageUtf8,
                      bool byExpression = false);

// Guards the readers' recursion (a '%' inside a '%', an expression inside
// an array index, a string inside a conditional string): a script that
// nests deeper than any real one is a fatal error instead of a stack
// overflow.
constexpr int kMaxReaderDepth = 256;
struct ReaderDepthGuard {
  explicit ReaderDepthGuard(Engine& e);
  ~ReaderDepthGuard();
  Engine& engine;
};

}  // namespace tavrel
