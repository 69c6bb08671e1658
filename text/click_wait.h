#pragma once
// Click waits: the animated click cursor, skip and auto modes, autoclick,
// the right click and the wheel during a wait; the timed waits.
#include <cstdint>
#include <optional>

namespace tavrel {

struct Engine;

// Waits for a click with the cursor chosen by WaitState::cursorShown (0
// none) at WaitState::cursorX/Y. Returns when the player clicked, when skip
// or auto mode or autoclick ended it, or when it was broken off (a reset
// request, a load, a system-menu routine: WaitState::waitBroken).
void ClickWait(Engine& e);

// When auto mode or autoclick ends a wait that began at `start`, if either
// is on.
std::optional<uint32_t> AutoWaitEnd(const Engine& e, uint32_t start);
// Whether a voice still speaking holds back the end that auto mode (not
// autoclick) set; such a wait looks again every kVoicePollMs.
bool VoiceHoldsAutoWait(Engine& e, const std::optional<uint32_t>& autoEnd);
constexpr int32_t kVoicePollMs = 10;

// Loads the two click cursors from their tags (an empty tag is the default
// cursor), missing pictures becoming small dummies.
void LoadClickCursors(Engine& e);
// The game reset's cursors: both back to their default pictures, none shown.
void ResetClickCursors(Engine& e);

// What a right click (or Esc) in a click wait does, by RMenuMode: nothing
// (-2, or right clicks switched off by rmode), the lookback (-1), the rgosub
// routine (2: the read position is pushed, the wait is marked broken), or
// else the text window is hidden until the next click or Space, Return or
// Esc. The system menu extends this.
void RightClickMenu(Engine& e);

// A timed wait of ms: it ends at now + ms and, when interruptible, on a
// left-button release, Ctrl or skip mode; any timed wait ends when Enter
// is pressed and released during it.
void TimedWait(Engine& e, int32_t ms, bool interruptible);

}  // namespace tavrel
