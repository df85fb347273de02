#include "main/live_window.h"

#ifdef STRANDLE_HAS_SDL2

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "main/snapshots.h"

namespace strandle {

namespace {

constexpr int kMaxWidth = 1600;
constexpr int kMaxHeight = 900;

class SdlLiveWindow : public LiveWindow {
 public:
  SdlLiveWindow(SDL_Window* window, SDL_Renderer* renderer)
      : window_(window), renderer_(renderer) {}
  ~SdlLiveWindow() override {
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void attach(HostPlatform& host) override {
    host_ = &host;
    // The displays side by side, as they stand in global coordinates.
    base::Rect all;
    bool first = true;
    refresh_ = 60;
    for (const auto& d : host.mac().displays()) {
      const base::Rect f = base::flipped(d.frame, host.mac().mainHeight());
      all = first ? f : all.unionWith(f);
      first = false;
      refresh_ = std::max(refresh_, d.refresh);
    }
    if (first || all.isEmpty()) return;
    const double scale = std::min({1.0, kMaxWidth / all.width(), kMaxHeight / all.height()});
    const int w = std::max(1, static_cast<int>(std::lround(all.width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(all.height() * scale)));
    if (all != bounds_ || scale != scale_) {
      bounds_ = all;
      scale_ = scale;
      SDL_SetWindowSize(window_, w, h);
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
      width_ = w;
      height_ = h;
    }
  }

  bool pumpEvents(UserActions& actions) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          return false;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
          break;
        case SDL_MOUSEMOTION: {
          const base::Point p = toScreen(e.motion.x, e.motion.y);
          if (e.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK))
            actions.dragTo(p, (e.motion.state & SDL_BUTTON_RMASK) != 0);
          else
            actions.moveTo(p);
          break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT) break;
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

  void draw() override {
    if (!host_ || !texture_) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
    cairo_paint(cr);
    for (const auto& d : host_->mac().displays()) {
      const base::Rect f = base::flipped(d.frame, host_->mac().mainHeight());
      // Drawn at the window's own scale, so text stays sharp.
      const ui::Bitmap picture = renderDisplay(*host_, d.id, scale_);
      if (!picture) continue;
      const double x = (f.minX() - bounds_.minX()) * scale_;
      const double y = (bounds_.maxY() - f.maxY()) * scale_;
      cairo_set_source_surface(cr, picture.surface(), std::round(x), std::round(y));
      cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    SDL_UpdateTexture(texture_, nullptr, cairo_image_surface_get_data(surface),
                      cairo_image_surface_get_stride(surface));
    cairo_surface_destroy(surface);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  void wait(double seconds) override {
    const int ms = static_cast<int>(std::clamp(seconds * 1000, 0.0, 1000.0));
    if (ms > 0 && SDL_WaitEventTimeout(nullptr, ms) == 1) return;
  }

  int refreshRate() const override { return refresh_; }

 private:
  base::Point toScreen(int x, int y) const {
    return {bounds_.minX() + x / scale_, bounds_.maxY() - y / scale_};
  }

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  HostPlatform* host_ = nullptr;
  base::Rect bounds_;
  double scale_ = 1;
  int width_ = 0;
  int height_ = 0;
  int refresh_ = 60;
};

}  // namespace

std::unique_ptr<LiveWindow> LiveWindow::open(std::string& error) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display to show the window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  // Without a screen SDL falls back to drawing nowhere; that is no live window.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    SDL_Quit();
    error = "no display to show the window on (set DISPLAY, or run under xvfb-run)";
    return nullptr;
  }
  SDL_Window* window =
      SDL_CreateWindow("Strandle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 540, 0);
  if (!window) {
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
