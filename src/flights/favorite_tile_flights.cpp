// The favourite-tile flights: a file's icon dropping into a favourite and
// flying up out of a file favourite that opens. Each draws one picture on the
// overlay panel of the tile's display and takes it off when its last leg
// ends; neither keeps state beyond the record of flights started, so two can
// run at once on one panel.

#include <optional>

#include "base/main_thread.h"
#include "flights/tile_flight.h"
#include "flights/window_animator.h"

namespace strandle {

TileFlight TileFlight::intoTile(platform::Icon icon, base::Rect T) {
  const double side = 0.8 * T.width();
  const base::Rect above{T.midX() - side / 2, T.maxY() + 1.3 * T.height(), side, side};
  const double fallenMidY = T.midY() + 0.4 * T.height();
  const base::Rect fallen{above.minX(), fallenMidY - side / 2, side, side};
  const base::Rect middle = T.insetBy(0.3 * T.width(), 0.3 * T.height());
  return {Kind::intoTile,
          std::move(icon),
          above,
          0,
          {{fallen, 1.0, 0.24, Curve::easeIn}, shrinkLeg(middle)}};
}

TileFlight::Leg TileFlight::shrinkLeg(base::Rect middle) {
  return {middle, 0.0, 0.12, Curve::linear};
}

TileFlight TileFlight::upFromTile(platform::Icon icon, base::Rect R) {
  const double side = 3.5 * R.width();
  const base::Rect up{R.midX() - side / 2, R.maxY() + side / 4, side, side};
  return {Kind::upFromTile, std::move(icon), R, 1.0, {{up, 0.0, 0.4, Curve::easeOut}}};
}

double TileFlight::duration() const {
  double total = 0;
  for (const Leg& leg : legs) total += leg.duration;
  return total;
}

namespace {

// The record keeps the latest flights only.
constexpr std::size_t kKept = 32;

void keep(std::vector<TileFlight>& flights, TileFlight flight) {
  if (flights.size() >= kKept) flights.erase(flights.begin());
  flights.push_back(std::move(flight));
}

// The icon as a bitmap; an icon without pixels of its own is drawn in its
// colour. None for an image without pixels: that icon starts no flight.
std::optional<platform::ImageRef> iconImage(const platform::Icon& icon) {
  if (icon.image)
    return icon.image->width > 0 && icon.image->height > 0 ? std::optional(icon.image)
                                                           : std::nullopt;
  constexpr int kSide = 64;
  return platform::Image::filled(kSide, kSide, icon.argb);
}

ui::TimingFunction timing(TileFlight::Curve curve) {
  switch (curve) {
    case TileFlight::Curve::easeIn:
      return ui::TimingFunction::easeIn();
    case TileFlight::Curve::easeOut:
      return ui::TimingFunction::easeOut();
    case TileFlight::Curve::linear:
      break;
  }
  return ui::TimingFunction::linear();
}

}  // namespace

void WindowAnimator::runTileLeg(OverlayWindow& panel, const std::shared_ptr<ui::Layer>& layer,
                                const TileFlight::Leg& leg, std::function<void()> then) {
  const base::Point origin = panel.frame().origin;
  const base::Rect target = leg.frame.offsetBy(-origin.x, -origin.y);
  ui::Transaction tx;
  tx.setCompletionBlock(std::move(then));
  OverlayWindow::movePicture(*layer, target, leg.opacity, leg.duration, timing(leg.curve));
}

// Each completion owns the flight's layer until the flight's end; the
// animator, which owns the panel, weakly.
std::function<void()> WindowAnimator::removesTilePicture(OverlayWindow& panel,
                                                         std::shared_ptr<ui::Layer> layer) {
  return [weak = weak_.weak(), panel = &panel, layer = std::move(layer)] {
    if (weak.get()) panel->removePictures({layer});
  };
}

std::optional<WindowAnimator::TilePicture> WindowAnimator::startTileFlight(TileFlight flight) {
  const auto image = iconImage(flight.icon);
  if (!image) return std::nullopt;
  OverlayWindow& panel = overlay(flight.start);
  auto layer = panel.addPicture(*image, flight.start, flight.startOpacity);
  keep(tileFlights, std::move(flight));
  return TilePicture{&panel, std::move(layer)};
}

void WindowAnimator::shrinkIntoTile(const std::shared_ptr<ui::Layer>& layer, OverlayWindow& overlay,
                                    base::Rect target) {
  runTileLeg(overlay, layer, TileFlight::shrinkLeg(target), removesTilePicture(overlay, layer));
}

void WindowAnimator::flyIntoTile(const platform::Icon& icon, base::Rect tile) {
  expectMainThread("WindowAnimator.flyIntoTile");
  const TileFlight flight = TileFlight::intoTile(icon, tile);
  const TileFlight::Leg fall = flight.legs.front();
  const base::Rect middle = flight.legs.back().frame;
  const auto picture = startTileFlight(flight);
  if (!picture) return;
  runTileLeg(*picture->panel, picture->layer, fall,
             [weak = weak_.weak(), panel = picture->panel, layer = picture->layer, middle] {
               if (WindowAnimator* self = weak.get()) self->shrinkIntoTile(layer, *panel, middle);
             });
}

void WindowAnimator::flyUpFromTile(const platform::Icon& icon, base::Rect from) {
  expectMainThread("WindowAnimator.flyUpFromTile");
  const TileFlight flight = TileFlight::upFromTile(icon, from);
  const TileFlight::Leg rise = flight.legs.front();
  const auto picture = startTileFlight(flight);
  if (!picture) return;
  runTileLeg(*picture->panel, picture->layer, rise,
             removesTilePicture(*picture->panel, picture->layer));
}

}  // namespace strandle
