#pragma once
#include <memory>

#include "platform/clock/clock.h"
#include "platform/video/video.h"

namespace tavrel {

// No window: every request succeeds and does nothing, no event ever arrives,
// and waiting for one is a sleep on the engine clock. The pointer picture is
// remembered, so that tests can see what the window would show.
std::unique_ptr<VideoDriver> MakeHeadlessVideo(Clock& clock);

// The pointer picture last given to a headless driver; null when it shows
// the standard arrow or `video` is no headless driver.
const PointerPicture* HeadlessPointerPicture(const VideoDriver& video);

}  // namespace tavrel
