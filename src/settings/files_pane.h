#pragma once
// The Favorites pane: five standard places as switches (on while the place
// stands in any favourite tile; off takes it out of every tile, on adds it
// as a tile of its own after the last), every other favourite with a button
// that removes it, an open panel that adds any folders, documents or apps,
// and the switch that shows or hides the bar's Trash. Everything lands in
// the app model's favourites and the look. Also the two small views the
// pane and the Tools pane share: a row with a file icon, and the round
// symbol button of a stepper. No state of its own. Main thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/favorite_tile.h"
#include "ui/bitmap.h"
#include "ui/view.h"

namespace strandle {

class DockStore;
class FinderIcons;
class SettingsController;

struct PlaceFolder {
  std::string path;
  std::string caption;
  std::string iconName;
};

// Downloads, Desktop, Documents, Applications and Home, in that order:
// found the first time they are asked for and kept for the process.
const std::vector<PlaceFolder>& placeFolders();
// The system's icon of a place, else its Finder icon.
ui::Bitmap placeIcon(const PlaceFolder& place, const FinderIcons& icons);
// `path` with the home folder written as a tilde.
std::string abbreviatingWithTilde(const std::string& path);
// Asks for folders, documents or apps in an open panel and adds each as a
// tile of its own after the last one.
void chooseFavorites(DockStore& store);

// Private to the settings window (other windows have views of the same name).
namespace settings {

struct FileRow {
  ui::Bitmap icon;
  std::string title;
  std::string caption;
  ui::View accessory{};
  std::function<void()> action{};

  ui::View body() const;
};

struct StepButton {
  std::string symbol;
  bool isEnabled = true;
  std::function<void()> action{};
  std::string identifier{};

  ui::View body() const;
};

}  // namespace settings

struct FilesPane {
  SettingsController* controller;

  ui::View body() const;
};

}  // namespace strandle
