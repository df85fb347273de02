/*
 * Runs two icon animations, a repeating hop and a single flight, each kept as a map entry that
 * owns its panel. A hop cycles through beginHop, startHopLater, endHop and restThenHop, which
 * starts the next cycle or removes the entry; a flight goes from fly to land and removeLanded.
 * Both tell the tiles through airborne when to hide their own icon. An entry can be dismissed or
 * replaced during a wait, so the later steps look its id up again before they change shared state.
 */
#include "flights/icon_bouncer.h"

#include "base/main_thread.h"
#include "system/spaces.h"

namespace strandle {

IconBouncer::IconBouncer() {
  activeWatch_ = isActive.observe([this](const bool& active) {
    const bool was = std::exchange(wasActive_, active);
    refresh(was);
  });
}

IconBouncer::~IconBouncer() {
  for (auto& [id, bounce] : bounces) bounce->panel->orderOut();
  for (auto& [id, panel] : flights) panel->orderOut();
}

ui::Bitmap IconBouncer::iconBitmap(const platform::Icon& icon) const {
  if (drawIcon) return drawIcon(icon);
  // The picture is used only if its pixels cover width times height, multiplied as size_t so that
  // the product is not bound by int. The scale makes it 64 points wide: 128 pixels give 128 / 64.0
  // = 2.
  if (icon.image && icon.image->width > 0 &&
      icon.image->pixels.size() >= static_cast<std::size_t>(icon.image->width) *
                                       static_cast<std::size_t>(icon.image->height))
    return ui::Bitmap::fromImage(icon.image, icon.image->width / 64.0);
  // For argb 0xFFFF8000 the shifts 16, 8 and 0 give 255, 128 and 0, so red 1.0, green about 0.5
  // and blue 0; the top byte is not read.
  const auto channel = [&](int shift) { return ((icon.argb >> shift) & 0xFF) / 255.0; };
  return ui::Bitmap::solid({64, 64}, ui::Color::rgb(channel(16), channel(8), channel(0)), 2);
}

void IconBouncer::moveToSpace(const ui::Window& panel) const {
  if (space && panel.windowNumber() > 0)
    Spaces::moveWindows({static_cast<std::uint32_t>(panel.windowNumber())}, *space);
}

void IconBouncer::setAirborne(const std::string& id, bool isAirborne) {
  if (airborne->count(id) == (isAirborne ? 1u : 0u)) return;
  auto set = airborne.get();
  if (isAirborne)
    set.insert(id);
  else
    set.erase(id);
  airborne.set(std::move(set));
}

// --- Bounces ---

void IconBouncer::bounce(const std::string& id, const platform::Icon& icon, base::Rect rect) {
  expectMainThread("IconBouncer.bounce");
  if (!isActive.get()) return;
  if (const auto it = bounces.find(id); it != bounces.end()) {
    // A bounce that became unwanted during its hop or rest carries on with its old picture, since
    // isWanted is read only when the rest ends.
    it->second->isWanted = true;
    it->second->panel->place(rect);
    return;
  }
  auto made = std::make_shared<Bounce>();
  made->panel = std::make_unique<BouncePanel>(iconBitmap(icon));
  made->panel->place(rect);
  made->panel->orderFrontRegardless();
  moveToSpace(*made->panel);
  // The entry must be in the map before the hop begins: startHopLater gives up when it finds no
  // entry or another one.
  bounces[id] = made;
  beginHop(id, made);
}

void IconBouncer::unwant(const std::string& id) {
  if (const auto it = bounces.find(id); it != bounces.end()) it->second->isWanted = false;
}

void IconBouncer::beginHop(const std::string& id, const std::shared_ptr<Bounce>& bounce) {
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    bounce->panel->iconLayer()->setOpacity(1);
  }
  base::runOnMain(startHopLater(weak_.weak(), id, bounce));
}

base::Task<void> IconBouncer::startHopLater(base::WeakPtr<IconBouncer> weak, std::string id,
                                            std::shared_ptr<Bounce> bounce) {
  co_await base::sleep(base::Seconds(kShowBefore));
  IconBouncer* self = weak.get();
  if (!self) co_return;
  const auto it = self->bounces.find(id);
  // A dismissal and a new bounce during the sleep leave the same id with another Bounce, which has
  // a hop task of its own.
  if (it == self->bounces.end() || it->second != bounce) co_return;
  self->setAirborne(id, true);
  // Weakly: the panel's animation holds this completion.
  bounce->panel->hop([weak, id, held = std::weak_ptr<Bounce>(bounce)] {
    IconBouncer* s = weak.get();
    if (const auto b = held.lock(); s && b) s->endHop(id, b);
  });
}

void IconBouncer::endHop(const std::string& id, const std::shared_ptr<Bounce>& bounce) {
  const auto it = bounces.find(id);
  if (it == bounces.end() || it->second != bounce) return;
  setAirborne(id, false);
  // weak_from_this gives null when no shared_ptr owns the bouncer; the task then relies on the
  // weak pointer.
  base::runOnMain(restThenHop(weak_from_this().lock(), weak_.weak(), id, bounce));
}

base::Task<void> IconBouncer::restThenHop(std::shared_ptr<IconBouncer> held,
                                          base::WeakPtr<IconBouncer> weak, std::string id,
                                          std::shared_ptr<Bounce> bounce) {
  // The next hop starts 0.05 + 0.9 + 0.05 = 1.0 seconds after the last one ends: hand-back, rest
  // and the wait in startHopLater. The tile may show its icon again by now, so the panel's is
  // cleared after the first wait.
  co_await base::sleep(base::Seconds(kHandBack));
  {
    ui::Transaction tx;
    tx.setDisableActions(true);
    bounce->panel->iconLayer()->setOpacity(0);
  }
  co_await base::sleep(base::Seconds(kRest));
  IconBouncer* self = held ? held.get() : weak.get();
  if (!self) co_return;
  const auto it = self->bounces.find(id);
  if (it == self->bounces.end() || it->second != bounce) co_return;
  if (bounce->isWanted) {
    self->beginHop(id, bounce);
  } else {
    // No longer wanted: the bounce ends here rather than waiting for a
    // dismissal that may never come.
    self->removeBounce(id);
  }
}

void IconBouncer::removeBounce(const std::string& id) {
  const auto it = bounces.find(id);
  if (it == bounces.end()) return;
  const std::shared_ptr<Bounce> bounce = it->second;
  bounces.erase(it);
  bounce->panel->orderOut();
  setAirborne(id, false);
}

void IconBouncer::dismiss(const std::string& id) {
  expectMainThread("IconBouncer.dismiss");
  removeFlightPanel(id);
  removeBounce(id);
}

void IconBouncer::refresh(bool wasActive) {
  if (!wasActive || isActive.get()) return;
  // The keys are copied first, because the removals erase from both maps. An id in both is listed
  // twice, and its second round finds nothing.
  std::vector<std::string> ids;
  for (const auto& [id, bounce] : bounces) ids.push_back(id);
  for (const auto& [id, panel] : flights) ids.push_back(id);
  for (const std::string& id : ids) {
    removeFlightPanel(id);
    removeBounce(id);
  }
}

// --- Flights ---

void IconBouncer::fly(const std::string& id, const platform::Icon& icon, base::Rect from,
                      base::Rect to) {
  expectMainThread("IconBouncer.fly");
  if (!isActive.get()) return;
  // Clears the id's old panels first, as the assignment below would drop an old flight panel
  // without ordering it out.
  dismiss(id);
  auto panel = std::make_shared<FlightPanel>(iconBitmap(icon), from, to);
  panel->orderFrontRegardless();
  moveToSpace(*panel);
  flights[id] = panel;
  setAirborne(id, true);
  // Weakly: the panel's animations hold this completion.
  panel->run([weak = weak_.weak(), id, held = std::weak_ptr<FlightPanel>(panel)] {
    IconBouncer* self = weak.get();
    if (const auto p = held.lock(); self && p) self->land(id, p);
  });
}

void IconBouncer::removeFlightPanel(const std::string& id) {
  const auto it = flights.find(id);
  if (it == flights.end()) return;
  const std::shared_ptr<FlightPanel> panel = it->second;
  flights.erase(it);
  panel->orderOut();
  setAirborne(id, false);
}

void IconBouncer::land(const std::string& id, const std::shared_ptr<FlightPanel>& panel) {
  const auto it = flights.find(id);
  if (it == flights.end() || it->second != panel) return;
  setAirborne(id, false);
  base::runOnMain(removeLanded(weak_from_this().lock(), weak_.weak(), id, panel));
}

base::Task<void> IconBouncer::removeLanded(std::shared_ptr<IconBouncer> held,
                                           base::WeakPtr<IconBouncer> weak, std::string id,
                                           std::shared_ptr<FlightPanel> panel) {
  co_await base::sleep(base::Seconds(kHandBack));
  // The task owns this panel, so it is ordered out even when the bouncer is gone; the map entry is
  // erased only if no newer flight has taken the id.
  panel->orderOut();
  IconBouncer* self = held ? held.get() : weak.get();
  if (!self) co_return;
  if (const auto it = self->flights.find(id); it != self->flights.end() && it->second == panel)
    self->flights.erase(it);
}

}  // namespace strandle
