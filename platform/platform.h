#pragma once
// Everything the engine asks of the operating system and the window system,
// gathered for one engine instance: the clock, the window with its events,
// and message boxes. Made once at start-up, as a real (SDL) set or a headless
// one for tests and --headless.
#include <memory>
#include <string>

#include "platform/audio/audio.h"
#include "platform/clock/clock.h"
#include "platform/dialogs/dialogs.h"
#include "platform/video/video.h"

namespace tavrel {

struct Platform {
  std::unique_ptr<Clock> clock;
  std::unique_ptr<VideoDriver> video;
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<AudioDriver> audio;
  bool headless = true;
};

// No window and no audio device (sounds are decoded and "play" on the
// clock); message boxes answered at once.
Platform MakeHeadlessPlatform(bool virtualTime);
// A real window through SDL. On failure the platform has no video and
// *error says why.
Platform MakeWindowPlatform(bool virtualTime, std::string* error);

}  // namespace tavrel
