#pragma once
// The text window: showing, hiding and clearing it, and its part of the
// game reset. Drawing text and the window itself: text/text_layer.h.
namespace tavrel {

struct Engine;

// Hides the window before a picture changes, when it is shown and the erase
// mode asks for it: the window's area is recomposed without it and the
// window effect runs over it. standingPicture: the change is one of ld, cl,
// tal, which EraseModeKeepOnSome exempts.
void HideTextWindowForPictureChange(Engine& e, bool standingPicture = false);
// Hides the window when it is shown and EraseMode is not 0.
void HideTextWindow(Engine& e);
// Hides the window when it is shown, whatever EraseMode (textoff, textmode,
// the setwindow family).
void ForceHideTextWindow(Engine& e);
// Shows the window: TextWindowWanted, the window rectangle (widened by 2 px
// for the shadow) recomposed and brought in with the window effect.
void ShowTextWindow(Engine& e);
// Empties the window: cursor to 0, 0, the text layers cleared, FontFace =
// SetFontFace; a shown window is recomposed and shown at once.
void ClearTextWindow(Engine& e);

// The text window's part of the game reset: the record's defaults, the
// rectangle the whole screen, the background picture released, the text
// layers cleared.
void ResetTextWindowForGame(Engine& e);

}  // namespace tavrel
