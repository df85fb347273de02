#pragma once
// The system Dock's pinned apps, as it keeps them in its preference domain
// "com.apple.dock" under "persistent-apps": an array of tile dictionaries in
// the Dock's order. An app tile is one whose "tile-data" holds a
// "bundle-identifier" string; every other tile (a spacer, say) is left where
// the Dock put it. Writing a new list keeps each app's existing tiles as the
// Dock wrote them, makes a plain file tile for an app the Dock does not hold
// yet, and restarts the Dock so that it reads the new list.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/plist.h"

namespace strandle {

class DockPreferences {
 public:
  static constexpr const char* kDomain = "com.apple.dock";
  static constexpr const char* kKey = "persistent-apps";

  // The bundle identifiers of the Dock's app tiles, in order, without repeats.
  static std::vector<std::string> pinnedApps();
  // The same, told apart from a list that cannot be read: none when
  // "persistent-apps" is there but is not an array of tile dictionaries, or
  // when the domain's file is there but is not read (logged once for each
  // time it is found so). An absent value in a file that reads is an empty
  // list.
  static std::optional<std::vector<std::string>> readPinnedApps();
  // Makes the Dock's app tiles those of `ids`, in that order, and restarts
  // the Dock. An identifier of an app that is not installed gets no tile.
  // A list that cannot be read is left alone (nothing is written), since
  // rewriting it would drop every tile it holds; and the Dock is restarted
  // only once the new list is stored.
  static void setPinnedApps(const std::vector<std::string>& ids);

  // --- The list operations, on values ---

  // The tiles of a "persistent-apps" value: empty when it is absent or not
  // an array of dictionaries.
  static platform::PlistArray tiles(const platform::PlistValue* value);
  // The tiles, or none when a value is there but is not an array of
  // dictionaries; an absent value has no tiles.
  static std::optional<platform::PlistArray> readableTiles(const platform::PlistValue* value);
  // The bundle identifier of an app tile; none for any other tile.
  static std::optional<std::string> bundleIdentifier(const platform::PlistValue& tile);
  static std::vector<std::string> identifiers(const platform::PlistArray& tiles);
  // The new tile array for `ids`: app tiles are replaced in place by the
  // wanted tiles, other tiles stay, wanted tiles left over go to the end.
  // `makeTile` gives a new tile for an identifier the Dock does not hold, or
  // none when no application has it.
  static platform::PlistArray rewritten(
      const platform::PlistArray& current, const std::vector<std::string>& ids,
      const std::function<std::optional<platform::PlistValue>(const std::string&)>& makeTile);
  // A new file tile for an app at `fileURL` with the display name `label`.
  static platform::PlistValue fileTile(const std::string& bundleID, const std::string& label,
                                       const std::string& fileURL);
};

}  // namespace strandle
