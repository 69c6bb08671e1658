#include "platform/video/sdl/sdl_video.h"

#include <SDL.h>

#include <string>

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

// Keys whose press types a control character, as the keyboard translation of
// the original platform delivers them; printable characters come from SDL's
// text input events instead.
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
// (no OpenGL), like the original's blits: the engine starts in a fraction of
// the time and memory a GL context costs, and it presents only when the
// screen changes. A player who wants a GPU renderer with vsync names one in
// SDL's SDL_RENDER_DRIVER variable (for example "opengl").
SDL_Renderer* CreateRenderer(SDL_Window* window) {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (chosen && *chosen && SDL_strcasecmp(chosen, "software") != 0) {
    if (SDL_Renderer* r = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)) {
      return r;
    }
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

class SdlVideo final : public VideoDriver {
 public:
  explicit SdlVideo(Clock& clock) : clock_(clock) {}
  ~SdlVideo() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool CreateMainWindow(int width, int height, std::string* error) override {
    window_ = SDL_CreateWindow("", kWindowX, kWindowY, width, height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) return Fail(error);
    renderer_ = CreateRenderer(window_);
    if (!renderer_) return Fail(error);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (!SetupTexture(width, height)) return Fail(error);
    SDL_StartTextInput();
    return true;
  }

  void SetClientSize(int width, int height) override {
    if (!window_) return;
    SDL_SetWindowSize(window_, width, height);
    SDL_SetWindowPosition(window_, kWindowX, kWindowY);
    SetupTexture(width, height);
  }

  void SetVisible(bool visible) override {
    if (!window_) return;
    if (visible) {
      SDL_ShowWindow(window_);
      SDL_RaiseWindow(window_);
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
    if (!texture_ || width != textureW_ || height != textureH_) return;
    // The rows arrive bottom-up; they are uploaded as they are and drawn
    // flipped, which costs no copy.
    SDL_UpdateTexture(texture_, nullptr, pixels, stride);
    hasPicture_ = true;
    Redraw();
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

 private:
  bool Fail(std::string* error) {
    if (error) *error = SDL_GetError();
    return false;
  }

  bool SetupTexture(int width, int height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    textureW_ = width;
    textureH_ = height;
    hasPicture_ = false;
    SDL_RenderSetLogicalSize(renderer_, width, height);
    return texture_ != nullptr;
  }

  // Paints the window from the last uploaded screen; black until there is one.
  void Redraw() {
    if (!renderer_) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (hasPicture_) {
      SDL_RenderCopyEx(renderer_, texture_, nullptr, nullptr, 0.0, nullptr, SDL_FLIP_VERTICAL);
    }
    SDL_RenderPresent(renderer_);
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
          default:
            return false;
        }
      case SDL_MOUSEMOTION:
        lastX_ = ev.motion.x;
        lastY_ = ev.motion.y;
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
        lastX_ = ev.button.x;
        lastY_ = ev.button.y;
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
        // Single-byte characters only here; text entry of Japanese comes with
        // the input boxes.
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
  int textureW_ = 0, textureH_ = 0;
  bool hasPicture_ = false;
  int pendingChar_ = 0;
  int lastX_ = 0, lastY_ = 0;
};

class SdlDialogs final : public Dialogs {
 public:
  explicit SdlDialogs(VideoDriver& video) : video_(video) {}

  BoxAnswer ShowMessageBox(std::string_view caption, std::string_view text, BoxButtons buttons,
                           BoxIcon icon, bool owned) override {
    std::string captionZ(caption), textZ(text);
    SDL_MessageBoxButtonData data[2];
    int count = 0;
    switch (buttons) {
      case BoxButtons::kOk:
        data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                         static_cast<int>(BoxAnswer::kOk), "OK"};
        break;
      case BoxButtons::kYesNo:
        data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::kYes),
                         "はい"};
        data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(BoxAnswer::kNo),
                         "いいえ"};
        break;
      case BoxButtons::kOkCancel:
        data[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(BoxAnswer::kOk),
                         "OK"};
        data[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                         static_cast<int>(BoxAnswer::kCancel), "キャンセル"};
        break;
    }
    Uint32 flags = 0;
    if (icon == BoxIcon::kError) flags = SDL_MESSAGEBOX_ERROR;
    if (icon == BoxIcon::kWarning || icon == BoxIcon::kQuestion) flags = SDL_MESSAGEBOX_WARNING;
    if (icon == BoxIcon::kInformation) flags = SDL_MESSAGEBOX_INFORMATION;
    SDL_MessageBoxData box{};
    box.flags = flags;
    box.window = owned ? static_cast<SDL_Window*>(video_.NativeWindowHandle()) : nullptr;
    box.title = captionZ.c_str();
    box.message = textZ.c_str();
    box.numbuttons = count;
    box.buttons = data;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0 || pressed < 0) return DefaultAnswer(buttons);
    return static_cast<BoxAnswer>(pressed);
  }

 private:
  VideoDriver& video_;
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

std::unique_ptr<Dialogs> MakeSdlDialogs(VideoDriver& video) {
  return std::make_unique<SdlDialogs>(video);
}

}  // namespace tavrel
