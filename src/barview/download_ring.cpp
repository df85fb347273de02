#include "barview/download_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/main_thread.h"
#include "base/scheduler.h"

namespace strandle {

namespace {

// The spinner's turn now: the fraction of the current second of the
// system's reference date, so every spinner turns alike.
double spinnerTurn() {
  const double t = base::Scheduler::current().date().sinceReferenceDate;
  return t - std::floor(t);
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
      ui::Circle().stroke(ui::DynamicColor::primaryLabel().withAlpha(0.15), w).frame(d - w, d - w);
  const ui::StrokeStyle arcStroke{.lineWidth = w, .lineCap = ui::LineCap::round};
  const std::string symbol = centre();
  const bool isSymbol = symbol == "checkmark" || symbol == "arrow.down";
  // One chain of modifiers for the symbols and the count, so the centre
  // keeps its place when one replaces the other.
  const ui::View mark =
      (isSymbol ? ui::SymbolImage(symbol) : ui::Text(symbol))
          .font(ui::Font::system(isSymbol ? 0.4 * d : 0.44 * d, ui::FontWeight::bold))
          .monospacedDigit()
          .contentTransition(ui::ContentTransition::symbolReplace());

  ui::View progress;
  if (const auto length = arcLength()) {
    // From the top, clockwise; a new length is reached linearly in 0.2 s.
    progress = ui::Circle()
                   .trim(0, *length)
                   .stroke(tint, arcStroke)
                   .frame(d - w, d - w)
                   .rotationEffect(-std::numbers::pi / 2)
                   .animation(ui::Animation::linear(kArcDuration), *length);
  } else {
    // Drawn anew on every frame of the display while the sizes are unknown.
    const ui::Color color = tint;
    progress = ui::AnimationTimeline([color, d, w, arcStroke] {
      return ui::Circle()
          .trim(0, 0.25)
          .stroke(color, arcStroke)
          .frame(d - w, d - w)
          .rotationEffect(spinnerTurn() * 2 * std::numbers::pi);
    });
  }
  return ui::ZStack({ui::Circle().fill(ui::DynamicColor::windowBackground()).frame(d, d), track,
                     progress, mark.foregroundColor(tint)})
      .frame(d, d)
      .shadow(ui::Color::black().withAlpha(0.3), 1.5, 0, 0.5)
      .accessibilityIdentifier("downloadRing");
}

}  // namespace strandle
