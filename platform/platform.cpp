/*
 * Builds the full set of drivers for one run from a constant table of function pairs. The first
 * row whose predicate accepts the request has its create function called, and that result is
 * final: a failure does not fall through to a later row. Both create functions fill a local
 * Platform, clock first because video, audio and music lines take a reference to it, and move it
 * into *out only on success.
 */
#include "platform/platform.h"

#include <string>

#include "platform/audio/audio.h"
#include "platform/audio/music_lines.h"
#include "platform/clock/clock.h"
#include "platform/dialogs/headless/headless_dialogs.h"
#include "platform/dialogs/sdl/sdl_dialogs.h"
#include "platform/overlay/headless/headless_overlay.h"
#include "platform/overlay/sdl/sdl_overlay.h"
#include "platform/video/headless/headless_video.h"
#include "platform/video/sdl/sdl_video.h"

namespace tavrel {
namespace {

// One way to boot the platform: a row of the bootstrap table.
struct PlatformBootStrap {
  const char* name;
  const char* desc;
  // True when this way serves the request.
  bool (*available)(const PlatformRequest& request);
  // Makes every driver into *out. False when it cannot (*error says why).
  bool (*create)(const PlatformRequest& request, Platform* out, std::string* error);
};

std::unique_ptr<Clock> MakeClock(bool virtualTime) {
  return virtualTime ? MakeVirtualClock() : MakeRealClock();
}

bool WindowServes(const PlatformRequest& request) { return !request.headless; }

bool CreateWindowPlatform(const PlatformRequest& request, Platform* out, std::string* error) {
  Platform p;
  // The drivers below are handed the clock object itself, not the unique_ptr, so a reference to it
  // stays valid when p is moved into *out.
  p.clock = MakeClock(request.virtualTime);
  std::string why;
  p.video = MakeSdlVideo(*p.clock, &why);
  // Returning before the move leaves *out as the caller passed it.
  if (!p.video) {
    *error = "cannot open a window: " + why + " (use --headless to run without one)";
    return false;
  }
  p.overlay = MakeSdlOverlay();
  p.dialogs = MakeSdlDialogs(*p.video);
  p.audio = MakeSdlAudio(*p.clock);
  p.musicLines = MakeSdlMusicLines(*p.clock);
  *out = std::move(p);
  return true;
}

bool HeadlessServes(const PlatformRequest& request) { return request.headless; }

// Has no failing path, hence the unnamed error parameter.
bool CreateHeadlessPlatform(const PlatformRequest& request, Platform* out, std::string*) {
  Platform p;
  p.clock = MakeClock(request.virtualTime);
  p.video = MakeHeadlessVideo(*p.clock);
  p.overlay = MakeHeadlessOverlay();
  p.dialogs = MakeHeadlessDialogs();
  p.audio = MakeHeadlessAudio(*p.clock);
  p.musicLines = MakeHeadlessMusicLines(*p.clock);
  *out = std::move(p);
  return true;
}

// The ways to boot, in the order they are considered.
constexpr PlatformBootStrap kBootStraps[] = {
    {"window", "a window and the sound device through SDL2", WindowServes, CreateWindowPlatform},
    {"headless", "no window and no sound device; boxes answered on the error stream", HeadlessServes,
     CreateHeadlessPlatform},
};

}  // namespace

bool BootPlatform(const PlatformRequest& request, Platform* out, std::string* error) {
  for (const PlatformBootStrap& way : kBootStraps) {
    // The two predicates are exact opposites, so with both rows in the table the message below is
    // reached only after a change to the table.
    if (way.available(request)) return way.create(request, out, error);
  }
  *error = "no platform serves this run";
  return false;
}

Platform MakeHeadlessPlatform(bool virtualTime) {
  Platform p;
  std::string error;
  // The result can be dropped: the headless row accepts this request and returns true.
  BootPlatform(PlatformRequest{.headless = true, .virtualTime = virtualTime}, &p, &error);
  return p;
}

}  // namespace tavrel
