/*
 * Boils what a display shows down to hashes and compares them with those kept from the last
 * drawing, so that just the areas that differ are drawn again. collect asks lookOfDisplay for a
 * list of parts and gives the old and new lists to damageBetween. A part's key says which thing it
 * is and its look says how it appears, so an equal key with another look is a change in place.
 * looks_ carries this from one call to the next and has to match what the caller was last told to
 * draw.
 */
#include "main/live_damage.h"

#include <algorithm>
#include <bit>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "ui/backdrop.h"
#include "ui/hosting_view.h"
#include "ui/layer.h"
#include "ui/look_hash.h"
#include "ui/native_view.h"
#include "ui/window.h"

namespace strandle {

namespace {

// How far past their frames windows may draw: their shadows (and, for the
// program's windows, layers that reach a little beyond the content).
constexpr double kForeignMargin = 32;
constexpr double kOwnMargin = 48;
constexpr double kDockMargin = 4;

using Hash = ui::LookHash;

// Walks the layer tree depth first, with addresses standing for identity. `animating` is set here
// but not cleared, so one flag can gather the answer over many layers and windows.
void addLayer(Hash& h, const ui::Layer& layer, double now, bool& animating) {
  h.add(static_cast<const void*>(&layer)).add(layer.presentation(now));
  h.add(layer.isGeometryFlipped()).add(static_cast<const void*>(layer.delegate()));
  // An animation ending at 5.0 still counts at 4.99 and no longer at 5.0.
  for (const auto& key : layer.animationKeys())
    if (const auto* a = layer.animation(key); a && now < a->endTime()) animating = true;
  if (const auto* hosting = dynamic_cast<const ui::HostingView*>(layer.delegate())) {
    h.add(hosting->updateCount());
    // Its tree draws its animations at the time of drawing: a new look each time.
    if (hosting->isAnimating(now)) {
      animating = true;
      h.add(now);
    }
  }
  // The count marks where a layer's children end; without it, moving a layer from one parent to
  // the next could leave the same sequence of values.
  h.add(static_cast<std::uint64_t>(layer.sublayers().size()));
  for (const auto& sub : layer.sublayers()) addLayer(h, *sub, now, animating);
}

std::uint64_t lookOfWindow(const ui::Window& w, double now, bool& animating) {
  Hash h;
  h.add(w.frame()).add(w.alphaValue()).add(w.isVisible()).add(w.hasShadow()).add(w.isOpaque());
  h.add(w.backgroundColor()).add(static_cast<const void*>(w.contentView().get()));
  h.add(std::string_view(w.title()));
  if (const auto& content = w.contentView()) {
    // The renderer lays out before it draws; the look is of what it will draw.
    content->layoutSubtreeIfNeeded();
    addLayer(h, *content->layer(), now, animating);
  }
  // Layers in its views that move without a pass (the pointer's glow).
  h.add(w.backingStore().movingLook(now, animating));
  return h.value();
}

// Screen coordinates (y up) to the display's picture (y down).
base::Rect inPicture(const base::Rect& frame, const base::Rect& screen) {
  // The top edge becomes the origin: on a screen with maxY 900, a window at y 100 and 200 high has
  // maxY 300 and lands at y 600.
  return {frame.minX() - screen.minX(), screen.maxY() - frame.maxY(), frame.width(),
          frame.height()};
}

void addParts(const ui::ScreenScene& scene, double now, DisplayLook& look) {
  for (const auto& item : scene.items) {
    DisplayLook::Part part;
    if (const auto* f = std::get_if<ui::ForeignWindow>(&item.content)) {
      // A foreign window is known by its title, colour, face and swatch, so a change to one of
      // these makes it another part: the old one went, a new one came, and both areas are redrawn.
      // A move changes just the look.
      Hash key;
      key.add(std::string_view("foreign")).add(std::string_view(f->title)).add(f->color);
      key.add(f->faceKey);
      if (f->swatch) key.add(*f->swatch);
      part.key = key.value();
      part.area = inPicture(f->frame, scene.frame).insetBy(-kForeignMargin, -kForeignMargin);
      part.look = Hash().add(f->frame).value();
    } else if (const ui::Window* w = std::get<const ui::Window*>(item.content)) {
      part.key = Hash().add(static_cast<const void*>(w)).value();
      part.area = inPicture(w->frame(), scene.frame).insetBy(-kOwnMargin, -kOwnMargin);
      part.look = lookOfWindow(*w, now, look.animating);
      part.seesThrough = !ui::backdropsOf(*w).empty();
    }
    look.parts.push_back(part);
  }
}

// An absent `a` means no damage yet, so the first area is taken as it is and not joined with a
// rectangle at the origin.
base::Rect unite(const std::optional<base::Rect>& a, const base::Rect& b) {
  return a ? a->unionWith(b) : b;
}

}  // namespace

DisplayLook lookOfDisplay(const HostPlatform& host, const sim::DisplayState& display,
                          const DisplayScene& scene, double mediaTime) {
  DisplayLook look;
  look.ground =
      Hash().add(scene.below.frame).add(scene.below.scale).add(scene.below.wallpaper).value();
  // The Dock goes between the two lists because damageBetween reads the order of the parts as
  // their stacking.
  addParts(scene.below, mediaTime, look);
  if (const auto area = dockArea(host.mac(), display))
    look.parts.push_back({Hash().add(std::string_view("dock")).value(),
                          area->insetBy(-kDockMargin, -kDockMargin),
                          dockLook(host.mac(), display)});
  addParts(scene.above, mediaTime, look);
  return look;
}

// The result is a single rectangle, so two small changes in opposite corners redraw what lies
// between them too.
std::optional<base::Rect> damageBetween(const DisplayLook& before, const DisplayLook& after,
                                        base::Size size) {
  const base::Rect whole{0, 0, size.width, size.height};
  if (before.ground != after.ground) return whole;
  std::unordered_map<std::uint64_t, std::size_t> old;
  for (std::size_t i = 0; i < before.parts.size(); ++i)
    if (!old.emplace(before.parts[i].key, i).second) return whole;  // twins: no telling apart
  std::optional<base::Rect> damage;
  std::size_t lastOld = 0;
  bool first = true;
  std::unordered_map<std::uint64_t, bool> seen;
  for (const auto& part : after.parts) {
    if (!seen.emplace(part.key, true).second) return whole;
    // With old parts A, B, C, the new order A, C gives the old places 0, 2 and damages just B's
    // area; A, C, B gives 0, 2, 1, which falls back, so the whole display is redrawn.
    const auto it = old.find(part.key);
    if (it == old.end()) {
      damage = unite(damage, part.area);  // came
      continue;
    }
    // Parts both looks hold must keep their order, else everything between moved.
    if (!first && it->second < lastOld) return whole;
    first = false;
    lastOld = it->second;
    const auto& was = before.parts[it->second];
    if (was.look != part.look || !(was.area == part.area))
      damage = unite(unite(damage, was.area), part.area);
  }
  for (const auto& part : before.parts)
    if (!seen.contains(part.key)) damage = unite(damage, part.area);  // went
  if (!damage) return std::nullopt;
  // A blur reaches past what changed under it.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& part : after.parts)
      if (part.seesThrough && part.area.intersects(*damage) && !damage->contains(part.area)) {
        damage = damage->unionWith(part.area);
        grew = true;
      }
  }
  // The margins let areas reach past the display's edges; a change wholly outside leaves nothing
  // to draw.
  const base::Rect clipped = damage->intersection(whole);
  if (clipped.isNull() || clipped.isEmpty()) return std::nullopt;
  return clipped;
}

std::vector<LiveDamage::Damage> LiveDamage::collect(const HostPlatform& host, double mediaTime) {
  std::vector<Damage> out;
  // Built anew on each call, so a display that is gone, or has no scene, is dropped and is drawn
  // whole when it comes back.
  std::map<std::uint32_t, Drawn> looks;
  animating_ = holdsBack_ = false;
  for (const auto& d : host.mac().displays()) {
    const auto scene = sceneOfDisplay(host, d.id, 1);
    if (!scene) continue;
    DisplayLook look = lookOfDisplay(host, d, *scene, mediaTime);
    animating_ = animating_ || look.animating;
    const base::Size size = d.frame.size;
    const auto was = looks_.find(d.id);
    std::optional<base::Rect> area;
    if (was == looks_.end())
      area = base::Rect{0, 0, size.width, size.height};
    else
      area = damageBetween(was->second.look, look, size);
    // A millisecond of slack, so that looks paced at the display's rate draw each time.
    if (area && was != looks_.end() &&
        mediaTime - was->second.at < 1.0 / std::max(1, d.refresh) - 1e-3) {
      // At 60 Hz the bound is 16.7 - 1 = 15.7 ms: a display drawn 10 ms ago waits, one drawn 16 ms
      // ago does not. The old look and time are kept, so the next call finds this damage again.
      holdsBack_ = true;
      looks.emplace(d.id, std::move(was->second));
      continue;
    }
    if (area) out.push_back({d.id, *area});
    // The time moves on only with damage, so a display that has stood still for a while draws its
    // next change without waiting.
    const double at = area || was == looks_.end() ? mediaTime : was->second.at;
    looks.emplace(d.id, Drawn{std::move(look), at});
  }
  looks_ = std::move(looks);
  return out;
}

}  // namespace strandle
