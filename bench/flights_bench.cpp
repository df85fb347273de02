// One hide flight of an app with 8 windows, from the click to the last
// frame: the click (pictures laid over the windows, the app hidden, the leg
// started) and then every 120 Hz frame until the pictures are gone, each
// drawing the overlay panel's picture layers at their presentation values
// on a screen-sized surface, where the pictures were and are (as a window's
// backing store redraws only what changed). Reported: the work of the average frame as a
// share of one 120 Hz frame (8.33 ms), the drawing's part of it, the click
// alone (in frames) and the frames a flight takes.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/scheduler.h"
#include "flights/window_animator.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "system/thumbnail_service.h"
#include "thread_clock.h"
#include "ui/layer_view.h"
#include "ui/renderer.h"
#include "ui/scaled_picture.h"

namespace {

constexpr double kFrame = 1.0 / 120.0;
constexpr int kWindows = 8;

std::string desk() {
  nlohmann::json windows = nlohmann::json::array();
  for (int w = 0; w < kWindows; ++w)
    windows.push_back({{"title", "Window " + std::to_string(w)},
                       {"frame", {40 + w * 60, 60 + w * 30, 900, 640}},
                       {"space", 1}});
  return nlohmann::json{
      {"permissions", {{"accessibility", true}, {"screenRecording", true}}},
      {"displays",
       {{{"id", 1}, {"frame", {0, 0, 1920, 1080}}, {"spaces", {{{"id", 1}}}}, {"current", 1}}}},
      {"apps",
       {{{"bundle", "com.example.Busy"},
         {"name", "Busy"},
         {"path", "/Applications/Busy.app"},
         {"windows", windows}}}}}
      .dump();
}

struct Desk {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac{sim::Scenario::parse(desk())};
  platform::ScopedPlatform installed{mac};
  std::shared_ptr<strandle::ThumbnailService> thumbnails =
      std::make_shared<strandle::ThumbnailService>();
  strandle::WindowAnimator animator{thumbnails};

  platform::RunningApplicationRef app() {
    return platform::Platform::current().workspace().runningApplication(
        mac.app("com.example.Busy")->pid);
  }
  // Full-size pictures (2x), fresh for the hide.
  void capture() {
    for (const auto& [number, w] : mac.windows())
      thumbnails->store(mac.windowPicture(number, static_cast<int>(w.frame.width() * 2),
                                          static_cast<int>(w.frame.height() * 2)),
                        number);
  }
};

void BM_HideFlightOfEightWindows(benchmark::State& state) {
  Desk desk;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
  double clickSeconds = 0, frameSeconds = 0, drawSeconds = 0;
  long frames = 0;
  // Where the last frame drew: cleared at the next.
  base::Rect drawn = base::Rect::null();
  for (auto _ : state) {
    state.PauseTiming();
    desk.mac.setHidden("com.example.Busy", false);
    desk.animator.hiddenPictures.clear();
    desk.capture();
    // The capture's own work (the small copies and the halvings, made off
    // the main thread in the program) is done before the click, as it is
    // long before in use.
    desk.scheduler.advanceBy(base::Seconds(0));
    state.ResumeTiming();

    const double begin = bench::threadSeconds();
    desk.animator.hide(desk.app(), {900, 8, 56, 56});
    clickSeconds += bench::threadSeconds() - begin;
    const auto overlay = desk.animator.overlays.begin();
    while (overlay->second->isVisible()) {
      const double frameBegin = bench::threadSeconds();
      desk.scheduler.advanceBy(base::Seconds(kFrame));
      const double drawBegin = bench::threadSeconds();
      const ui::Layer& root = *overlay->second->contentView()->layer();
      const double now = ui::currentMediaTime();
      const base::Rect area = ui::presentedArea(root, now);
      const base::Rect changed = area.unionWith(drawn);
      drawn = area;
      cairo_t* cr = cairo_create(surface);
      // Cleared at whole pixels; the drawing itself reaches no further.
      if (!changed.isNull()) {
        cairo_rectangle(cr, std::floor(changed.minX()), std::floor(changed.minY()),
                        std::ceil(changed.maxX()) - std::floor(changed.minX()),
                        std::ceil(changed.maxY()) - std::floor(changed.minY()));
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        cairo_fill(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      }
      ui::drawLayerTree(cr, root, now);
      cairo_destroy(cr);
      const double end = bench::threadSeconds();
      drawSeconds += end - drawBegin;
      frameSeconds += end - frameBegin;
      ++frames;
    }
  }
  cairo_surface_destroy(surface);
  state.counters["frame_share"] = frames ? frameSeconds / frames / kFrame : 0;
  // Of that, drawing the pictures (the rest is the clock's work: the layers'
  // completions and whatever else of the simulated Mac is due).
  state.counters["draw_share"] = frames ? drawSeconds / frames / kFrame : 0;
  state.counters["click_frames"] =
      benchmark::Counter(clickSeconds / kFrame, benchmark::Counter::kAvgIterations);
  state.counters["frames_per_flight"] =
      benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HideFlightOfEightWindows)->Unit(benchmark::kMillisecond);

// One window picture (a halving of 900 x 640 pixels) put down as a flight
// frame puts it, at 0.8 of its size between pixels, faded (range(0) 1) or
// not, by the renderer's own routine (range(1) 1) or by cairo's bilinear
// filter. Reported: nanoseconds of thread time per device pixel.
void BM_ScaledPicture(benchmark::State& state) {
  const bool faded = state.range(0) != 0, own = state.range(1) != 0;
  const ui::Bitmap picture =
      ui::Bitmap::fromImage(*platform::Image::filled(900, 640, 0xff4080c0), 1);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1920, 1080);
  constexpr double kScale = 0.8;
  const base::Rect area{100.3, 80.6, 900 * kScale, 640 * kScale};
  double seconds = 0;
  for (auto _ : state) {
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, area.minX(), area.minY());
    cairo_scale(cr, kScale, kScale);
    const double begin = bench::threadSeconds();
    if (own) {
      ui::paintScaledPicture(cr, picture, area, faded ? 0.6 : 1);
    } else {
      cairo_rectangle(cr, 0, 0, 900, 640);
      cairo_clip(cr);
      cairo_set_source_surface(cr, picture.surface(), 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
      cairo_paint_with_alpha(cr, faded ? 0.6 : 1);
    }
    seconds += bench::threadSeconds() - begin;
    cairo_destroy(cr);
  }
  cairo_surface_destroy(surface);
  state.counters["ns_per_pixel"] = benchmark::Counter(
      seconds * 1e9 / (area.width() * area.height()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ScaledPicture)
    ->ArgNames({"faded", "own"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
