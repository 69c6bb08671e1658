#pragma once
#include <memory>

#include "platform/clock/clock.h"
#include "platform/video/video.h"

namespace tavrel {

// No window: every request succeeds and does nothing, no event ever arrives,
// and waiting for one is a sleep on the engine clock.
std::unique_ptr<VideoDriver> MakeHeadlessVideo(Clock& clock);

}  // namespace tavrel
