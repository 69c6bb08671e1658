/*
 * Reads a compact text notation for argument lists: letters, bracketed groups with alternatives,
 * optional parts and repetitions. CheckSignature sends a text starting with '!' down its own short
 * path and gives the rest to CheckSequence, which steps through the elements with SignatureWalker
 * and calls itself on what brackets enclose. The walkers hand out views into the caller's text, so
 * that text must outlive them and what they return.
 */
#include "interp/command_signature.h"

namespace tavrel {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

// The index of the bracket that closes text[0] ('(' or '['), or npos when
// none does or a bracket of the other kind closes it. Brackets crossed
// further in are found when the inside is checked.
size_t MatchingBracket(std::string_view text) {
  // The text must start with an opening bracket. One depth counts both kinds, so "([)]" ends on
  // ']' and gives npos, while "([))" gives 3 and its inside "[)" fails later.
  const char closing = text[0] == '(' ? ')' : ']';
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') {
      if (--depth == 0) return c == closing ? i : std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

// {k} at the start of `text`, k from 2 to 99 without a leading zero: the
// length of the count, or 0 when it is not one.
size_t ReadCount(std::string_view text, int32_t* count) {
  size_t i = 1;
  int32_t k = 0;
  while (i < text.size() && i < 3 && IsDigit(text[i])) k = k * 10 + (text[i++] - '0');
  // "{12}" leaves i at 3 on the brace and returns 4; "{100}" stops at the second zero and returns
  // 0. Testing i == 1 first keeps a lone "{" from being read past its end.
  if (i == 1 || text[1] == '0' || k < 2 || i >= text.size() || text[i] != '}') return 0;
  *count = k;
  return i + 1;
}

SignatureError ErrorAt(std::string_view whole, std::string_view at, const char* reason) {
  // Both views must point into the same buffer, since the offset is a difference of pointers.
  return SignatureError{static_cast<size_t>(at.data() - whole.data()), reason};
}

// `sequence` is a view into `whole`, so that faults have their offset in it.
std::optional<SignatureError> CheckSequence(std::string_view whole, std::string_view sequence) {
  SignatureWalker walker(sequence);
  SignatureElement element;
  while (walker.Next(element)) {
    if (element.type == SignatureElement::Type::kOptional) {
      // The inside gets a walker of its own, so the rule that an optional part comes last holds
      // per sequence: with x a letter, "[x[x]]" passes and "[x]x" does not.
      if (auto fault = CheckSequence(whole, element.inner)) return fault;
    } else if (element.type == SignatureElement::Type::kGroup) {
      AlternativeWalker alternatives(element.inner);
      std::string_view one;
      while (alternatives.Next(one)) {
        if (one.empty()) return ErrorAt(whole, one, "an empty alternative");
        if (auto fault = CheckSequence(whole, one)) return fault;
      }
    }
  }
  // Next returns false both at the end and on a fault, so the fault has to be asked for after the
  // loop.
  if (walker.fault()) return ErrorAt(whole, walker.faultAt(), walker.fault());
  return std::nullopt;
}

}  // namespace

bool IsArgLetter(char c) {
  // A new ArgKind needs a case here, or the walker refuses its letter.
  switch (static_cast<ArgKind>(c)) {
    case ArgKind::kNumber:
    case ArgKind::kTerm:
    case ArgKind::kString:
    case ArgKind::kLabel:
    case ArgKind::kStarLabel:
    case ArgKind::kNumVar:
    case ArgKind::kStrVar:
    case ArgKind::kArray:
    case ArgKind::kColor:
    case ArgKind::kColorOrString:
    case ArgKind::kEffect:
    case ArgKind::kWord:
    case ArgKind::kPosition:
      return true;
  }
  return false;
}

bool SignatureWalker::Fail(std::string_view at, const char* reason) {
  fault_ = reason;
  faultAt_ = at;
  // Emptying the rest makes later calls of Next return false while the first fault is kept. The
  // parameter at is a copy, so passing rest_ itself is fine.
  rest_ = {};
  return false;
}

bool SignatureWalker::Next(SignatureElement& out) {
  if (rest_.empty()) return false;
  // A checker then matches optional parts greedily, without going back.
  if (optionalSeen_) return Fail(rest_, "an optional part must end its sequence");
  const std::string_view start = rest_;
  // Callers reuse one element, so a repetition left from the previous one must be cleared.
  out = SignatureElement{};
  const char c = rest_[0];
  size_t length = 1;
  if (IsArgLetter(c)) {
    out.kind = static_cast<ArgKind>(c);
  } else if (c == '(' || c == '[') {
    const size_t close = MatchingBracket(rest_);
    if (close == std::string_view::npos) {
      return Fail(rest_, c == '(' ? "a '(' without its ')'" : "a '[' without its ']'");
    }
    if (close == 1) return Fail(rest_, "an empty group");
    out.type = c == '(' ? SignatureElement::Type::kGroup : SignatureElement::Type::kOptional;
    out.inner = rest_.substr(1, close - 1);
    length = close + 1;
  } else if (c == ')' || c == ']') {
    return Fail(rest_, "a closing bracket without its opening one");
  } else if (c == '+' || c == '{') {
    return Fail(rest_, "a repetition of nothing");
  } else if (c == '|') {
    return Fail(rest_, "'|' outside a group");
  } else {
    return Fail(rest_, "not a letter of the notation");
  }
  rest_.remove_prefix(length);

  // At most one repetition is taken; a second '+' starts the next call and fails there as a
  // repetition of nothing.
  if (!rest_.empty() && (rest_[0] == '+' || rest_[0] == '{')) {
    if (out.type == SignatureElement::Type::kOptional) return Fail(rest_, "an optional part does not repeat");
    if (rest_[0] == '+') {
      out.oneOrMore = true;
      rest_.remove_prefix(1);
    } else {
      const size_t count = ReadCount(rest_, &out.times);
      if (count == 0) return Fail(rest_, "a count is {2} to {99}");
      rest_.remove_prefix(count);
    }
  }
  // The text includes the repetition: for "(x|y){3}x" one of 9 characters remains, which leaves
  // the first 8.
  out.text = start.substr(0, start.size() - rest_.size());
  if (out.type == SignatureElement::Type::kOptional) optionalSeen_ = true;
  return true;
}

bool AlternativeWalker::Next(std::string_view& out) {
  if (done_) return false;
  int depth = 0;
  for (size_t i = 0; i < rest_.size(); ++i) {
    const char c = rest_[i];
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') --depth;
    // A '|' inside nested brackets belongs to them: "x|(x|y)" splits into "x" and "(x|y)".
    if (c == '|' && depth == 0) {
      out = rest_.substr(0, i);
      rest_.remove_prefix(i + 1);
      return true;
    }
  }
  // The last piece is handed out even when empty, so "x|" gives "x" and an empty view; done_, not
  // an empty rest, ends the walk.
  out = rest_;
  done_ = true;
  return true;
}

bool IsFreeForm(std::string_view signature) { return !signature.empty() && signature[0] == '!'; }

std::string_view FreeFormName(std::string_view signature) {
  return IsFreeForm(signature) ? signature.substr(1) : std::string_view();
}

std::optional<SignatureError> CheckSignature(std::string_view signature) {
  if (IsFreeForm(signature)) {
    const std::string_view name = FreeFormName(signature);
    // The loop does not run for a lone "!", so emptiness is tested here.
    bool named = !name.empty();
    for (char c : name) named = named && IsLowerLetter(c);
    if (!named) return SignatureError{1, "a free form is '!' and a lower-case name"};
    return std::nullopt;
  }
  return CheckSequence(signature, signature);
}

}  // namespace tavrel
