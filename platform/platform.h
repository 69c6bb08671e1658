#pragma once
// Everything the engine asks of the operating system and the window system,
// gathered for one engine instance: the clock, the window with its events,
// the overlay drawn over the game, message boxes, the sound device and its
// music lines. All of them are chosen together, once, at start-up, from one
// table of ways to boot: a real set (SDL and friends) or a headless one for
// tests and --headless. Each driver then carries its own behaviour; nothing
// outside the bootstrap asks which set it got.
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"
#include "platform/dialogs/dialogs.h"
#include "platform/overlay/overlay.h"
#include "platform/video/video.h"

namespace tavrel {

struct Platform {
  std::unique_ptr<Clock> clock;
  std::unique_ptr<VideoDriver> video;
  std::unique_ptr<Overlay> overlay;
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<AudioDriver> audio;
  // Plays on the audio driver's mixer: declared after it, so that it goes
  // first.
  std::unique_ptr<MusicLines> musicLines;
};

// What a run asks of the platform.
struct PlatformRequest {
  bool headless = false;     // no window and no audio device (--headless)
  bool virtualTime = false;  // the engine clock moves only when it sleeps (--virtual-time)
};

// Boots the platform by the first way of the bootstrap table that serves
// the request. False when it cannot be made; *error then says why, as a
// sentence for the player.
bool BootPlatform(const PlatformRequest& request, Platform* out, std::string* error);

// The headless platform, as BootPlatform makes it for --headless: no window
// and no audio device (sounds are decoded and "play" on the clock); message
// boxes are written to the error stream and answered at once.
Platform MakeHeadlessPlatform(bool virtualTime);

}  // namespace tavrel
