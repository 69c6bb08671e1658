#pragma once
// Modal message boxes. Two implementations: SDL (a real box, over the
// window where the window system allows it) and headless (written to the
// error stream and answered at once: OK, and Yes for a question).
#include <cstdio>
#include <string_view>

namespace tavrel {

enum class BoxButtons { kOk, kYesNo, kOkCancel };
enum class BoxIcon { kNone, kError, kWarning, kInformation, kQuestion };
enum class BoxAnswer { kOk, kCancel, kYes, kNo };

// Writes a box's caption and text (UTF-8) to `stream`, each followed by a
// line feed, and flushes it; nothing when `stream` is null. The one form in
// which the engine reports a box on its error stream.
void WriteBoxText(FILE* stream, std::string_view captionUtf8, std::string_view textUtf8);

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  // Shows a box with the caption and text (UTF-8) and waits for the answer.
  // ownedByWindow: the box belongs to the main window (false for boxes that
  // must not block it, such as the step-mode box). A box nobody can be
  // shown gets the default answer.
  virtual BoxAnswer ShowMessageBox(std::string_view captionUtf8, std::string_view textUtf8, BoxButtons buttons,
                                   BoxIcon icon, bool ownedByWindow) = 0;
  // A fatal error: the caption and text (UTF-8) reach the error stream once,
  // and then, where a box can be shown, a box with OK shows them until the
  // player dismisses it.
  virtual void ShowFatalError(std::string_view captionUtf8, std::string_view textUtf8) = 0;

  // Where the boxes' reports go: the stream that `*stream` names at the
  // time of each report (the engine's error stream, UTF-8, which the engine
  // may change); null, or a null stream: nowhere.
  void ReportTo(FILE* const* stream) { errorStream_ = stream; }

 protected:
  // Writes the caption and the text to the error stream, each followed by
  // a line feed, and flushes it.
  void ReportBox(std::string_view captionUtf8, std::string_view textUtf8) const {
    WriteBoxText(errorStream(), captionUtf8, textUtf8);
  }
  FILE* errorStream() const { return errorStream_ ? *errorStream_ : nullptr; }

 private:
  FILE* const* errorStream_ = nullptr;
};

// The answer a box gets when nobody can be asked.
inline BoxAnswer DefaultAnswer(BoxButtons buttons) {
  return buttons == BoxButtons::kYesNo ? BoxAnswer::kYes : BoxAnswer::kOk;
}

}  // namespace tavrel
