#include "platform/platform.h"

#include "platform/audio/audio.h"
#include "platform/clock/clock.h"
#include "platform/dialogs/headless/headless_dialogs.h"
#include "platform/video/headless/headless_video.h"
#include "platform/video/sdl/sdl_video.h"

namespace tavrel {
namespace {

std::unique_ptr<Clock> MakeClock(bool virtualTime) {
  return virtualTime ? MakeVirtualClock() : MakeRealClock();
}

}  // namespace

Platform MakeHeadlessPlatform(bool virtualTime) {
  Platform p;
  p.clock = MakeClock(virtualTime);
  p.video = MakeHeadlessVideo(*p.clock);
  p.dialogs = MakeHeadlessDialogs();
  p.audio = MakeHeadlessAudio(*p.clock);
  p.headless = true;
  return p;
}

Platform MakeWindowPlatform(bool virtualTime, std::string* error) {
  Platform p;
  p.clock = MakeClock(virtualTime);
  p.video = MakeSdlVideo(*p.clock, error);
  if (p.video) p.dialogs = MakeSdlDialogs(*p.video);
  p.audio = MakeSdlAudio(*p.clock);
  p.headless = false;
  return p;
}

}  // namespace tavrel
