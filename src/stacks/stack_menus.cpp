/*
 * Builds the favourites' menus as plain values whose actions run later, after the building
 * function has returned. The actions therefore own copies of the URL, path or choice they need,
 * but hold the store by reference, so the store must outlive the menu. Check marks are worked out
 * once, while building, from the item passed in. Choices in a folder's menu go straight to the
 * store and not through the controller of an open stack.
 */
#include "stacks/stack_menus.h"

#include <memory>

#include "model/dock_store.h"
#include "panelkit/menu_action.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/animation.h"

namespace strandle {

namespace {

// The order of the menu items. A new arrangement must be added here as well as in
// arrangementTitle, or it gets a title but no item.
constexpr StackArrangement kArrangements[] = {
    StackArrangement::name, StackArrangement::dateAdded, StackArrangement::dateModified,
    StackArrangement::dateCreated, StackArrangement::kind};
constexpr StackLayout kLayouts[] = {StackLayout::grid, StackLayout::list};

platform::MenuItem removeItem(DockStore& store, std::string path) {
  return MenuAction::item("Remove from Favorites", [&store, path = std::move(path)] {
    ui::withAnimation(ui::Animation::spring(0.22, 0.85), [&] { store.removeFavorite(path); });
  });
}

}  // namespace

std::string arrangementTitle(StackArrangement arrangement) {
  switch (arrangement) {
    case StackArrangement::name:
      return "Name";
    case StackArrangement::dateAdded:
      return "Date Added";
    case StackArrangement::dateModified:
      return "Date Modified";
    case StackArrangement::dateCreated:
      return "Date Created";
    case StackArrangement::kind:
      return "Kind";
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new arrangement has no title.
  return {};
}

std::string layoutTitle(StackLayout layout) {
  return layout == StackLayout::grid ? "Grid" : "List";
}

platform::Menu sortMenu(StackArrangement current, std::function<void(StackArrangement)> select) {
  platform::Menu menu;
  for (const StackArrangement a : kArrangements) {
    // Each item holds its own copy of `select`, so the callback may be a temporary at the call.
    platform::MenuItem item = MenuAction::item(arrangementTitle(a), [select, a] { select(a); });
    item.state = a == current ? platform::MenuItem::State::on : platform::MenuItem::State::off;
    menu.items.push_back(std::move(item));
  }
  return menu;
}

platform::Menu folderFavoriteMenu(const StackItem& item, DockStore& store) {
  // Copied because `item` is a reference that the actions may outlast.
  const FileURL url = item.url;
  platform::Menu menu;

  platform::MenuItem sortBy;
  sortBy.title = "Sort By";
  sortBy.submenu = std::make_shared<platform::Menu>(
      sortMenu(item.arrangement, [&store, url](StackArrangement a) {
        // Changes the one field inside the stored item, so a layout chosen meanwhile is kept; the
        // layout choices below do the same for the order.
        store.updateStacks(url, [a](StackItem& s) { s.arrangement = a; });
      }));
  menu.items.push_back(std::move(sortBy));

  platform::MenuItem viewAs;
  viewAs.title = "View Content As";
  viewAs.submenu = std::make_shared<platform::Menu>();
  for (const StackLayout layout : kLayouts) {
    platform::MenuItem choice = MenuAction::item(layoutTitle(layout), [&store, url, layout] {
      store.updateStacks(url, [layout](StackItem& s) { s.layout = layout; });
    });
    choice.state =
        layout == item.layout ? platform::MenuItem::State::on : platform::MenuItem::State::off;
    viewAs.submenu->items.push_back(std::move(choice));
  }
  menu.items.push_back(std::move(viewAs));

  menu.items.push_back(platform::MenuItem::separator());
  const std::string name = platform::Platform::current().fileSystem().displayName(url.path());
  menu.items.push_back(MenuAction::item("Open \u201C" + name + "\u201D", [url] {
    platform::Platform::current().workspace().openURL(url.absoluteString);
  }));
  menu.items.push_back(platform::MenuItem::separator());
  menu.items.push_back(removeItem(store, url.path()));
  return menu;
}

platform::Menu fileFavoriteMenu(const FileURL& url, const std::string& path, DockStore& store) {
  platform::Menu menu;
  menu.items.push_back(MenuAction::item(
      "Open", [url] { platform::Platform::current().workspace().openURL(url.absoluteString); }));
  menu.items.push_back(MenuAction::item("Show in Finder", [path] {
    platform::Platform::current().workspace().activateFileViewerSelecting({path});
  }));
  menu.items.push_back(platform::MenuItem::separator());
  // Removes by the path the caller passed, whereas the folder menu takes its path from the item's
  // URL.
  menu.items.push_back(removeItem(store, path));
  return menu;
}

}  // namespace strandle
