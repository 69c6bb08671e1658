/*
 * Takes the place of a window driver by accepting each call; its only effects are a sleep on the
 * shared clock and a record of the last pointer picture and position. The class is local to this
 * file, so the two free functions at the end reach that record from a plain VideoDriver through
 * dynamic_cast.
 */
#include "platform/video/headless/headless_video.h"

#include <optional>

#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/video/video.h"

namespace tavrel {
namespace {

class HeadlessVideo final : public VideoDriver {
 public:
  explicit HeadlessVideo(Clock& clock) : clock_(clock) {}
  bool CreateMainWindow(int, int, std::string*) override { return true; }
  void SetClientSize(int, int) override {}
  void SetVisible(bool) override {}
  void SetTitle(std::string_view) override {}
  void Minimize() override {}
  void Present(const uint8_t*, int, int, int) override {}
  void PresentArea(const uint8_t*, int, int, int, const PresentRect&) override {}
  bool PollEvent(Message*) override { return false; }
  // Sleeps the full timeout, as no event can cut it short. On a virtual clock this sleep is what
  // moves time on.
  void WaitForEvent(uint32_t timeoutMs) override { clock_.SleepMs(timeoutMs); }
  // The headless game window counts as the foreground window.
  bool HasFocus() override { return true; }
  int DisplayBitsPerPixel() override { return 32; }
  void* NativeWindowHandle() override { return nullptr; }
  void SetPointerPicture(const PointerPicture* picture) override {
    if (picture) {
      pointer_ = *picture;
    } else {
      pointer_.reset();
    }
  }

  void MovePointer(int32_t x, int32_t y) override {
    moved_ = true;
    movedX_ = x;
    movedY_ = y;
  }

  // Points into pointer_, so a later SetPointerPicture changes or ends what the caller holds.
  const PointerPicture* pointer() const { return pointer_ ? &*pointer_ : nullptr; }
  // Writes 0, 0 when the pointer was never moved; only the result tells that from a real move
  // there.
  bool MovedTo(int32_t* x, int32_t* y) const {
    *x = movedX_;
    *y = movedY_;
    return moved_;
  }

 private:
  // Not owned: the clock must outlive this driver.
  Clock& clock_;
  std::optional<PointerPicture> pointer_;
  bool moved_ = false;
  int32_t movedX_ = 0, movedY_ = 0;
};

}  // namespace

std::unique_ptr<VideoDriver> MakeHeadlessVideo(Clock& clock) {
  return std::make_unique<HeadlessVideo>(clock);
}

const PointerPicture* HeadlessPointerPicture(const VideoDriver& video) {
  const auto* headless = dynamic_cast<const HeadlessVideo*>(&video);
  return headless ? headless->pointer() : nullptr;
}

bool HeadlessPointerMovedTo(const VideoDriver& video, int32_t* x, int32_t* y) {
  const auto* headless = dynamic_cast<const HeadlessVideo*>(&video);
  // For another kind of driver the && stops early and leaves *x and *y untouched.
  return headless && headless->MovedTo(x, y);
}

}  // namespace tavrel
