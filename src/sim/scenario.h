#pragma once
// A scenario: the simulated Mac at the start (system, permissions,
// displays with their Spaces, the Dock, installed apps with their windows,
// user defaults, files, the pointer) and a timeline of what the user and
// the other apps do, read from one JSON file. Every field has a default, so
// "{}": the default desk.is a whole desk. Unknown keys are errors that name the key and its
// place ("apps[2].windows[0]: unknown key \"titel\""); a scenario that does
// not load runs nothing.

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/geometry.h"
#include "platform/plist.h"
#include "sim/state.h"

namespace sim {

// The longest time a run or a timeline may name, in seconds (about 31 years):
// far inside what the clock's nanoseconds hold.
inline constexpr double kLongestTime = 1e9;
// The largest display: a side of 16384 points, at up to 4 pixels a point.
inline constexpr double kLargestDisplaySide = 16384;
inline constexpr double kLargestDisplayScale = 4;

class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ScenarioWindow {
  std::string title;
  base::Rect frame{120, 80, 900, 640};
  std::optional<std::uint64_t> space;  // absent: the display's current Space
  bool minimized = false;
};

struct ScenarioApp {
  std::string bundle;
  std::string name;
  std::string path;
  std::uint32_t icon = 0xFF808080;
  std::string iconSymbol;  // "iconSymbol": a symbol name drawn on the icon
  bool running = true;
  platform::ActivationPolicy policy = platform::ActivationPolicy::regular;
  bool hidden = false;
  double answerDelay = 0;  // "responds": true → 0, false → never, number → seconds
  bool reportsPid = true;
  // false: the running app reports no bundle identifier, no localized name or
  // no bundle URL (a process without them); the scenario still names it by
  // `bundle`.
  bool reportsBundleIdentifier = true;
  bool reportsName = true;
  bool reportsBundleURL = true;
  std::string version;  // "CFBundleShortVersionString"; empty: none
  std::vector<ScenarioWindow> windows;
};

struct ScenarioSpace {
  std::uint64_t id = 0;
  std::optional<std::string> fullScreen;  // the bundle whose window fills it
};

struct ScenarioDisplay {
  std::uint32_t id = 1;
  base::Rect frame{0, 0, 1512, 982};
  double scale = 2;
  int refresh = 120;
  std::string wallpaper = "#335577";
  std::vector<ScenarioSpace> spaces;
  std::optional<std::uint64_t> current;
};

struct ScenarioDock {
  // Entries: a bundle identifier, or a spacer.
  struct Tile {
    std::string bundle;  // empty for a spacer
  };
  std::vector<Tile> persistentApps{{"com.apple.finder"}};
  bool persistentAppsSet = false;
  // Set to null: the Dock's domain holds no "persistent-apps" at all.
  bool isPersistentAppsRemoved = false;
  // The Dock's 0-to-1 scale; absent: keep what the home holds (48 px by default).
  std::optional<double> tileSize;
  std::optional<bool> autoHide;
  std::optional<std::int32_t> orientation;
  std::optional<std::int32_t> pinning;
  std::optional<bool> magnification;
  std::vector<std::string> missing;  // private functions taken away
  std::map<std::string, std::string> badges;
  double stripDelay = 0.3;  // seconds before the reserved strip follows a change
};

struct ScenarioFile {
  std::string path;  // relative to the home folder
  std::int64_t size = 0;
  std::optional<base::Date> modified;
  std::optional<platform::PlistValue> plist;
  std::optional<std::string> text;
};

// The Mac's power source: its internal battery, on battery power or on
// mains, at a charge in percent. Without an internal battery the Mac lists
// no power source.
struct ScenarioPower {
  bool internalBattery = true;
  bool onBattery = false;
  std::int64_t charge = 100;
};

// How the children running one program behave: the status they exit with
// (none: 0) and how long each runs before it exits.
struct ScenarioChild {
  static constexpr double kDefaultDuration = 0.05;
  std::optional<int> exitStatus;
  double duration = kDefaultDuration;
};

// A desktop widget (see WidgetState): "name", "app", "frame", "color", "removal".
struct ScenarioWidget {
  std::optional<std::string> name = "Widget";
  std::optional<std::string> app;
  base::Rect frame{40, 60, 170, 170};
  std::uint32_t color = 0xFFF4F4F6;
  std::string removal = "works";
};

struct TimelineAction {
  double at = 0;
  std::string action;     // "do"
  nlohmann::json fields;  // the whole entry
  std::string place;      // "timeline[3]", for messages
};

struct Scenario {
  SystemState system;
  std::vector<ScenarioDisplay> displays;
  ScenarioDock dock;
  std::vector<ScenarioApp> apps;
  std::map<std::string, platform::PlistDict> defaults;
  std::vector<ScenarioFile> files;
  std::optional<base::Point> pointer;  // screen coordinates
  std::vector<TimelineAction> timeline;
  std::optional<double> run;
  // Whether the user allows the program's notifications when asked.
  bool notificationsAllowed = true;
  ScenarioPower power;
  // Whether the sudoers grant that lets pmset run without a password is
  // installed ("/etc/sudoers.d/wakewell-disablesleep").
  bool sudoersGrant = false;
  // Child processes by the path of the program they run.
  std::map<std::string, ScenarioChild> childProcesses;
  // Whether the program may read the Trash folder (false: its listing and
  // its entry count fail).
  bool trashReadable = true;
  // The desktop widgets; with the key present (even empty) the widget
  // process runs.
  std::optional<std::vector<ScenarioWidget>> widgets;

  // Parses and checks; throws ScenarioError with the place of the fault.
  static Scenario parse(const std::string& text);
  static Scenario parseJSON(const nlohmann::json& json);
  static Scenario load(const std::string& path);
  // "{}": the default desk.
  static Scenario standard();
};

// Helpers shared with the timeline.
base::Rect rectFromJSON(const nlohmann::json& value, const std::string& place);
// How long an app takes to answer Accessibility, from `responds`: true (at
// once), false (never) or seconds.
double answerDelayFrom(const nlohmann::json& value, const std::string& place);
platform::PlistValue plistFromJSON(const nlohmann::json& value);
std::uint32_t colourFromText(const std::string& text, const std::string& place);
// "light" or "dark".
platform::Appearance appearanceFrom(const std::string& name, const std::string& place);
ScenarioDisplay parseDisplay(const nlohmann::json& value, const std::string& place);
// Reads the fields of a "dock" object (or a setDock action) into `dock`.
void applyDockFields(const nlohmann::json& value, const std::string& place, ScenarioDock& dock);

}  // namespace sim
