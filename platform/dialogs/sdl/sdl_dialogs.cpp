#include "platform/dialogs/sdl/sdl_dialogs.h"

#include <SDL.h>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/dialogs/dialogs.h"
#include "platform/video/video.h"

namespace tavrel {
namespace {

// The buttons of a box, left to right, with the ones Return and Escape
// press. Their ids are the answers.
int FillButtons(BoxButtons buttons, SDL_MessageBoxButtonData (&data)[2]) {
  constexpr Uint32 kReturn = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  switch (buttons) {
    case BoxButtons::kOk:
      data[0] = {kReturn | kEscape, static_cast<int>(BoxAnswer::kOk), "OK"};
      return 1;
    case BoxButtons::kYesNo:
      data[0] = {kReturn, static_cast<int>(BoxAnswer::kYes), "はい"};
      data[1] = {kEscape, static_cast<int>(BoxAnswer::kNo), "いいえ"};
      return 2;
    case BoxButtons::kOkCancel:
      data[0] = {kReturn, static_cast<int>(BoxAnswer::kOk), "OK"};
      data[1] = {kEscape, static_cast<int>(BoxAnswer::kCancel), "キャンセル"};
      return 2;
  }
  return 0;
}

Uint32 IconFlags(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::kError: return SDL_MESSAGEBOX_ERROR;
    case BoxIcon::kWarning:
    case BoxIcon::kQuestion: return SDL_MESSAGEBOX_WARNING;
    case BoxIcon::kInformation: return SDL_MESSAGEBOX_INFORMATION;
    case BoxIcon::kNone: return 0;
  }
  return 0;
}

// The answer of the button that Escape presses.
BoxAnswer EscapeAnswer(const SDL_MessageBoxData& box) {
  for (int i = 0; i < box.numbuttons; ++i) {
    if (box.buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) {
      return static_cast<BoxAnswer>(box.buttons[i].buttonid);
    }
  }
  return BoxAnswer::kOk;
}

class SdlDialogs final : public Dialogs {
 public:
  SdlDialogs(VideoDriver& video, ShowMessageBoxCall show) : video_(video), show_(show) {}

  BoxAnswer ShowMessageBox(std::string_view caption, std::string_view text, BoxButtons buttons, BoxIcon icon,
                           bool owned) override {
    std::string error;
    if (std::optional<BoxAnswer> answer = Show(caption, text, buttons, icon, owned, &error)) return *answer;
    if (FILE* stream = errorStream()) std::fprintf(stream, "tavrel: cannot show a message box: %s\n", error.c_str());
    ReportBox(caption, text);
    return DefaultAnswer(buttons);
  }

  void ShowFatalError(std::string_view caption, std::string_view text) override {
    ReportBox(caption, text);
    // Where no box can be shown, the error stream has said it all.
    std::string error;
    Show(caption, text, BoxButtons::kOk, BoxIcon::kError, true, &error);
  }

 private:
  // Shows the box and waits: the answer, or nothing (with *error) when no
  // box could be shown.
  std::optional<BoxAnswer> Show(std::string_view caption, std::string_view text, BoxButtons buttons, BoxIcon icon,
                                bool owned, std::string* error) {
    const std::string captionZ(caption), textZ(text);
    SDL_MessageBoxButtonData data[2];
    SDL_MessageBoxData box{};
    box.flags = IconFlags(icon);
    box.window = owned ? static_cast<SDL_Window*>(video_.NativeWindowHandle()) : nullptr;
    box.title = captionZ.c_str();
    box.message = textZ.c_str();
    box.numbuttons = FillButtons(buttons, data);
    box.buttons = data;
    int pressed = -1;
    bool shown = show_(&box, &pressed) == 0;
    if (!shown && box.window) {
      // A window system may refuse a box over the game window ("No message
      // system available") and still show one on its own.
      box.window = nullptr;
      shown = show_(&box, &pressed) == 0;
    }
    if (!shown) {
      *error = SDL_GetError();
      return std::nullopt;
    }
    return pressed >= 0 ? static_cast<BoxAnswer>(pressed) : EscapeAnswer(box);
  }

  VideoDriver& video_;
  ShowMessageBoxCall show_;
};

}  // namespace

std::unique_ptr<Dialogs> MakeSdlDialogs(VideoDriver& video, ShowMessageBoxCall show) {
  return std::make_unique<SdlDialogs>(video, show);
}

}  // namespace tavrel
