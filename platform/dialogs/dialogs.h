#pragma once
// Modal message boxes. Two implementations: SDL (a real box over the window)
// and headless (answered at once: OK, and Yes for a question).
#include <string_view>

namespace tavrel {

enum class BoxButtons { kOk, kYesNo, kOkCancel };
enum class BoxIcon { kNone, kError, kWarning, kInformation, kQuestion };
enum class BoxAnswer { kOk, kCancel, kYes, kNo };

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows a box with the caption and text (UTF-8) and waits for the answer.
  // ownedByWindow: the box belongs to the main window (false for boxes that
  // must not block it, such as the step-mode box).
  virtual BoxAnswer ShowMessageBox(std::string_view captionUtf8, std::string_view textUtf8,
                                   BoxButtons buttons, BoxIcon icon, bool ownedByWindow) = 0;
};

// The answer a box gets when nobody can be asked.
inline BoxAnswer DefaultAnswer(BoxButtons buttons) {
  return buttons == BoxButtons::kYesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
}

}  // namespace tavrel
