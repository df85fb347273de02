/*
 * Starts from the simulated Mac's own dump and lays the program's side over it: time, mode, bars,
 * panels and status item. The helpers turn frames, item lists and the store's sections into JSON,
 * and stateDump puts the pieces together. The keys set here are written with or without a
 * controller, then holding null or an empty list, so a reader finds the same shape. A key set here
 * replaces one of the same name from the Mac's dump.
 */
#include "main/state_dump.h"

#include <cmath>

#include "app/app_controller.h"
#include "bar/bar_controller.h"
#include "model/dock_store.h"
#include "platform/menus.h"
#include "platform/status_bar.h"
#include "stores/bar_mode.h"
#include "ui/accessible_labels.h"
#include "ui/window.h"

namespace strandle {

using nlohmann::json;

namespace {

// The order is x, y, width, height: a 300 by 40 frame at (10, 20) gives [10, 20, 300, 40].
json frameJSON(const base::Rect& r) {
  return {r.minX(), r.minY(), r.width(), r.height()};
}

// Starts as an array because a default json value is null: an empty list must dump as [].
json itemIDs(const std::vector<DockItem>& items) {
  json ids = json::array();
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

json sectionsJSON(const DockStore& store) {
  json groups = json::array();
  for (const auto& group : store.windowAppGroups.get())
    groups.push_back({{"display", group.slot.display},
                      {"space", group.slot.space ? json(*group.slot.space) : json(nullptr)},
                      {"apps", itemIDs(group.items)}});
  // Each favourite tile as the paths of its items.
  json favorites = json::array();
  // Tiles stay nested: one with items a and b beside one with c gives [[a, b], [c]].
  for (const auto& tile : store.favorites.get()) {
    json paths = json::array();
    for (const auto& item : tile.items) paths.push_back(item.id());
    favorites.push_back(paths);
  }
  return {{"pinned", itemIDs(store.pinnedItems.get())},
          {"groups", groups},
          {"background", itemIDs(store.backgroundItems.get())},
          {"favorites", favorites}};
}

}  // namespace

// The time is rounded to milliseconds, so 1.23456 s is written as 1.235.
json stateDump(const HostPlatform& host, AppController* controller, base::Seconds elapsed) {
  const auto& mac = host.mac();
  json out = mac.dump();
  // Seconds since the run started, not since the simulated machine booted.
  out["time"] = std::round(elapsed.count() * 1000) / 1000;

  out["mode"] = controller ? json(std::string(rawValue(controller->mode()))) : json(nullptr);

  json bars = json::array();
  json panels = json::array();
  for (const auto& w : host.allWindows()) {
    if (w.state.kind == "bar") continue;  // the bar controller describes its own
    // Hidden windows are listed too, with "visible" false and no labels.
    json panel = {
        {"kind", w.state.kind},       {"title", w.state.title}, {"frame", frameJSON(w.state.frame)},
        {"visible", w.state.visible}, {"number", w.number},     {"level", w.state.level}};
    // What a check can aim at: the labels of the views shown.
    if (const auto* window = dynamic_cast<const ui::Window*>(w.window); window && w.state.visible) {
      panel["labels"] = ui::accessibleLabels(*window);
      // The key is left out when nothing is selected.
      if (auto selected = ui::selectedAccessibleLabels(*window); !selected.empty())
        panel["selected"] = std::move(selected);
    }
    panels.push_back(std::move(panel));
  }
  if (controller && controller->hasBars()) {
    // Every bar shows the same sections; the tools are the look's.
    auto& app = *controller;
    // Built once and copied into each bar's entry.
    const json sections = sectionsJSON(app.store());
    json tools = json::array();
    for (const auto tool : app.look().tools.get()) tools.push_back(std::string(rawValue(tool)));
    for (const auto& bar : app.bars().summary()) {
      bars.push_back({{"display", bar.display},
                      {"frame", frameJSON(bar.frame)},
                      {"visible", bar.visible},
                      {"warning", bar.warning ? json(*bar.warning) : json(nullptr)},
                      {"sections", sections},
                      {"tools", tools}});
    }
  }
  out["bars"] = bars;
  out["panels"] = panels;

  json statusItem = nullptr;
  // No status item dumps as null; one without a menu has an empty "menu" list.
  if (controller && controller->statusItem()) {
    const auto& item = controller->statusItem();
    statusItem = {{"symbol", item->symbol()},
                  {"menu", item->menu() ? json(item->menu()->titles()) : json::array()}};
  }
  out["statusItem"] = statusItem;
  return out;
}

}  // namespace strandle
