#include "platform/video/sdl/sdl_video.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/clock/clock.h"
#include "platform/events.h"
#include "platform/video/letterbox.h"
#include "platform/video/video.h"

namespace tavrel {
namespace {

constexpr int kWindowX = 20;
constexpr int kWindowY = 50;

int VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_F1 && key <= SDLK_F12) return vk::kF1 + (key - SDLK_F1);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return vk::kReturn;
    case SDLK_SPACE: return vk::kSpace;
    case SDLK_ESCAPE: return vk::kEscape;
    case SDLK_TAB: return vk::kTab;
    case SDLK_BACKSPACE: return vk::kBack;
    case SDLK_UP: return vk::kUp;
    case SDLK_DOWN: return vk::kDown;
    case SDLK_LEFT: return vk::kLeft;
    case SDLK_RIGHT: return vk::kRight;
    case SDLK_PAGEUP: return vk::kPrior;
    case SDLK_PAGEDOWN: return vk::kNext;
    case SDLK_HOME: return vk::kHome;
    case SDLK_END: return vk::kEnd;
    case SDLK_INSERT: return vk::kInsert;
    case SDLK_DELETE: return vk::kDelete;
    case SDLK_PAUSE: return vk::kPause;
    case SDLK_LCTRL: return vk::kLControl;
    case SDLK_RCTRL: return vk::kRControl;
    case SDLK_LSHIFT: return vk::kLShift;
    case SDLK_RSHIFT: return vk::kRShift;
    case SDLK_LALT: return vk::kLMenu;
    case SDLK_RALT: return vk::kRMenu;
    default: return 0;
  }
}

// Keys whose press types a control character (Return, Backspace, Tab, Esc),
// which the engine receives as characters as well as key presses, since
// scripts and waits read both; printable characters come from SDL's text
// input events instead.
int ControlCharacterOf(int virtualKey) {
  switch (virtualKey) {
    case vk::kReturn: return 13;
    case vk::kEscape: return 27;
    case vk::kBack: return 8;
    case vk::kTab: return 9;
    default: return 0;
  }
}

// The screen is drawn by SDL's software renderer straight into the window
// (no OpenGL), as plain blits: the engine starts in a fraction of
// the time and memory a GL context costs, and it presents only when the
// screen changes. A player who wants a GPU renderer with vsync names one in
// SDL's SDL_RENDER_DRIVER variable (for example "opengl"). A window system
// that gives the software renderer no framebuffer (SDL2's Wayland driver)
// gets the first GPU renderer SDL has, with vsync where it can, and then
// any renderer at all.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  constexpr Uint32 kGpu = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool gpuChosen = chosen && *chosen && SDL_strcasecmp(chosen, "software") != 0;
  if (gpuChosen) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, kGpu)) return r;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE)) return r;
  if (!gpuChosen) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, kGpu)) return r;
  }
  return SDL_CreateRenderer(window, -1, 0);
}

// The display's refresh period; 60 Hz when the display does not say.
std::chrono::nanoseconds RefreshPeriodOf(SDL_Window* window) {
  SDL_DisplayMode mode;
  int rate = 0;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0) rate = mode.refresh_rate;
  if (rate <= 0 || rate > 1000) rate = 60;
  return std::chrono::nanoseconds(1'000'000'000 / rate);
}

// 32-bit formats whose pixels can be written straight from the game screen:
// the texture then has the window's own format, and the software renderer
// copies it into the window without converting.
bool IsDirectFormat(Uint32 format) {
  return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888 ||
         format == SDL_PIXELFORMAT_BGR888 || format == SDL_PIXELFORMAT_ABGR8888;
}

// One row of the game screen (blue, green, red bytes) as 32-bit pixels of
// the texture: red in bits 16-23 (or 0-7 when redLow), opaque.
void ConvertRow(const uint8_t* src, uint32_t* dst, int width, bool redLow) {
  const int redShift = redLow ? 0 : 16, blueShift = redLow ? 16 : 0;
  for (int x = 0; x < width; ++x) {
    const uint8_t* p = src + 3 * x;
    dst[x] = 0xFF000000u | uint32_t{p[2]} << redShift | uint32_t{p[1]} << 8 | uint32_t{p[0]} << blueShift;
  }
}

class SdlVideo final : public VideoDriver {
 public:
  explicit SdlVideo(Clock& clock) : clock_(clock) {}
  ~SdlVideo() override {
    if (customCursor_) {
      SDL_SetCursor(SDL_GetDefaultCursor());
      SDL_FreeCursor(customCursor_);
    }
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool CreateMainWindow(int width, int height, std::string* error) override {
    if (OpenWindow(width, height)) return true;
    const std::string firstError = SDL_GetError();
    if (RestartOnX11() && OpenWindow(width, height)) return true;
    if (error) *error = firstError;
    return false;
  }

  void SetClientSize(int width, int height) override {
    if (!window_) return;
    SDL_SetWindowMinimumSize(window_, width, height);
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, kWindowX, kWindowY);
    SetupTexture(width, height);
  }

  void SetVisible(bool visible) override {
    if (!window_) return;
    if (visible) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
      refreshPeriod_ = RefreshPeriodOf(window_);
      Redraw();
    } else {
      SDL_HideWindow(window_);
    }
  }

  void SetTitle(std::string_view utf8) override {
    if (window_) SDL_SetWindowTitle(window_, std::string(utf8).c_str());
  }

  void Minimize() override {
    if (window_) SDL_MinimizeWindow(window_);
  }

  void Present(const uint8_t* pixels, int width, int height, int stride) override {
    PresentArea(pixels, width, height, stride, PresentRect{0, 0, width, height});
  }

  void PresentArea(const uint8_t* pixels, int width, int height, int stride, const PresentRect& changed) override {
    if (!texture_ || width != gameW_ || height != gameH_) return;
    // A texture without a picture yet takes the whole screen.
    const bool pictured = hasPicture_;
    const PresentRect part = pictured ? CutToScreen(changed) : PresentRect{0, 0, width, height};
    if (!part.Empty() && !UploadPart(pixels, height, stride, part)) return;
    hasPicture_ = true;
    WaitForRefresh();
    if (pictured && !part.Empty()) {
      RedrawPart(part);
    } else {
      Redraw();
    }
  }

  bool PollEvent(Message* out) override {
    if (pendingChar_) {
      *out = Message{MsgKind::kChar, 0, 0, pendingChar_};
      pendingChar_ = 0;
      return true;
    }
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (Translate(ev, out)) return true;
    }
    return false;
  }

  void WaitForEvent(uint32_t timeoutMs) override {
    if (clock_.IsVirtual()) {
      SDL_PumpEvents();
      clock_.SleepMs(timeoutMs);
      return;
    }
    if (pendingChar_) return;
    if (SDL_WaitEventTimeout(nullptr, static_cast<int>(timeoutMs)) == 0) return;
  }

  bool HasFocus() override {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
  }

  int DisplayBitsPerPixel() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return SDL_BITSPERPIXEL(mode.format);
  }

  void* NativeWindowHandle() override { return window_; }

  // The game pixel's place in the window's points, where the view stands.
  void MovePointer(int32_t x, int32_t y) override {
    if (!window_ || gameW_ <= 0 || gameH_ <= 0) return;
    const ViewRect view = ViewInPoints();
    const int wx = view.x + static_cast<int>(int64_t{x} * view.w / gameW_);
    const int wy = view.y + static_cast<int>(int64_t{y} * view.h / gameH_);
    SDL_WarpMouseInWindow(window_, wx, wy);
  }

  void SetPointerPicture(const PointerPicture* picture) override {
    SDL_Cursor* made = nullptr;
    if (picture && picture->width > 0 && picture->height > 0 && picture->width <= kMaxPointerSide &&
        picture->height <= kMaxPointerSide &&
        picture->rgba.size() == size_t{4} * static_cast<size_t>(picture->width) * static_cast<size_t>(picture->height)) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<uint8_t*>(picture->rgba.data()), picture->width, picture->height, 32, picture->width * 4,
          SDL_PIXELFORMAT_RGBA32);
      if (surface) {
        made = SDL_CreateColorCursor(surface, picture->hotX, picture->hotY);
        SDL_FreeSurface(surface);
      }
    }
    SDL_Cursor* old = customCursor_;
    const bool oldShown = customShown_;
    customCursor_ = made;
    customShown_ = false;
    // The pointer may stand still in the window: where it is now decides,
    // not the last motion seen.
    if (window_ && SDL_GetMouseFocus() == window_) {
      int wx = 0, wy = 0;
      SDL_GetMouseState(&wx, &wy);
      WindowPointToGame(ViewInPoints(), gameW_, gameH_, wx, wy, &lastX_, &lastY_);
    }
    UpdatePointer();
    if (oldShown && !customShown_) SDL_SetCursor(SDL_GetDefaultCursor());
    if (old) SDL_FreeCursor(old);
  }

 private:
  // The window with its renderer and texture on the video driver SDL runs;
  // false (SDL_GetError says why) with nothing of them left.
  bool OpenWindow(int width, int height) {
    window_ = SDL_CreateWindow("", kWindowX, kWindowY, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, width, height);
    renderer_ = CreateRenderer(window_);
    if (!renderer_) return CloseWindow();
    SDL_RendererInfo info;
    bool software = true;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
      software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
      // The software renderer may claim vsync, but its present is a plain
      // copy into the window that never waits: it is paced here instead.
      vsync_ = !software && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    Uint32 windowFormat = SDL_GetWindowPixelFormat(window_);
    textureFormat_ = software && IsDirectFormat(windowFormat) ? windowFormat : Uint32{SDL_PIXELFORMAT_ARGB8888};
    redLow_ = textureFormat_ == SDL_PIXELFORMAT_BGR888 || textureFormat_ == SDL_PIXELFORMAT_ABGR8888;
    softwareRenderer_ = software;
    refreshPeriod_ = RefreshPeriodOf(window_);
    if (!SetupTexture(width, height)) return CloseWindow();
    SDL_StartTextInput();
    return true;
  }

  // Destroys what OpenWindow made, keeping SDL's error; always false.
  bool CloseWindow() {
    const std::string error = SDL_GetError();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_SetError("%s", error.c_str());
    return false;
  }

  // Where the driver SDL chose for the session (Wayland) can make no window
  // or no renderer, the X server of the session (XWayland) may still have
  // one: SDL's video starts again on its X11 driver. Not when the player
  // named the driver, nor when it is X11 already.
  static bool RestartOnX11() {
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current || SDL_strcmp(current, "x11") == 0 || SDL_getenv("SDL_VIDEODRIVER")) return false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
  }

  bool SetupTexture(int width, int height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, textureFormat_, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    gameW_ = width;
    gameH_ = height;
    hasPicture_ = false;
    scaleNearest_ = -1;
    return texture_ != nullptr;
  }

  PresentRect CutToScreen(const PresentRect& r) const {
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.width, gameW_), bottom = std::min(r.y + r.height, gameH_);
    return PresentRect{left, top, right - left, bottom - top};
  }

  // Converts the part of the game screen into the streaming texture; only
  // that part of the texture is locked and written. The rows arrive
  // bottom-up; the texture's are top-down.
  bool UploadPart(const uint8_t* pixels, int height, int stride, const PresentRect& part) {
    const SDL_Rect rect{part.x, part.y, part.width, part.height};
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, &rect, &locked, &pitch) != 0) return false;
    auto* out = static_cast<uint8_t*>(locked);
    for (int row = 0; row < part.height; ++row) {
      const int y = part.y + row;
      const uint8_t* from = pixels + static_cast<size_t>(stride) * static_cast<size_t>(height - 1 - y) +
                            static_cast<size_t>(part.x) * 3;
      ConvertRow(from, reinterpret_cast<uint32_t*>(out + static_cast<size_t>(pitch) * static_cast<size_t>(row)),
                 part.width, redLow_);
    }
    SDL_UnlockTexture(texture_);
    return true;
  }

  // Without a renderer that waits for the display's refresh, a present
  // that follows the previous one sooner than a refresh period waits for
  // the rest of it. Virtual time never waits: a run stays as fast as the
  // processor allows.
  void WaitForRefresh() {
    if (vsync_ || clock_.IsVirtual()) return;
    auto now = std::chrono::steady_clock::now();
    auto due = lastPresent_ + refreshPeriod_;
    if (now < due) {
      std::this_thread::sleep_until(due);
      lastPresent_ = due;  // keeps the rhythm even when the sleep overshoots
    } else {
      lastPresent_ = now;
    }
  }

  // The game screen's place in the window, in window points (the units of
  // mouse events) or in output pixels (the units of drawing); they differ
  // on high-density displays.
  ViewRect ViewInPoints() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return FitGameScreen(w, h, gameW_, gameH_);
  }

  // Paints the window from the last uploaded screen, scaled into the window
  // with its aspect kept; black until there is one, and in the bars.
  void Redraw() {
    if (!renderer_) return;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
    const ViewRect view = FitGameScreen(outW, outH, gameW_, gameH_);
    const SDL_Rect dst{view.x, view.y, view.w, view.h};
    const bool bars = view.w != outW || view.h != outH;
    if (bars || !hasPicture_) {
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
      SDL_RenderClear(renderer_);
    }
    if (hasPicture_) {
      // Whole multiples stay sharp; other scales are smoothed.
      int nearest = view.w % gameW_ == 0 && view.h % gameH_ == 0 ? 1 : 0;
      if (nearest != scaleNearest_) {
        SDL_SetTextureScaleMode(texture_, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        scaleNearest_ = nearest;
      }
      SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
      paintedW_ = outW;
      paintedH_ = outH;
    }
    SDL_RenderPresent(renderer_);
  }

  // Paints only the changed part of the game screen into the window, where
  // the rest of the window keeps what was painted before: with the software
  // renderer (it draws straight into the window's pixels, which stay), at
  // the output size of the last whole painting, and with the game unscaled
  // or scaled by whole multiples (smoothing would reach across the part's
  // edges). Otherwise the whole window is painted.
  void RedrawPart(const PresentRect& part) {
    int outW = 0, outH = 0;
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return Redraw();
    const ViewRect view = FitGameScreen(outW, outH, gameW_, gameH_);
    const bool keepsPainting = softwareRenderer_ && outW == paintedW_ && outH == paintedH_;
    if (!keepsPainting || scaleNearest_ != 1 || view.w % gameW_ != 0 || view.h % gameH_ != 0) return Redraw();
    const int sx = view.w / gameW_, sy = view.h / gameH_;
    const SDL_Rect src{part.x, part.y, part.width, part.height};
    const SDL_Rect dst{view.x + part.x * sx, view.y + part.y * sy, part.width * sx, part.height * sy};
    SDL_RenderCopy(renderer_, texture_, &src, &dst);
    SDL_RenderPresent(renderer_);
  }

  // A window position (points) as a game pixel; records where the pointer is.
  void TrackPointer(int wx, int wy) {
    WindowPointToGame(ViewInPoints(), gameW_, gameH_, wx, wy, &lastX_, &lastY_);
    UpdatePointer();
  }

  // The pointer picture is shown while the pointer stands strictly inside
  // the game screen, the standard arrow elsewhere (the bars, the edges).
  void UpdatePointer() {
    bool want = customCursor_ && lastX_ > 0 && lastX_ < gameW_ && lastY_ > 0 && lastY_ < gameH_;
    if (want == customShown_) return;
    SDL_SetCursor(want ? customCursor_ : SDL_GetDefaultCursor());
    customShown_ = want;
  }

  bool Translate(const SDL_Event& ev, Message* out) {
    switch (ev.type) {
      case SDL_QUIT:
        *out = Message{MsgKind::kClose};
        return true;
      case SDL_WINDOWEVENT:
        switch (ev.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            *out = Message{MsgKind::kClose};
            return true;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            *out = Message{MsgKind::kFocus, 0, 0, 1};
            return true;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            *out = Message{MsgKind::kFocus, 0, 0, 0};
            return true;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            Redraw();
            return false;
          case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            refreshPeriod_ = RefreshPeriodOf(window_);
            return false;
          default:
            return false;
        }
      case SDL_MOUSEMOTION:
        TrackPointer(ev.motion.x, ev.motion.y);
        *out = Message{MsgKind::kMouseMove, lastX_, lastY_};
        return true;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        MsgKind kind;
        if (ev.button.button == SDL_BUTTON_LEFT) {
          kind = down ? MsgKind::kLButtonDown : MsgKind::kLButtonUp;
        } else if (ev.button.button == SDL_BUTTON_RIGHT) {
          kind = down ? MsgKind::kRButtonDown : MsgKind::kRButtonUp;
        } else {
          return false;
        }
        TrackPointer(ev.button.x, ev.button.y);
        *out = Message{kind, lastX_, lastY_};
        return true;
      }
      case SDL_MOUSEWHEEL: {
        int notches = ev.wheel.y;
        if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) return false;
        *out = Message{MsgKind::kMouseWheel, lastX_, lastY_, notches * 120};
        return true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        int key = VirtualKeyOf(ev.key.keysym.sym);
        if (key == 0) return false;
        bool down = ev.type == SDL_KEYDOWN;
        *out = Message{down ? MsgKind::kKeyDown : MsgKind::kKeyUp, 0, 0, key};
        if (down) pendingChar_ = ControlCharacterOf(key);
        return true;
      }
      case SDL_TEXTINPUT: {
        // Only single-byte characters become character messages: waits and
        // traps take ASCII keys.
        unsigned char c = static_cast<unsigned char>(ev.text.text[0]);
        if (c == 0 || c >= 0x80 || ev.text.text[1] != 0) return false;
        *out = Message{MsgKind::kChar, 0, 0, c};
        return true;
      }
      default:
        return false;
    }
  }

  Clock& clock_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 textureFormat_ = SDL_PIXELFORMAT_ARGB8888;
  bool redLow_ = false;
  int gameW_ = 0, gameH_ = 0;
  bool hasPicture_ = false;
  int scaleNearest_ = -1;  // the texture's scale mode: 1 nearest, 0 linear, -1 not set yet
  int paintedW_ = 0, paintedH_ = 0;  // the output size at the last painting of the whole window
  bool vsync_ = false;
  bool softwareRenderer_ = false;  // the renderer draws straight into the window's pixels
  std::chrono::nanoseconds refreshPeriod_{16'666'667};
  std::chrono::steady_clock::time_point lastPresent_{};
  SDL_Cursor* customCursor_ = nullptr;
  bool customShown_ = false;
  int pendingChar_ = 0;
  int lastX_ = 0, lastY_ = 0;  // the pointer in game pixels
};

}  // namespace

std::unique_ptr<VideoDriver> MakeSdlVideo(Clock& clock, std::string* error) {
  // In a Wayland session the Wayland driver is preferred to X11 through
  // XWayland, unless the player chose a driver.
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland && !SDL_getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland,x11");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  return std::make_unique<SdlVideo>(clock);
}

}  // namespace tavrel
