/*
 * Gives the window platform an Overlay that holds no state and ignores the event pointer, so
 * nothing here needs an SDL call.
 */
#include "platform/overlay/sdl/sdl_overlay.h"

#include "platform/overlay/overlay.h"

namespace tavrel {
namespace {

class SdlOverlay final : public Overlay {
 public:
  bool OfferEvent(const void*) override { return false; }
  void Draw() override {}
  int32_t StripHeight() const override { return 0; }
};

}  // namespace

std::unique_ptr<Overlay> MakeSdlOverlay() { return std::make_unique<SdlOverlay>(); }

}  // namespace tavrel
