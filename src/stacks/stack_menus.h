#pragma once
// The menus of the favourites: the sort menu of a stack (the stack header's
// sort button and the folder's menu), a favourite folder's menu (order,
// layout, open, remove) and a favourite file's menu (open, show in the
// Finder, remove). Built anew for every click, on the main thread; they
// keep nothing.

#include <functional>
#include <string>

#include "files/file_url.h"
#include "files/stack_item.h"
#include "platform/menus.h"

namespace strandle {

class DockStore;

// "Name", "Date Added", "Date Modified", "Date Created", "Kind".
std::string arrangementTitle(StackArrangement arrangement);
// "Grid", "List".
std::string layoutTitle(StackLayout layout);

// One item per order, the current one checked; a choice calls `select`,
// also for the current one.
platform::Menu sortMenu(StackArrangement current, std::function<void(StackArrangement)> select);
// "Sort By", "View Content As", "Open “name”", "Remove from Favorites".
platform::Menu folderFavoriteMenu(const StackItem& item, DockStore& store);
// "Open", "Show in Finder", "Remove from Favorites".
platform::Menu fileFavoriteMenu(const FileURL& url, const std::string& path, DockStore& store);

}  // namespace strandle
