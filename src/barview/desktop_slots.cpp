// The desktops of a bar during an app-icon drag: a slot for every desktop of
// a display that holds no group yet, shown after the display's last group,
// and the desktop box drawn behind a slot, behind a group that is the drop
// target or lies on another desktop, with the badge of a group that refuses
// the drop (a full-screen Space).

#include <algorithm>

#include "barview/bar_sizes.h"
#include "barview/bar_view.h"
#include "barview/drop_delegates.h"
#include "base/main_thread.h"
#include "model/dock_store.h"
#include "panelkit/glass.h"
#include "ui/animation.h"

namespace strandle {

namespace {

// The app icon's body is 824 of 1024 units with 100 units of margin each
// side and corners of 185 units.
constexpr double kIconMargin = 100.0 / 1024;
constexpr double kIconCorner = 185.0 / 1024;

}  // namespace

std::vector<Slot> BarView::emptyDesktopSlots(std::uint32_t display) const {
  expectMainThread("BarView.emptyDesktopSlots");
  std::vector<Slot> out;
  const auto& map = store_->spaceMap;
  if (!map) return out;
  const auto spaces = map->spaces.find(display);
  if (spaces == map->spaces.end()) return out;
  const auto& groups = store_->windowAppGroups.get();
  const auto& from = store_->draggedFrom.get();
  for (const std::uint64_t space : spaces->second) {
    if (map->fullScreen.count(space)) continue;
    const Slot slot{display, space};
    if (std::any_of(groups.begin(), groups.end(),
                    [&](const DisplayGroup& g) { return g.slot == slot; }))
      continue;
    if (from && from->slot == slot) continue;
    out.push_back(slot);
  }
  return out;
}

ui::View BarView::emptyDesktopView(const Slot& slot) const {
  expectMainThread("BarView.emptyDesktopView");
  const double t = sizes().largeIcon;
  std::optional<int> number;
  if (slot.space && store_->spaceMap)
    number = store_->spaceMap->desktopNumber(*slot.space, slot.display);
  const bool isTarget = store_->spaceDropTarget.get() == slot;
  const BarView self = *this;
  const std::string key = spaceFrameKey(slot);
  return ui::Text(number ? std::to_string(*number) : std::string())
      .font(ui::Font::system(barsize::round(0.36 * t), ui::FontWeight::semibold))
      .foregroundColor(ui::DynamicColor::secondaryLabel())
      .frame(1.28 * t, 1.24 * t)
      .background(desktopBox(isTarget, false))
      .onGeometryChange(
          [self, key, slot](base::Rect f) { self.recordSpaceFrame(f, key, slot, false); })
      .onDisappear([self, key] { self.forgetSpaceFrame(key); })
      .padding(ui::EdgeInsets::horizontal(3))
      .onDrop({droptype::kText}, SpaceDropDelegate{store_, false}.delegate())
      .transition(ui::Transition::scaled(0.6).combined(ui::Transition::fade()))
      .accessibilityLabel(number ? "Desktop " + std::to_string(*number) : std::string());
}

ui::View BarView::desktopBox(bool isTarget, bool isRefused) const {
  expectMainThread("BarView.desktopBox");
  const double t = sizes().largeIcon;
  const double m = barsize::round(0.07 * t);
  const double radius = kIconCorner * t + m;
  const ui::Shape shape = ui::Shape::roundedRectangle(radius);
  ui::View box =
      drawsGlass()
          ? glassEffect(ui::ColorView(ui::Color::clear()), ui::GlassEffectView::Style::clear, shape)
          : ui::RoundedRectangle(radius)
                .fill(ui::Material::ultraThin)
                .overlay(ui::RoundedRectangle(radius).stroke(ui::Color::white().withAlpha(0.3), 1));
  std::optional<ui::Color> border;
  if (isRefused)
    border = ui::Color::red().withAlpha(0.6);
  else if (isTarget)
    border = dotColor(std::nullopt);
  if (border) box = box.overlay(ui::RoundedRectangle(radius).strokeBorder(*border, 2));
  const double dx = 0.14 * t + kIconMargin * t - m;
  const double dy = 0.12 * t + kIconMargin * t - m;
  return box.padding(ui::EdgeInsets{dy, dx, dy, dx});
}

ui::View BarView::refusedBadge(bool isShown) const {
  expectMainThread("BarView.refusedBadge");
  if (!isShown) return ui::View();
  const double t = sizes().largeIcon;
  return ui::SymbolImage("rectangle.inset.filled")
      .font(ui::Font::system(barsize::round(0.3 * t), ui::FontWeight::bold))
      .foregroundColor(ui::Color::white())
      .frame(0.56 * t, 0.56 * t)
      .background(ui::Circle().fill(ui::Color::red().withAlpha(0.6)))
      .shadow(ui::Color::black().withAlpha(0.3), 3, 0, 1)
      .transition(ui::Transition::scaled(0.6).combined(ui::Transition::fade()))
      .accessibilityIdentifier("refusedBadge");
}

}  // namespace strandle
