#include "barview/download_ring.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "base/main_thread.h"
#include "base/scheduler.h"
#include "base/task.h"

namespace strandle {

namespace {

constexpr double kScale = 2;

// The arc from the top, clockwise, over `length` of the circle, rotated by
// `turn` (a fraction of a full turn), in a square of `diameter`.
ui::Bitmap arc(double diameter, double lineWidth, double length, double turn, ui::Color tint) {
  const int pixels = std::max(1, static_cast<int>(std::ceil(diameter * kScale)));
  ui::Bitmap bitmap = ui::Bitmap::create(pixels, pixels, kScale);
  cairo_t* cr = cairo_create(bitmap.surface());
  cairo_scale(cr, kScale, kScale);
  const double r = (diameter - lineWidth) / 2;
  const double start = -std::numbers::pi / 2 + turn * 2 * std::numbers::pi;
  cairo_arc(cr, diameter / 2, diameter / 2, r, start, start + length * 2 * std::numbers::pi);
  cairo_set_source_rgba(cr, tint.r, tint.g, tint.b, tint.a);
  cairo_set_line_width(cr, lineWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_flush(bitmap.surface());
  cairo_surface_mark_dirty(bitmap.surface());
  return bitmap;
}

// The spinner's turn now: the fraction of the current second of the
// system's reference date, so every spinner turns alike.
double spinnerTurn() {
  const double t = base::Scheduler::current().date().sinceReferenceDate;
  return t - std::floor(t);
}

// Redraws the spinner on every frame while it shows (the argument keeps the
// state alive in the task's frame).
base::Task<void> spin(ui::State<int> frame) {
  while (!base::isCancelled()) {
    co_await base::sleep(base::Seconds(1.0 / 60));
    if (base::isCancelled()) co_return;
    frame.update([](int& n) { ++n; });
  }
}

}  // namespace

double DownloadRing::lineWidth() const {
  return std::max(0.12 * diameter, 2.0);
}

std::string DownloadRing::centre() const {
  if (status.fraction && *status.fraction >= 1) return "checkmark";
  if (status.count >= 2) return std::to_string(status.count);
  return "arrow.down";
}

std::optional<double> DownloadRing::arcLength() const {
  if (!status.fraction) return std::nullopt;
  return std::clamp(std::max(*status.fraction, 0.03), 0.0, 1.0);
}

ui::View DownloadRing::body() const {
  expectMainThread("DownloadRing.body");
  const double d = diameter;
  const double w = lineWidth();
  const ui::View track =
      ui::Circle().stroke(ui::Color::primaryLabel().withAlpha(0.15), w).frame(d - w, d - w);
  const std::string symbol = centre();
  const ui::View mark =
      symbol == "checkmark" || symbol == "arrow.down"
          ? ui::SymbolImage(symbol).font(ui::Font::system(0.4 * d, ui::FontWeight::bold))
          : ui::Text(symbol)
                .font(ui::Font::system(0.44 * d, ui::FontWeight::bold))
                .monospacedDigit();

  ui::View progress;
  if (const auto length = arcLength()) {
    progress = ui::Image(arc(d, w, *length, 0, tint)).resizable().frame(d, d);
  } else {
    // Drawn anew on every frame while the sizes are unknown.
    const DownloadRing ring = *this;
    progress = ui::WithState<int>(0, [ring, d, w](ui::State<int> frame) {
      return ui::View(ui::Image(arc(d, w, 0.25, spinnerTurn() + 0.25, ring.tint)).resizable())
          .frame(d, d)
          .task(ui::Key("spin"), [frame] { return spin(frame); });
    });
  }
  return ui::ZStack({ui::Circle().fill(ui::Color::windowBackground()).frame(d, d), track, progress,
                     mark.foregroundColor(tint).id(ui::Key(symbol))})
      .frame(d, d)
      .shadow(ui::Color::black().withAlpha(0.3), 1.5, 0, 0.5)
      .accessibilityIdentifier("downloadRing");
}

}  // namespace strandle
