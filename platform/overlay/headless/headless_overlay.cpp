/*
 * Supplies a stateless Overlay with constant answers, so that callers can use the interface
 * without a null check or a headless case of their own.
 */
#include "platform/overlay/headless/headless_overlay.h"

#include "platform/overlay/overlay.h"

namespace tavrel {
namespace {

class HeadlessOverlay final : public Overlay {
 public:
  bool OfferEvent(const void*) override { return false; }
  void Draw() override {}
  int32_t StripHeight() const override { return 0; }
};

}  // namespace

std::unique_ptr<Overlay> MakeHeadlessOverlay() { return std::make_unique<HeadlessOverlay>(); }

}  // namespace tavrel
