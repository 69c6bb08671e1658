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

// Where the pointer was last moved to on a headless driver (MovePointer);
// false when it never was or `video` is no headless driver.
bool HeadlessPointerMovedTo(const VideoDriver& video, int32_t* x, int32_t* y);

}  // namespace tavrel
