/*
 * Translates between key names, virtual key codes and typed characters, keeping no state. A name
 * is lowered, then tried against a table, as a single letter or digit, and last as a function key.
 */
#include "platform/events.h"

#include <cctype>
#include <string>

namespace tavrel {
namespace {

struct NamedKey {
  const char* name;
  int key;
};

// Names here must be lower case, since only the name being looked up is lowered.
constexpr NamedKey kNamedKeys[] = {
    {"return", vk::kReturn},      {"enter", vk::kReturn},       {"keypad enter", vk::kReturn},
    {"space", vk::kSpace},        {"escape", vk::kEscape},      {"tab", vk::kTab},
    {"backspace", vk::kBack},     {"up", vk::kUp},              {"down", vk::kDown},
    {"left", vk::kLeft},          {"right", vk::kRight},        {"pageup", vk::kPrior},
    {"pagedown", vk::kNext},      {"home", vk::kHome},          {"end", vk::kEnd},
    {"insert", vk::kInsert},      {"delete", vk::kDelete},      {"pause", vk::kPause},
    {"left ctrl", vk::kLControl}, {"right ctrl", vk::kRControl}, {"left shift", vk::kLShift},
    {"right shift", vk::kRShift}, {"left alt", vk::kLMenu},     {"right alt", vk::kRMenu},
};

}  // namespace

int VirtualKeyFromName(std::string_view name) {
  std::string lower;
  // The unsigned cast matters: tolower does not accept negative values, which bytes above 127 can
  // be as plain char.
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const NamedKey& k : kNamedKeys) {
    if (lower == k.name) return k.key;
  }
  if (lower.size() == 1) {
    char c = lower[0];
    // A letter's key code is its upper-case character: "a" gives 'A', 0x41.
    if (c >= 'a' && c <= 'z') return 'A' + (c - 'a');
    if (c >= '0' && c <= '9') return c;
  }
  if (lower.size() >= 2 && lower[0] == 'f') {
    int n = 0;
    for (size_t i = 1; i < lower.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return 0;
      n = n * 10 + (lower[i] - '0');
      // Leaving here keeps a long run of digits from overflowing n. "f5" gives kF1 + 4, while
      // "f13" to "f24" get past this test but still end in 0.
      if (n > 24) return 0;
    }
    if (n >= 1 && n <= 12) return vk::kF1 + n - 1;
  }
  return 0;
}

int CharacterOfKey(int key) {
  if (key >= 'A' && key <= 'Z') return key - 'A' + 'a';
  if (key >= '0' && key <= '9') return key;
  if (key == vk::kSpace) return ' ';
  if (key == vk::kReturn) return 13;
  return 0;
}

int GenericKeyOf(int key) {
  switch (key) {
    case vk::kLControl:
    case vk::kRControl:
      return vk::kControl;
    case vk::kLShift:
    case vk::kRShift:
      return vk::kShift;
    case vk::kLMenu:
    case vk::kRMenu:
      return vk::kMenu;
    default:
      return key;
  }
}

}  // namespace tavrel
