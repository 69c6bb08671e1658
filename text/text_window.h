#pragma once
// Showing and hiding the text window.
namespace tavrel {

struct Engine;

// Hides the window before a picture changes, when it is shown and the erase
// mode asks for it: the window's area is recomposed without it and the
// window effect runs over it. standingPicture: the change is one of ld, cl,
// tal, which EraseModeKeepOnSome exempts.
void HideTextWindowForPictureChange(Engine& e, bool standingPicture = false);
// Hides the window when it is shown and EraseMode is not 0.
void HideTextWindow(Engine& e);

}  // namespace tavrel
