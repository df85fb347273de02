// The favourite-tile flights: a file's icon dropping into a favourite and
// flying up out of a file favourite that opens. Neither keeps state beyond
// the record of flights started.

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
          {{fallen, 1.0, 0.24, Curve::easeIn}, {middle, 0.0, 0.12, Curve::linear}}};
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

}  // namespace

void WindowAnimator::flyIntoTile(const platform::Icon& icon, base::Rect tile) {
  expectMainThread("WindowAnimator.flyIntoTile");
  keep(tileFlights, TileFlight::intoTile(icon, tile));
}

void WindowAnimator::flyUpFromTile(const platform::Icon& icon, base::Rect from) {
  expectMainThread("WindowAnimator.flyUpFromTile");
  keep(tileFlights, TileFlight::upFromTile(icon, from));
}

}  // namespace strandle
