#pragma once
// Argument signatures of the command table, in the notation described at the
// top of interp/command_list.h: checking one and walking its elements, for
// the script checker, the debug window and the fuzz dictionary.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrel {

// The argument letters (interp/command_list.h says what each stands for);
// the value is the letter.
enum class ArgKind : char {
  kNumber = 'n',
  kTerm = 't',
  kString = 's',
  kLabel = 'l',
  kStarLabel = '*',
  kNumVar = '%',
  kStrVar = '$',
  kArray = '?',
  kColor = '#',
  kColorOrString = 'c',
  kEffect = 'e',
  kWord = 'w',
  kPosition = 'p',
};
bool IsArgLetter(char c);

struct SignatureElement {
  enum class Type : uint8_t {
    kArgument,  // one letter
    kGroup,     // (…|…): one of its alternatives
    kOptional,  // […]: the sequence inside, or nothing
  };
  Type type = Type::kArgument;
  ArgKind kind = ArgKind::kNumber;  // kArgument
  // kGroup: the alternatives, taken apart with AlternativeWalker; kOptional:
  // the sequence inside, walked with its own SignatureWalker.
  std::string_view inner;
  int32_t times = 1;       // x{k}: k times in a row
  bool oneOrMore = false;  // x+: once or more
  std::string_view text;   // the element as written, repetition included
};

struct SignatureError {
  size_t offset;       // where in the signature
  const char* reason;  // what is wrong there
};

// Walks one sequence: a whole signature (not a free form), one alternative
// of a group or the inside of an optional part. It looks at one level only:
// the inside of a group or an optional part is checked when it is walked.
class SignatureWalker {
 public:
  explicit SignatureWalker(std::string_view sequence) : rest_(sequence) {}
  // The next element; false at the end of the sequence and at a fault.
  bool Next(SignatureElement& out);
  // After Next returned false: the fault, if that was one.
  const char* fault() const { return fault_; }
  // Where the fault is: a view into the walked text.
  std::string_view faultAt() const { return faultAt_; }

 private:
  bool Fail(std::string_view at, const char* reason);
  std::string_view rest_;
  bool optionalSeen_ = false;
  const char* fault_ = nullptr;
  std::string_view faultAt_;
};

// Takes a group's inside apart at its own '|' (not at those of the groups
// nested in it), one alternative at a time.
class AlternativeWalker {
 public:
  explicit AlternativeWalker(std::string_view inner) : rest_(inner) {}
  // The next alternative (possibly empty); false when none is left.
  bool Next(std::string_view& out);

 private:
  std::string_view rest_;
  bool done_ = false;
};

// !name: a command that reads a grammar of its own.
bool IsFreeForm(std::string_view signature);
std::string_view FreeFormName(std::string_view signature);

// Nothing when the signature is well formed, else its first fault.
std::optional<SignatureError> CheckSignature(std::string_view signature);

}  // namespace tavrel
