/*
 * Shows the picture kept by a LiveCanvas in an SDL window and turns mouse events into actions of
 * the simulated pointer. attach has to come first: it fits the window to the canvas and makes the
 * texture, without which draw and present do nothing. After that, draw lets the canvas paint the
 * damage and copies the painted rectangles into the texture, which present then shows whole.
 * Without SDL2 in the build, all that remains is an open that reports an error.
 */
#include "main/live_window.h"

#ifdef STRANDLE_HAS_SDL2

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/live_canvas.h"

namespace strandle {

namespace {

class SdlLiveWindow : public LiveWindow {
 public:
  // Takes over both handles; the destructor frees them and also ends the SDL session that open
  // began.
  SdlLiveWindow(SDL_Window* window, SDL_Renderer* renderer)
      : window_(window), renderer_(renderer) {}
  ~SdlLiveWindow() override {
    // The texture belongs to the renderer and the renderer to the window, so they go in this
    // order, with SDL itself last.
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  bool attach(HostPlatform& host) override {
    host_ = &host;
    refresh_ = 60;
    // Starts from 60, so a 30 Hz display still gives 60, while a 120 Hz one raises it to 120.
    for (const auto& d : host.mac().displays()) refresh_ = std::max(refresh_, d.refresh);
    // An unchanged layout keeps the present texture. On the first call there is none yet, so the
    // work goes on whatever the canvas answers.
    if (!canvas_.attach(host) && texture_) return false;
    if (!canvas_.surface()) return false;
    const int w = canvas_.width(), h = canvas_.height();
    SDL_SetWindowSize(window_, w, h);
    if (texture_) SDL_DestroyTexture(texture_);
    // ARGB8888 has the same layout as cairo's 32-bit pixels, so rows can be copied without
    // conversion.
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    // A new texture's contents are undefined, so the whole picture is copied once; later draws
    // copy just parts.
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(canvas_.surface()),
                      cairo_image_surface_get_stride(canvas_.surface()));
    return true;
  }

  bool pumpEvents(UserActions& actions, bool& handled) override {
    SDL_Event e;
    // Empties the queue in one call, unless the window is closed: then the events behind that one
    // stay unread.
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
          // Shown again or uncovered: what was drawn is shown again, not drawn.
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED) present();
          break;
        case SDL_MOUSEMOTION: {
          // Set for mouse events alone and not reset here, so the caller clears it before asking.
          handled = true;
          const base::Point p = toScreen(e.motion.x, e.motion.y);
          // With both buttons held, the drag counts as one of the right button.
          if (e.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK))
            actions.dragTo(p, (e.motion.state & SDL_BUTTON_RMASK) != 0);
          else
            actions.moveTo(p);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          // Other buttons are dropped without counting as handled.
          if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
          handled = true;
          const base::Point p = toScreen(e.button.x, e.button.y);
          const bool right = e.button.button == SDL_BUTTON_RIGHT;
          if (e.type == SDL_MOUSEBUTTONDOWN)
            actions.press(p, right);
          else
            actions.release(p, right);
          break;
        }
        default:
          break;
      }
    }
    return true;
  }

  void draw(const std::vector<LiveDamage::Damage>& damage) override {
    if (!host_ || !texture_ || damage.empty()) return;
    const int stride = cairo_image_surface_get_stride(canvas_.surface());
    const unsigned char* data = cairo_image_surface_get_data(canvas_.surface());
    // Only the pixels drawn again go to the window.
    for (const base::Rect& painted : canvas_.draw(*host_, damage)) {
      const SDL_Rect rect{static_cast<int>(painted.minX()), static_cast<int>(painted.minY()),
                          static_cast<int>(painted.width()), static_cast<int>(painted.height())};
      // The source starts at the rectangle's own first pixel, at 4 bytes a pixel: with a stride of
      // 3840, x 10 and y 2 give 2 * 3840 + 40 = 7720.
      SDL_UpdateTexture(texture_, &rect,
                        data + static_cast<std::size_t>(rect.y) * stride + rect.x * 4, stride);
    }
    present();
  }

  void wait(std::optional<double> seconds) override {
    if (!seconds) {
      // Given no place to put it, SDL leaves the event in the queue, where pumpEvents finds it.
      SDL_WaitEvent(nullptr);
      return;
    }
    // Rounded up, so that the loop does not wake just before its timer.
    const double ms = std::ceil(std::max(0.0, *seconds) * 1000);
    if (ms <= 0) return;
    // Capped at a day, 86400000 ms, which fits an int.
    SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min(ms, 24.0 * 3600 * 1000)));
  }

  int refreshRate() const override { return refresh_; }

 private:
  base::Point toScreen(int x, int y) const { return canvas_.toScreen(x, y); }

  void present() {
    if (!texture_) return;
    // SDL does not promise to keep the back buffer after presenting, so the full texture is copied
    // again even when little changed.
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  LiveCanvas canvas_;  // what the window shows, as drawn last
  HostPlatform* host_ = nullptr;
  int refresh_ = 60;
};

}  // namespace

// Each failure undoes the steps before it, so that a null result leaves no window and no SDL
// session behind.
std::unique_ptr<LiveWindow> LiveWindow::open(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display to show the window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Without a screen SDL falls back to drawing nowhere; that is no live window.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // Asking for such a driver by name is honoured: "dummy" is refused when SDL_VIDEODRIVER is unset
  // and accepted when it says "dummy".
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    SDL_Quit();
    error = "no display to show the window on (set DISPLAY, or run under xvfb-run)";
    return nullptr;
  }
  // The size is a placeholder until attach sets the canvas's own.
  SDL_Window* window =
      SDL_CreateWindow("Strandle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540, 0);
  if (!window) {
    // The message is built before SDL_Quit, while SDL's error text still belongs to this failure.
    error = std::string("the window could not be opened (") + SDL_GetError() + ")";
    SDL_Quit();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
  if (!renderer) {
    error = std::string("the window could not be drawn into (") + SDL_GetError() + ")";
    SDL_DestroyWindow(window);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<SdlLiveWindow>(window, renderer);
}

}  // namespace strandle

#else

namespace strandle {

std::unique_ptr<LiveWindow> LiveWindow::open(std::string& error) {
  error = "this build has no live window (SDL2 was not found when it was configured)";
  return nullptr;
}

}  // namespace strandle

#endif
