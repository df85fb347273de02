#pragma once
// Typed accessors of the user-defaults keys that several parts of the program
// share: the mode, the bar height, the saved system-Dock profile and the tile
// size last fitted, the preview setting and the favourites. Nothing is
// cached: every read goes to the defaults, so a value written anywhere is
// seen by the next read. A key that is absent, of another type, or holding
// JSON that does not decode reads as the fallback given with its accessor;
// the stored value stays untouched until it is next written. A stored number
// that is NaN or an infinity reads as absent too (an infinite size would
// turn the layout's arithmetic into NaN frames); every finite number is
// passed on as it is, also past what the settings window offers and past
// what a whole number holds, and what draws it holds it to what can be
// drawn.
//
// The saved Dock profile is the only record of the user's Dock while the bar
// mode holds it, so it is never lost quietly: a stored value that does not
// decode is kept aside under a key of its own before anything replaces or
// removes it, and a copy of it lives in Application Support for when the
// preferences themselves are lost.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dock/dock_profile.h"
#include "files/favorite_tile.h"
#include "files/stack_item.h"
#include "stores/bar_mode.h"

namespace strandle {

struct BarSettings {
  // The bar height every reader uses when none is stored.
  static constexpr double kDefaultBarHeight = 72;

  // "mode": true only for "systemDock".
  static bool isSystemDockMode();
  static void setMode(BarMode mode);

  // The heights the settings window offers.
  static constexpr double kLowestBarHeight = 48;
  static constexpr double kHighestBarHeight = 120;

  // The number under `key`, an integer or a real, as it is stored; none when
  // the key is absent, holds another type, or a number that is not finite.
  static std::optional<double> storedNumber(const char* key);

  // "barHeight" in points, as stored, outside what the settings window
  // offers too; none as for `storedNumber`.
  static std::optional<double> barHeight();

  // "savedDockProfile": the JSON of the user's Dock profile as data.
  static std::optional<DockProfile> savedDockProfile();
  // Writes the profile and its copy; removes both when it cannot be
  // encoded. An unreadable stored value is kept aside first.
  static void setSavedDockProfile(const DockProfile& profile);
  // Removes the profile and its copy, keeping an unreadable value aside.
  static void removeSavedDockProfile();
  // At start, before the Dock is taken or given back: removes the temporary
  // files of copies whose write was stopped, keeps an unreadable
  // stored profile aside and removes it; then, when none is stored and the
  // Dock still has the bar mode's shape, stores the copy again.
  static void recoverSavedDockProfile();
  // Where the copy lives: Application Support/Morvane/savedDockProfile.json.
  static std::string savedDockProfileCopyPath();
  // The keys unreadable profiles are kept under, the first one first.
  static constexpr const char* kUnreadableProfileKey = "savedDockProfileUnreadable";

  // "syncedTileSize": the last fitted tile size on the Dock's 0-to-1 scale,
  // read as a float as stored (also outside that scale); none when absent,
  // no number, not finite or past what a float holds.
  static std::optional<float> syncedTileSize();
  static void setSyncedTileSize(float size);

  // "previewsSingleWindows": true when absent or not a Boolean.
  static bool previewsSingleWindows();

  // "shelf": the favourites tiles; none when absent or undecodable.
  static std::optional<std::vector<FavoriteTile>> favoritesShelf();
  static void setFavoritesShelf(const std::vector<FavoriteTile>& tiles);
  // "stacks": the older form of the favourites, read only for migration.
  static std::optional<std::vector<StackItem>> legacyStacks();
  // "folderStacks": standardized folder path → stack; empty when unreadable.
  static std::map<std::string, StackItem> folderStacks();
  static void setFolderStacks(const std::map<std::string, StackItem>& stacks);
};

}  // namespace strandle
