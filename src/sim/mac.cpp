/*
 * Builds a simulated desktop from a scenario and keeps its state: apps, windows and their
 * front-to-back order, displays with their Spaces, and the active app. The constructor makes the
 * service objects, which the accessors hand out, and then fills in the home folder, displays and
 * apps, in that order because each step looks up what the earlier ones made. Later calls change
 * this shared state and tell listeners, mostly through work posted with onMain. A scheduler must
 * be installed before construction. Changes to windows must keep windows_ and zOrder_ in step.
 */
#include "sim/mac.h"

#include <fmt/format.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/scheduler.h"
#include "platform/binary_plist_strings.h"
#include "platform/file_tree.h"
#include "sim/alert_pictures.h"
#include "sim/apple_events.h"
#include "sim/desktop.h"
#include "sim/power.h"
#include "sim/quick_look_panel.h"
#include "sim/screen_capture.h"
#include "sim/services.h"
#include "sim/updates.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFinder = "com.apple.finder";
constexpr double kMenuBarHeight = 24;

// Values other than left and right, unknown ones included, are written as "bottom".
std::string orientationName(std::int32_t o) {
  if (o == platform::dock::kOrientationLeft) return "left";
  if (o == platform::dock::kOrientationRight) return "right";
  return "bottom";
}

// The warning case leaves the switch, so it shares its name with the fallback for a value outside
// the enumeration.
const char* styleName(platform::AlertStyle style) {
  switch (style) {
    case platform::AlertStyle::informational:
      return "informational";
    case platform::AlertStyle::critical:
      return "critical";
    case platform::AlertStyle::warning:
      break;
  }
  return "warning";
}

// A display as the scenario describes it, without its Spaces.
DisplayState displayState(const ScenarioDisplay& spec) {
  DisplayState d;
  d.id = spec.id;
  // The identifier depends on the display's id alone, so a display keeps it from run to run and
  // when reconnected: id 1 gives 1D15C0DF-5EED-4000-8000-000000000001.
  d.uuid = fmt::format("{:08X}-5EED-4000-8000-{:012X}", 0x1D15C0DE + spec.id, spec.id);
  d.frame = spec.frame;
  d.scale = spec.scale;
  d.refresh = spec.refresh;
  d.wallpaper = spec.wallpaper;
  return d;
}

}  // namespace

// Services are made before the state they work on, so most of them get a reference to a Mac that
// is still being built. The scenario is read once here; a mistake in it throws ScenarioError.
SimulatedMac::SimulatedMac(const Scenario& scenario, Options options)
    : system_(scenario.system),
      log_(std::make_shared<KeptLog>(options.keepsWholeLog ? KeptLog::kEvery : kLogEntriesKept)) {
  auto& scheduler = base::Scheduler::current();  // throws when none is installed
  windowServer_ = std::make_unique<SimWindowServer>(*this);
  spaces_ = std::make_unique<SimSpaces>(*this);
  accessibility_ = std::make_unique<SimAccessibility>(*this);
  dockService_ = std::make_unique<SimDock>(*this);
  workspace_ = std::make_unique<SimWorkspace>(*this);
  screens_ = std::make_unique<SimScreens>(*this);
  events_ = std::make_unique<SimEvents>(*this);
  statusBar_ = std::make_unique<SimStatusBar>(*this);
  menus_ = std::make_unique<SimMenus>(*this);
  alerts_ = std::make_unique<SimAlerts>(*this);
  pasteboards_ = std::make_unique<SimPasteboards>();
  processes_ = std::make_unique<SimProcesses>(*this);
  fileSystem_ = std::make_unique<SimFileSystem>(*this);
  permissions_ = std::make_unique<SimPermissions>(*this);
  systemInfo_ = std::make_unique<SimSystemInfo>(*this);
  application_ = std::make_unique<SimApplication>(*this);
  logStore_ = std::make_unique<SimLogStore>(log_);
  loginItems_ = std::make_unique<SimLoginItems>();
  userNotifications_ = std::make_unique<SimUserNotifications>();
  userNotifications_->allowed = scenario.notificationsAllowed;
  screenCapture_ = std::make_unique<SimScreenCapture>(*this);
  quickLook_ = std::make_unique<SimQuickLook>(*this);
  fileEvents_ = std::make_unique<SimFileEvents>();
  fileProgress_ = std::make_unique<SimFileProgress>();
  updateFramework_ = std::make_unique<SimUpdateFramework>(*this);
  desktopPictures_ = std::make_unique<SimDesktopPictures>(*this);
  colorPanel_ = std::make_unique<SimColorPanel>();
  quickLookPanel_ = std::make_unique<SimQuickLookPanel>();
  buildPower(scenario);

  home_ = options.home;
  // With no home given, a temporary one is made, and ownsHome_ has the destructor remove it.
  // mkdtemp writes the final name over the X's in place, so pattern holds the real path
  // afterwards.
  if (home_.empty()) {
    std::string pattern = (fs::temp_directory_path() / "strandle-home-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw ScenarioError("cannot make a temporary home folder");
    home_ = pattern;
    ownsHome_ = true;
  } else {
    // A given home is made absolute and loses a trailing slash, so that home_ + "/.Trash" has a
    // single one. The size test keeps "/" itself from becoming empty.
    home_ = fs::absolute(home_).lexically_normal().string();
    if (home_.size() > 1 && home_.back() == '/') home_.pop_back();
  }
  // Comes once home_ is settled and before buildHome, which writes the scenario's defaults through
  // it.
  preferences_ = std::make_unique<SimPreferences>(*this, systemInfo_->mainBundleIdentifier());

  if (scheduler.logSink()) previousSink_ = nullptr;
  // Set before the build steps, so what they log is kept too.
  scheduler.setLogSink(log_);

  stripDelay_ = scenario.dock.stripDelay;
  timelineActions_ = scenario.timeline;
  // Taken before buildApps, because setFrontmost compares pids with it to tell the program from
  // other apps.
  ownPid_ = newPid();
  buildHome(scenario);
  // Displays come before apps: a window that names a Space is checked against the displays, and
  // one that names none opens on a display's current Space.
  buildDisplays(scenario);
  buildApps(scenario);
  buildWidgets(scenario);
  registerPrivateFunctions();
  // Must follow the registration, which would otherwise bring the missing functions back.
  for (const auto& name : scenario.dock.missing) symbols_.remove(name);
  for (const auto& [bundle, text] : scenario.dock.badges) dock_.badges[bundle] = text;
  startDock(false);
  updateStrips();
  if (scenario.pointer) {
    pointer_ = *scenario.pointer;
  } else {
    // The middle of the main display: with a frame of 1440 by 900 at the origin this is (720,
    // 450).
    pointer_ = {displays_.front().frame.midX(), mainHeight() / 2};
  }
}

// The scheduler may already be gone. The log sink is put back only if it is still this Mac's, so a
// sink installed since then is left alone. Work posted by onMain needs no cancelling, as it checks
// alive_ itself.
SimulatedMac::~SimulatedMac() {
  if (base::Scheduler::isInstalled()) {
    auto& scheduler = base::Scheduler::current();
    if (scheduler.logSink() == log_.get()) scheduler.setLogSink(previousSink_);
    if (stripEvent_) scheduler.cancel(*stripEvent_);
  }
  // Deletes the temporary home alone; a home passed in the options stays with its files.
  if (ownsHome_) platform::removeItem(home_);
}

// This and the accessors below lend out objects the Mac owns; the references end with the Mac.
platform::WindowServer& SimulatedMac::windowServer() {
  return *windowServer_;
}
platform::Spaces& SimulatedMac::spaces() {
  return *spaces_;
}
platform::Accessibility& SimulatedMac::accessibility() {
  return *accessibility_;
}
platform::DockService& SimulatedMac::dock() {
  return *dockService_;
}
platform::Preferences& SimulatedMac::preferences() {
  return *preferences_;
}
platform::Workspace& SimulatedMac::workspace() {
  return *workspace_;
}
platform::Screens& SimulatedMac::screens() {
  return *screens_;
}
platform::Events& SimulatedMac::events() {
  return *events_;
}
platform::StatusBar& SimulatedMac::statusBar() {
  return *statusBar_;
}
platform::Menus& SimulatedMac::menus() {
  return *menus_;
}
platform::Alerts& SimulatedMac::alerts() {
  return *alerts_;
}
platform::Pasteboards& SimulatedMac::pasteboards() {
  return *pasteboards_;
}
platform::Processes& SimulatedMac::processes() {
  return *processes_;
}
platform::FileSystem& SimulatedMac::fileSystem() {
  return *fileSystem_;
}
platform::Permissions& SimulatedMac::permissions() {
  return *permissions_;
}
platform::SystemInfo& SimulatedMac::systemInfo() {
  return *systemInfo_;
}
// The registry of the program's windows and the window server are one object, so both views share
// its state.
platform::OwnWindowRegistry& SimulatedMac::ownWindows() {
  return *windowServer_;
}
platform::Application& SimulatedMac::application() {
  return *application_;
}
platform::QuickLook& SimulatedMac::quickLook() {
  return *quickLook_;
}
platform::FileEvents& SimulatedMac::fileEvents() {
  return *fileEvents_;
}
platform::FileProgressCenter& SimulatedMac::fileProgressCenter() {
  return *fileProgress_;
}
// The interface returns a pointer here and for the next three, so callers must allow for null,
// though this Mac has made the object by the end of its constructor.
platform::ScreenCapture* SimulatedMac::screenCapture() {
  return screenCapture_.get();
}
platform::UpdateFramework* SimulatedMac::updateFramework() {
  return updateFramework_.get();
}
platform::DesktopPictures* SimulatedMac::desktopPictures() {
  return desktopPictures_.get();
}
platform::ColorPanel* SimulatedMac::colorPanel() {
  return colorPanel_.get();
}
platform::LogStore& SimulatedMac::logStore() {
  return *logStore_;
}
platform::LoginItems& SimulatedMac::loginItems() {
  return *loginItems_;
}
platform::UserNotifications& SimulatedMac::userNotifications() {
  return *userNotifications_;
}

// A live view, not a copy: further logging appends to it and, once the log is full, drops entries
// from its front. Do not hold iterators across logging.
const std::deque<base::LogEntry>& SimulatedMac::logEntries() const {
  return log_->entries();
}

// --- Building ---

void SimulatedMac::buildHome(const Scenario& scenario) {
  // Folders that exist already are accepted, so a home passed in the options keeps its contents.
  for (const char* folder : {"Library/Preferences", "Library/Application Support", ".Trash",
                             "Downloads", "Desktop", "Documents", "Applications"}) {
    fs::create_directories(fs::path(home_) / folder);
  }
  // The folder is still made and real; only the file system service refuses to read it.
  if (!scenario.trashReadable) fileSystem_->unreadableFolders.insert(home_ + "/.Trash");
  // Written before the Dock's settings are looked at below, so that Dock defaults given here count
  // as what the home holds.
  for (const auto& [domain, values] : scenario.defaults) {
    for (const auto& [key, value] : values) preferences_->setAppValue(key, value, domain);
  }
  for (const auto& file : scenario.files) {
    const fs::path path = fs::path(home_) / file.path;
    fs::create_directories(path.parent_path());
    // A property list wins over text, and text over size. A size of 3 alone writes three zero
    // bytes; with none of them the file is empty.
    if (file.plist) {
      platform::writePlistFile(path.string(), *file.plist);
    } else {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      if (file.text)
        out << *file.text;
      else if (file.size > 0)
        out << std::string(static_cast<std::size_t>(file.size), '\0');
    }
    if (file.modified) {
      // The file clock may have another epoch than Unix time, so the date is carried over as a
      // distance from now: one hour ago is -3600 s, added to the file clock's now. This uses the
      // computer's real clock, not the scheduler's.
      const auto since = std::chrono::duration<double>(file.modified->unixTime() -
                                                       static_cast<double>(std::time(nullptr)));
      std::error_code ec;
      fs::last_write_time(path,
                          fs::file_time_type::clock::now() +
                              std::chrono::duration_cast<fs::file_time_type::duration>(since),
                          ec);
    }
  }
  // The system Dock's own settings: what the scenario sets, else what the home holds.
  const std::string domain = platform::dock::kDomain;
  const auto& d = scenario.dock;
  // An empty bundle makes a spacer. Otherwise path and label come from the scenario's app; an
  // unlisted bundle such as "org.example.Foo" gets "/Applications/org.example.Foo.app" and its own
  // identifier as the label.
  auto tileFor = [&](const std::string& bundle) -> platform::PlistValue {
    if (bundle.empty()) {
      return platform::PlistDict{{platform::dock::kTileType, platform::dock::kSpacerTile},
                                 {platform::dock::kTileData, platform::PlistDict{}}};
    }
    std::string path, name;
    for (const auto& a : scenario.apps)
      if (a.bundle == bundle) path = a.path, name = a.name;
    if (path.empty()) path = "/Applications/" + bundle + ".app", name = bundle;
    return platform::PlistDict{
        {platform::dock::kTileType, platform::dock::kFileTile},
        {platform::dock::kTileData,
         platform::PlistDict{
             {platform::dock::kBundleIdentifierKey, bundle},
             {platform::dock::kFileLabel, name},
             {platform::dock::kFileType, 41},
             {platform::dock::kFileData,
              platform::PlistDict{{platform::dock::kCFURLString, "file://" + path + "/"},
                                  {platform::dock::kCFURLStringType, 15}}}}}};
  };
  // Read before anything is written to the Dock's domain below, so it tells what the defaults, the
  // scenario's files or an existing home provided.
  const bool hasApps =
      preferences_->copyAppValue(platform::dock::kPersistentApps, domain).has_value();
  // A link in the file's place is what the home holds: it stays for the
  // program to find, unless the desk sets what would replace it.
  std::error_code ec;
  // symlink_status does not follow the link, so one with a missing target is noticed as well.
  const bool isLink = fs::is_symlink(fs::symlink_status(preferences_->pathOf(domain), ec));
  // Removal wins over a list. A list the scenario sets replaces the present one; without one, the
  // scenario's tiles are written only where the home has neither a list nor a link.
  if (d.isPersistentAppsRemoved) {
    if (hasApps) preferences_->setAppValue(platform::dock::kPersistentApps, std::nullopt, domain);
  } else if (d.persistentAppsSet || (!hasApps && !isLink)) {
    platform::PlistArray tiles;
    for (const auto& t : d.persistentApps) tiles.push_back(tileFor(t.bundle));
    preferences_->setAppValue(platform::dock::kPersistentApps, platform::PlistValue(tiles), domain);
  }
  // This and the settings below are written only when the scenario gives them; otherwise an
  // existing home keeps its own values.
  if (d.tileSize)
    preferences_->setAppValue(platform::dock::kTileSize, platform::dock::tilePixels(*d.tileSize),
                              domain);
  if (d.autoHide) preferences_->setAppValue(platform::dock::kAutoHide, *d.autoHide, domain);
  if (d.orientation)
    preferences_->setAppValue(platform::dock::kOrientation, orientationName(*d.orientation),
                              domain);
  if (d.magnification)
    preferences_->setAppValue(platform::dock::kMagnification, *d.magnification, domain);
  // Pinning is kept in the Dock's state, not written to the preferences.
  if (d.pinning) dock_.pinning = *d.pinning;
}

void SimulatedMac::buildDisplays(const Scenario& scenario) {
  // The ids of the whole scenario are collected first. Otherwise a Space without an id on the
  // first display could be given the number that a later display asks for.
  std::set<std::uint64_t> used;
  for (const auto& d : scenario.displays)
    for (const auto& s : d.spaces)
      if (s.id) used.insert(s.id);
  // One above the largest id in use: ids 3 and 7 give 8. An id of 0 means the scenario gave none.
  nextSpace_ = used.empty() ? 1 : *used.rbegin() + 1;
  for (const auto& d : scenario.displays) {
    DisplayState state = displayState(d);
    for (const auto& s : d.spaces) {
      SpaceState space;
      space.id = s.id ? s.id : newSpaceId();
      space.type = s.fullScreen ? platform::spacetype::kFullScreen : platform::spacetype::kDesktop;
      state.spaces.push_back(space);
    }
    // Needs at least one Space in the scenario's display; the first is current unless the scenario
    // names another.
    state.current = state.spaces.front().id;
    if (d.current) {
      // The name must be one of this display's own Spaces; an id that belongs to another display
      // is refused too.
      const bool known = std::any_of(state.spaces.begin(), state.spaces.end(),
                                     [&](const SpaceState& s) { return s.id == *d.current; });
      if (!known)
        throw ScenarioError(
            fmt::format("display {}: current Space {} is not one of its Spaces", d.id, *d.current));
      state.current = *d.current;
    }
    // Stays above the ids read so far: after displays 1 and 4 it is at least 5.
    nextDisplay_ = std::max(nextDisplay_, d.id + 1);
    displays_.push_back(std::move(state));
  }
}

void SimulatedMac::buildApps(const Scenario& scenario) {
  const auto now = base::Scheduler::current().date();
  // The Dock and the Finder always exist.
  AppState dockApp;
  // Entered before the scenario's apps. The entry only describes the Dock: it is not yet running
  // and has no pid.
  dockApp.bundle = platform::dock::kBundleIdentifier;
  dockApp.name = "Dock";
  dockApp.path = "/System/Library/CoreServices/Dock.app";
  dockApp.executable = dockApp.path + "/Contents/MacOS/Dock";
  dockApp.policy = platform::ActivationPolicy::prohibited;
  apps_[dockApp.bundle] = dockApp;

  std::optional<std::string> front;
  for (const auto& a : scenario.apps) {
    AppState app;
    app.bundle = a.bundle;
    app.name = a.name;
    app.path = a.path;
    app.executable = a.path + "/Contents/MacOS/" + a.name;
    app.icon = a.icon;
    app.iconSymbol = a.iconSymbol;
    app.policy = a.policy;
    app.answerDelay = a.answerDelay;
    app.reportsPid = a.reportsPid;
    app.reportsBundleIdentifier = a.reportsBundleIdentifier;
    app.reportsName = a.reportsName;
    app.reportsBundleURL = a.reportsBundleURL;
    app.version = a.version;
    for (const auto& w : a.windows) {
      WindowState ws;
      ws.title = w.title;
      ws.frame = w.frame;
      ws.minimized = w.minimized;
      if (w.space) {
        // Checked for apps that are not running too, so a wrong Space shows at load and not at a
        // later launch.
        if (!displayOfSpace(*w.space))
          throw ScenarioError(fmt::format("apps \"{}\": window \"{}\" on unknown Space {}",
                                          a.bundle, w.title, *w.space));
        ws.spaces.insert(*w.space);
      }
      // Kept as a pattern without a number or pid; openWindow makes a new real window from it for
      // each launch.
      app.windowsAtLaunch.push_back(ws);
    }
    apps_[app.bundle] = std::move(app);
    if (a.running) {
      AppState& s = apps_[a.bundle];
      s.running = true;
      s.pid = newPid();
      s.finishedLaunching = true;
      // Apps running from the start look as if they were launched ten minutes ago.
      s.launchDate = now.adding(base::Seconds(-600));
      s.hidden = a.hidden;
      s.object = std::make_shared<SimRunningApplication>(*this, s.bundle, s.pid);
      // openWindow puts each new window in front, so the last one listed ends up frontmost.
      for (auto w : s.windowsAtLaunch) {
        ScenarioWindow sw{w.title, w.frame, std::nullopt, w.minimized};
        if (!w.spaces.empty()) sw.space = *w.spaces.begin();
        openWindow(s.bundle, sw);
      }
      // Later apps overwrite earlier ones: the last regular app that is running and not hidden
      // starts in front.
      if (s.policy == platform::ActivationPolicy::regular && !s.hidden) front = s.bundle;
    }
  }
  // Full-screen Spaces hold the first window of their app on them.
  for (std::size_t i = 0; i < scenario.displays.size(); ++i) {
    for (std::size_t j = 0; j < scenario.displays[i].spaces.size(); ++j) {
      const auto& spec = scenario.displays[i].spaces[j];
      if (!spec.fullScreen) continue;
      // The indexes match because buildDisplays added one display and one Space for each scenario
      // entry, in the same order.
      SpaceState& space = displays_[i].spaces[j];
      for (auto& [number, w] : windows_) {
        const AppState* owner = appByPid(w.pid);
        // The window must already lie on this Space, and it takes over the display's frame.
        // Windows exist only for running apps, so an app that is not running leaves the Space
        // without a window.
        if (owner && owner->bundle == *spec.fullScreen && w.spaces.count(space.id)) {
          space.fullScreenWindow = number;
          w.fullScreenSpace = space.id;
          w.frame = displays_[i].frame;
          break;
        }
      }
    }
  }
  if (!front) front = kFinder;
  // If the Finder is not in the scenario or not running, no app is made frontmost here.
  if (auto* a = app(*front); a && a->running) setFrontmost(a->pid);
}

// A display connected later may bring an id above the counter, hence the loop: with the counter at
// 8 and Space 9 taken, two calls give 8 and 10.
std::uint64_t SimulatedMac::newSpaceId() {
  for (;;) {
    const std::uint64_t id = nextSpace_++;
    if (!displayOfSpace(id) && !customSpaces_.count(id)) return id;
  }
}

// --- Helpers ---

void SimulatedMac::onMain(std::function<void()> work, base::Seconds delay) {
  // The work holds only a weak reference to alive_, so whatever is still waiting when the Mac is
  // destroyed does nothing. This is what lets callers capture this.
  auto& s = base::Scheduler::current();
  s.post(
      s.mainThread(),
      [alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (alive.lock()) work();
      },
      delay);
}

double SimulatedMac::mainHeight() const {
  // The first entry of displays_ is the main display throughout.
  return displays_.empty() ? 0 : displays_.front().frame.height();
}

AppState* SimulatedMac::app(const std::string& bundle) {
  auto it = apps_.find(bundle);
  return it == apps_.end() ? nullptr : &it->second;
}

AppState* SimulatedMac::appByPid(std::int32_t pid) {
  // Apps that are not running have pid 0, and 0 also stands for no front app, so it must not match
  // anything.
  if (pid <= 0) return nullptr;
  for (auto& [bundle, a] : apps_)
    if (a.running && a.pid == pid) return &a;
  return nullptr;
}

// A tile inside a Space counts as being on that Space's display. The result points into displays_
// and is good only until displays are added or removed.
const DisplayState* SimulatedMac::displayOfSpace(std::uint64_t space) const {
  for (const auto& d : displays_) {
    for (const auto& s : d.spaces) {
      if (s.id == space) return &d;
      for (auto t : s.tiles)
        if (t == space) return &d;
    }
  }
  return nullptr;
}

bool SimulatedMac::spaceExists(std::uint64_t space) const {
  // Custom Spaces belong to no display, so displayOfSpace alone would miss them.
  return displayOfSpace(space) || customSpaces_.count(space);
}

std::uint64_t SimulatedMac::currentSpaceOfDisplay(std::uint32_t display) const {
  const DisplayState* main = displays_.empty() ? nullptr : &displays_.front();
  for (const auto& d : displays_) {
    // Without separate Spaces the displays switch together, so the main display's current Space
    // answers for each of them. An unknown display gets the main one's too, and 0 means there are
    // no displays.
    if (d.id == display) return system_.separateSpaces || !main ? d.current : main->current;
  }
  return main ? main->current : 0;
}

std::uint32_t SimulatedMac::displayForPoint(base::Point global) const {
  // A point outside the displays counts as on the main one, so a window dragged off the desktop
  // still has a display.
  for (const auto& d : displays_)
    if (d.frame.contains(global)) return d.id;
  return displays_.empty() ? 0 : displays_.front().id;
}

bool SimulatedMac::isOnScreen(const WindowState& w) const {
  // Looks up the owner by pid for each call; the overload that takes the owner saves that search.
  auto it = std::find_if(apps_.begin(), apps_.end(), [&](const auto& entry) {
    return entry.second.running && entry.second.pid == w.pid;
  });
  return isOnScreen(w, it == apps_.end() ? nullptr : &it->second);
}

std::map<std::int32_t, const AppState*> SimulatedMac::runningAppsByPid() const {
  // The pointers lead into apps_ and show later changes, but the pids are those of this moment:
  // build the map anew after an app starts or ends.
  std::map<std::int32_t, const AppState*> out;
  for (const auto& [bundle, a] : apps_)
    if (a.running) out.emplace(a.pid, &a);
  return out;
}

bool SimulatedMac::isOnScreen(const WindowState& w, const AppState* owner) const {
  // A window without a running owner is off screen. While a display slides, the Space being left
  // still counts as shown here.
  if (!owner || owner->hidden || w.minimized) return false;
  return liesOnShownSpace(w, false);
}

bool SimulatedMac::isInView(const WindowState& w) const {
  // Unlike isOnScreen, this ignores whether the app is hidden and counts a sliding display as
  // already at its target.
  return !w.minimized && liesOnShownSpace(w, true);
}

bool SimulatedMac::liesOnShownSpace(const WindowState& w, bool countSlides) const {
  // A window that lists no Spaces shows on whichever is current.
  if (w.spaces.empty()) return true;
  const auto shown = [&](const DisplayState& d) {
    // Without separate Spaces the main display decides for all. During a slide from Space 1 to 2,
    // a window on 2 is shown with countSlides and not shown without it.
    const DisplayState& owner = system_.separateSpaces ? d : displays_.front();
    return countSlides && owner.slidingTo ? *owner.slidingTo : owner.current;
  };
  for (auto space : w.spaces) {
    if (shownCustomSpaces_.count(space)) return true;
    for (const auto& d : displays_) {
      // A window may also lie on a tile of the current Space: if Space 9 holds tiles 10 and 11, a
      // window on 10 shows while 9 is current.
      const std::uint64_t current = shown(d);
      if (current == space) return true;
      for (const auto& s : d.spaces)
        if (s.id == current)
          for (auto t : s.tiles)
            if (t == space) return true;
    }
  }
  return false;
}

std::optional<std::string> SimulatedMac::frontmostBundle() const {
  // Empty when no app is in front and also when the program itself is, as its pid belongs to no
  // entry in apps_.
  for (const auto& [bundle, a] : apps_)
    if (a.running && a.pid == frontPid_) return bundle;
  return std::nullopt;
}

std::optional<std::uint32_t> SimulatedMac::findWindow(const std::string& bundle,
                                                      const std::string& title) const {
  auto it = apps_.find(bundle);
  if (it == apps_.end() || !it->second.running) return std::nullopt;
  // With two windows of the same title, the first in the order of windows_ is returned; minimized
  // ones and those on other Spaces count too.
  for (const auto& [number, w] : windows_)
    if (w.pid == it->second.pid && w.title == title) return number;
  return std::nullopt;
}

void SimulatedMac::postWorkspace(const char* name, const platform::RunningApplicationRef& app) {
  // Listeners run from the scheduler, after the change in progress is complete, so they do not see
  // state halfway through. The note keeps the app object alive until then, and the object may be
  // null.
  platform::WorkspaceNotification note{name, app};
  onMain([this, note] { workspace_->notifications_.emit(note); });
}

void SimulatedMac::runningListChanged() {
  onMain([this] { workspace_->runningChanged_.emit(); });
}

void SimulatedMac::postScreensChanged() {
  onMain([this] { screens_->changed_.emit(); });
}

void SimulatedMac::notifyAX(std::int32_t pid, const platform::AXElement& element,
                            const std::string& name) {
  // Handed on directly, without onMain, so callers update the window's state first.
  accessibility_->notify(pid, element, name);
}

void SimulatedMac::bringToFront(std::int32_t pid) {
  // Moves the app's windows to the front and keeps the order within both groups: with A owning 5
  // and 8 and B owning 7 and 9, order 5 7 8 9 becomes 7 9 5 8 for B. at() throws if zOrder_ names
  // a window that is gone.
  std::vector<std::uint32_t> mine, others;
  for (auto n : zOrder_) (windows_.at(n).pid == pid ? mine : others).push_back(n);
  zOrder_ = mine;
  zOrder_.insert(zOrder_.end(), others.begin(), others.end());
}

void SimulatedMac::setFrontmost(std::int32_t pid) {
  // One app is active at a time: the program too stops being it.
  programActive_ = pid == ownPid_;
  // The flag above is set before this test, so it is right even when pid is already in front.
  // Nothing is announced in that case.
  if (frontPid_ == pid) return;
  const std::int32_t before = frontPid_;
  frontPid_ = pid;
  bringToFront(pid);
  // The workspace tells of the program's own activation as of any app's.
  const auto objectOf = [this](std::int32_t p) -> platform::RunningApplicationRef {
    if (p != 0 && p == ownPid_) return workspace_->ownApplication();
    const AppState* a = appByPid(p);
    return a ? a->object : nullptr;
  };
  // The old app's notice is posted before the new one's, so listeners hear of the change in that
  // order.
  if (const auto previous = objectOf(before))
    postWorkspace(platform::wsnote::kDidDeactivateApplication, previous);
  if (const auto now = objectOf(pid)) {
    postWorkspace(platform::wsnote::kDidActivateApplication, now);
    if (pid != ownPid_) notifyFocusChanged(pid);
  }
}

// --- Apps ---

std::int32_t SimulatedMac::launch(const std::string& bundle) {
  // Returns the pid at once, while the app is still starting; its windows and the launch notice
  // come 0.4 s later. An app that is already running is activated instead and keeps its pid.
  AppState* a = app(bundle);
  if (!a) throw ScenarioError(fmt::format("no app \"{}\" is installed", bundle));
  if (a->running) {
    activate(bundle);
    return a->pid;
  }
  a->running = true;
  a->pid = newPid();
  a->hidden = false;
  a->finishedLaunching = false;
  a->launchDate = base::Scheduler::current().date();
  a->object = std::make_shared<SimRunningApplication>(*this, bundle, a->pid);
  // Identifies this particular launch for the delayed step below.
  auto object = a->object;
  runningListChanged();
  // It finishes launching a moment later, and only then does the workspace
  // say it launched; it opens its windows and comes to the front.
  onMain(
      [this, bundle, object] {
        AppState* s = app(bundle);
        // The app may have quit, or quit and been launched again, within the 0.4 s. Its object is
        // then gone or a different one, and this late step must not finish the wrong launch.
        if (!s || s->object != object) return;
        s->finishedLaunching = true;
        postWorkspace(platform::wsnote::kDidLaunchApplication, object);
        for (auto w : s->windowsAtLaunch) {
          ScenarioWindow sw{w.title, w.frame, std::nullopt, w.minimized};
          // A Space that went with its display: the window opens on the
          // current Space of the display it lies on, as the Mac puts it.
          if (!w.spaces.empty() && spaceExists(*w.spaces.begin())) sw.space = *w.spaces.begin();
          openWindow(bundle, sw);
        }
        // Apps with another activation policy open their windows but do not take the front.
        if (s->policy == platform::ActivationPolicy::regular) {
          programActive_ = false;
          setFrontmost(s->pid);
        }
      },
      base::Seconds(0.4));
  return a->pid;
}

void SimulatedMac::terminate(const std::string& bundle, bool force) {
  AppState* a = app(bundle);
  if (!a || !a->running) return;
  (void)force;
  // The Dock ends through the process service, as by a signal, and none of the window and focus
  // work below applies to it.
  if (bundle == platform::dock::kBundleIdentifier) {
    processes_->kill(a->pid, platform::kSigTerm);
    return;
  }
  // Kept aside because the entry's pid is cleared before the front app is compared with it.
  const std::int32_t pid = a->pid;
  for (auto it = windows_.begin(); it != windows_.end();) {
    if (it->second.pid == pid) {
      // Removed from both containers together: bringToFront and the search below look up each
      // number of zOrder_ with at().
      zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), it->first), zOrder_.end());
      it = windows_.erase(it);
    } else {
      ++it;
    }
  }
  // Held past the reset, so the notice can still name the app; it is marked terminated before
  // listeners get to run.
  auto object = a->object;
  a->running = false;
  a->finishedLaunching = false;
  a->pid = 0;
  a->object.reset();
  if (object) object->markTerminated();
  runningListChanged();
  postWorkspace(platform::wsnote::kDidTerminateApplication, object);
  if (frontPid_ == pid) {
    // The next app with a window in front comes forward, else the Finder.
    std::int32_t next = 0;
    // The ended app's windows are gone by now, so the first window on screen belongs to the app
    // that comes next.
    for (auto n : zOrder_) {
      if (isOnScreen(windows_.at(n))) {
        next = windows_.at(n).pid;
        break;
      }
    }
    if (!next)
      if (AppState* finder = app(kFinder); finder && finder->running) next = finder->pid;
    // Zero means no front app, and it stays so when not even the Finder is running.
    frontPid_ = 0;
    if (next) setFrontmost(next);
  }
}

void SimulatedMac::setHidden(const std::string& bundle, bool hidden) {
  AppState* a = app(bundle);
  // Asking for the state the app already has posts nothing.
  if (!a || !a->running || a->hidden == hidden) return;
  a->hidden = hidden;
  postWorkspace(
      hidden ? platform::wsnote::kDidHideApplication : platform::wsnote::kDidUnhideApplication,
      a->object);
  // Hiding the front app passes the front to the owner of the next window on screen, else to the
  // Finder. With no candidate the hidden app stays frontmost.
  if (hidden && frontPid_ == a->pid) {
    std::int32_t next = 0;
    for (auto n : zOrder_) {
      const auto& w = windows_.at(n);
      if (w.pid != a->pid && isOnScreen(w)) {
        next = w.pid;
        break;
      }
    }
    if (!next)
      if (AppState* finder = app(kFinder); finder && finder->running) next = finder->pid;
    if (next) setFrontmost(next);
  }
}

void SimulatedMac::activate(const std::string& bundle) {
  AppState* a = app(bundle);
  if (!a || !a->running) return;
  programActive_ = false;
  // Shown again before it comes forward, so the unhide notice precedes the activation one.
  if (a->hidden) setHidden(bundle, false);
  setFrontmost(a->pid);
  followToWindowSpace(*a);
}

void SimulatedMac::followToWindowSpace(const AppState& a) {
  // A slide under way counts where it is heading: activating the app of the
  // Space being left slides the display back.
  std::optional<std::uint64_t> target;
  // Goes from front to back. A single window in view means the display stays where it is;
  // otherwise the frontmost window that is not minimized decides the Space.
  for (auto n : zOrder_) {
    const WindowState& w = windows_.at(n);
    if (w.pid != a.pid || w.minimized) continue;
    if (isInView(w)) return;
    // There is a first Space to read: a window with none counts as in view and has returned above.
    if (!target) target = *w.spaces.begin();
  }
  if (target) switchToSpace(*target, true);
}

// --- Windows ---

std::uint32_t SimulatedMac::openWindow(const std::string& bundle, const ScenarioWindow& spec) {
  // Throws if the app is not running, because a window needs its owner's pid.
  AppState* a = app(bundle);
  if (!a || !a->running)
    throw ScenarioError(fmt::format("\"{}\" is not running and cannot open a window", bundle));
  WindowState w;
  w.number = newWindowNumber();
  w.pid = a->pid;
  w.title = spec.title;
  w.frame = spec.frame;
  w.minimized = spec.minimized;
  // Numbered within the app and used to build the window's accessibility token; the window number
  // is separate and counts for the Mac.
  w.elementId = a->nextElementId++;
  if (spec.space) {
    if (!spaceExists(*spec.space)) throw ScenarioError(fmt::format("no Space {}", *spec.space));
    w.spaces.insert(*spec.space);
  } else {
    // Without a Space, the window opens on the one current at the middle of its frame.
    w.spaces.insert(currentSpaceOfDisplay(displayForPoint(spec.frame.mid())));
  }
  windows_[w.number] = w;
  // A new window starts in front of the others, even if its app is not the active one.
  zOrder_.insert(zOrder_.begin(), w.number);
  notifyAX(a->pid, {a->pid, SimAccessibility::kApplicationToken}, platform::ax::kWindowCreated);
  if (a->pid == frontPid_) notifyFocusChanged(a->pid);
  return w.number;
}

void SimulatedMac::closeWindow(std::uint32_t number) {
  auto it = windows_.find(number);
  if (it == windows_.end()) return;
  // A copy, because the entry is erased before the notices that need its pid and element.
  const auto w = it->second;
  // Must come while the window is still in windows_: leaving full screen removes the Space made
  // for it and switches the display away.
  if (w.fullScreenSpace) setFullScreen(number, false);
  windows_.erase(number);
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), number), zOrder_.end());
  notifyAX(w.pid, {w.pid, SimAccessibility::windowToken(w.elementId)},
           platform::ax::kUIElementDestroyed);
  if (w.pid == frontPid_) notifyFocusChanged(w.pid);
}

void SimulatedMac::setMinimized(std::uint32_t number, bool minimized) {
  auto it = windows_.find(number);
  // An unknown window, or one already in the wanted state, sends no notice.
  if (it == windows_.end() || it->second.minimized == minimized) return;
  it->second.minimized = minimized;
  const auto& w = it->second;
  notifyAX(w.pid, {w.pid, SimAccessibility::windowToken(w.elementId)},
           minimized ? platform::ax::kWindowMiniaturized : platform::ax::kWindowDeminiaturized);
}

void SimulatedMac::moveWindow(std::uint32_t number, std::optional<base::Rect> frame,
                              std::optional<std::uint64_t> space) {
  auto it = windows_.find(number);
  if (it == windows_.end()) return;
  WindowState& w = it->second;
  // Notices go out only for what changed: from (0, 0, 400, 300) to (10, 0, 400, 300) sends moved
  // alone. If both change, resized comes first.
  if (frame && !(*frame == w.frame)) {
    const bool resized = !(frame->size == w.frame.size);
    const bool moved = !(frame->origin == w.frame.origin);
    w.frame = *frame;
    const platform::AXElement element{w.pid, SimAccessibility::windowToken(w.elementId)};
    if (resized) notifyAX(w.pid, element, platform::ax::kWindowResized);
    if (moved) notifyAX(w.pid, element, platform::ax::kWindowMoved);
  }
  if (space) {
    if (!spaceExists(*space)) throw ScenarioError(fmt::format("no Space {}", *space));
    // Replaces the whole set, so a window that was on several Spaces is now on one. Accessibility
    // gets no notice of this.
    w.spaces = {*space};
  }
}

void SimulatedMac::setFullScreen(std::uint32_t number, bool on) {
  auto it = windows_.find(number);
  if (it == windows_.end()) return;
  WindowState& w = it->second;
  // Without this test, a second call with on set would save the full-screen frame as the one to
  // return to.
  if (on == w.fullScreenSpace.has_value()) return;
  if (on) {
    // The window goes full screen on the display that holds its middle, or on the main one if it
    // lies outside them.
    const std::uint32_t displayId = displayForPoint(w.frame.mid());
    auto d = std::find_if(displays_.begin(), displays_.end(),
                          [&](const DisplayState& x) { return x.id == displayId; });
    SpaceState space;
    space.id = newSpaceId();
    space.type = platform::spacetype::kFullScreen;
    space.fullScreenWindow = number;
    d->spaces.push_back(space);
    // Saved before both are overwritten; leaving full screen restores them.
    w.spacesBeforeFullScreen = w.spaces;
    w.frameBeforeFullScreen = w.frame;
    w.spaces = {space.id};
    w.fullScreenSpace = space.id;
    moveWindow(number, d->frame, std::nullopt);
    switchToSpace(space.id, true);
  } else {
    // Copied before the reset, as the id is still needed to find the Space to remove.
    const std::uint64_t spaceId = *w.fullScreenSpace;
    w.fullScreenSpace.reset();
    w.spaces = w.spacesBeforeFullScreen;
    moveWindow(number, w.frameBeforeFullScreen, std::nullopt);
    for (auto& d : displays_) {
      auto s = std::find_if(d.spaces.begin(), d.spaces.end(),
                            [&](const SpaceState& x) { return x.id == spaceId; });
      if (s == d.spaces.end()) continue;
      const bool wasCurrent = d.current == spaceId;
      d.spaces.erase(s);
      // If the removed Space was showing, the display slides to the window's former Space when
      // that is on the same display, else to its first remaining Space. If another Space was
      // showing, nothing switches.
      if (wasCurrent && !w.spaces.empty() && displayOfSpace(*w.spaces.begin()) == &d) {
        switchToSpace(*w.spaces.begin(), true);
      } else if (wasCurrent) {
        switchToSpace(d.spaces.front().id, true);
      }
    }
  }
}

void SimulatedMac::switchToSpace(std::uint64_t space, bool slide) {
  // Runs at the end of a slide or at once without one, so the Space is captured by value. A Space
  // that is gone by then, or on no display, changes nothing.
  auto apply = [this, space] {
    for (auto& d : displays_) {
      for (const auto& s : d.spaces) {
        if (s.id != space) continue;
        // Cleared only if this is still the target. With a slide to 2 followed by one to 3, the
        // end of the first leaves 3 marked as the target.
        if (d.slidingTo == space) d.slidingTo.reset();
        // The display already shows the Space, so neither the Dock nor the workspace is told.
        if (d.current == space) return;
        d.current = space;
        dockFollowsSpace();
        postWorkspace(platform::wsnote::kActiveSpaceDidChange, nullptr);
        return;
      }
    }
  };
  // The target is marked at once, so isInView and a following activation see where the display is
  // heading, while current changes only after the delay.
  if (slide) {
    for (auto& d : displays_)
      if (std::any_of(d.spaces.begin(), d.spaces.end(),
                      [&](const SpaceState& s) { return s.id == space; }))
        d.slidingTo = space;
    onMain(apply, base::Seconds(slideLatency_));
  } else {
    apply();
  }
}

void SimulatedMac::movePointer(base::Point screenPoint, std::optional<int> pressedIn) {
  pointer_ = screenPoint;
  dockFollowsPointer();
  platform::Event e;
  e.locationInScreen = screenPoint;
  e.modifierFlags = heldModifiers_;
  e.timestamp = base::Scheduler::current().now().sinceBoot.count();
  // With no button held this is a plain move, and pressedIn is not used.
  if (pressedButtons_ == 0) {
    e.type = platform::EventType::mouseMoved;
    events_->dispatch(e, false);
    return;
  }
  // The buttons are bits and the lowest wins: 3, left and right together, is a left drag.
  e.type = (pressedButtons_ & 1)   ? platform::EventType::leftMouseDragged
           : (pressedButtons_ & 2) ? platform::EventType::rightMouseDragged
                                   : platform::EventType::otherMouseDragged;
  e.clickCount = 1;
  e.windowNumber = pressedIn;
  events_->dispatch(e, pressedIn.has_value());
}

// --- Displays ---

void SimulatedMac::connectDisplay(const ScenarioDisplay& spec) {
  for (const auto& existing : displays_)
    if (existing.id == spec.id)
      throw ScenarioError(fmt::format("display {} is already connected", spec.id));
  DisplayState d = displayState(spec);
  for (const auto& s : spec.spaces) {
    SpaceState space;
    // An id that a connected display already uses is replaced by a new one, so Space ids stay
    // unique across displays.
    space.id = s.id && !displayOfSpace(s.id) ? s.id : newSpaceId();
    d.spaces.push_back(space);
  }
  // Other code reads the first Space of a display without checking, so there must be one.
  if (d.spaces.empty()) d.spaces.push_back({newSpaceId(), 0, {}, std::nullopt});
  // A current Space the display does not have falls back to the first; at load, buildDisplays
  // throws for the same mistake.
  d.current = spec.current && std::any_of(d.spaces.begin(), d.spaces.end(),
                                          [&](auto& s) { return s.id == *spec.current; })
                  ? *spec.current
                  : d.spaces.front().id;
  displays_.push_back(std::move(d));
  updateStrips();
  postScreensChanged();
}

void SimulatedMac::disconnectDisplay(std::uint32_t id) {
  auto it = std::find_if(displays_.begin(), displays_.end(),
                         [&](const DisplayState& d) { return d.id == id; });
  // The last display stays connected, since much of this code relies on there being a main one.
  if (it == displays_.end() || displays_.size() == 1) return;
  // Its windows move to the main display's current Space, as macOS gathers them.
  std::set<std::uint64_t> gone;
  for (const auto& s : it->spaces) gone.insert(s.id);
  displays_.erase(it);
  // Read after the erase: if the main display was the one removed, the next in the list has taken
  // its place.
  const auto& main = displays_.front();
  for (auto& [number, w] : windows_) {
    bool moved = false;
    for (auto s : gone) moved = moved || w.spaces.erase(s) > 0;
    // A window that still has a Space elsewhere stays there, and one that listed none to begin
    // with is untouched.
    if (moved && w.spaces.empty()) {
      w.spaces.insert(main.current);
      w.fullScreenSpace.reset();
      // Placed at a small offset and cut to fit: a window 2000 wide on a main display 1440 wide
      // becomes 1440 wide.
      w.frame = base::Rect(main.frame.minX() + 40, main.frame.minY() + 60,
                           std::min(w.frame.width(), main.frame.width()),
                           std::min(w.frame.height(), main.frame.height()));
    }
  }
  dock_.strips.erase(id);
  updateStrips();
  postScreensChanged();
}

// --- Permissions ---

void SimulatedMac::setPermission(std::optional<bool> accessibility,
                                 std::optional<bool> screenRecording,
                                 std::optional<platform::AutomationConsent> automation) {
  // A value left out keeps its present state, so one permission can be changed by itself.
  if (accessibility) system_.accessibility = *accessibility;
  if (screenRecording) system_.screenRecording = *screenRecording;
  if (automation) system_.automation = *automation;
}

// --- Appearance ---

void SimulatedMac::setAppearance(platform::Appearance appearance) {
  // Listeners hear of real changes only, and directly from this call rather than through onMain.
  if (system_.appearance == appearance) return;
  system_.appearance = appearance;
  application_->appearanceChanged.emit();
}

// --- Scripted answers ---

void SimulatedMac::queueMenuAnswer(std::string title) {
  // Titles and view clicks share one queue, so a script's answers keep the order in which they
  // were added.
  menuAnswers_.push_back(std::move(title));
}
void SimulatedMac::queueMenuClick(MenuViewClick click) {
  menuAnswers_.push_back(std::move(click));
}
void SimulatedMac::queueAlertAnswer(std::string button) {
  // Plain button names and full answers go into the same queue here too.
  alertAnswers_.push_back(std::move(button));
}
void SimulatedMac::queueAlertAnswer(AlertAnswer answer) {
  alertAnswers_.push_back(std::move(answer));
}
void SimulatedMac::queueOpenPanelAnswer(std::vector<std::string> paths) {
  openPanelAnswers_.push_back(std::move(paths));
}
void SimulatedMac::setChildExitStatus(const std::string& executable, int status) {
  // Makes an entry for an executable not yet known, so the status can be set before the program
  // runs it.
  children_[executable].exitStatus = status;
}

void SimulatedMac::recordAlert(const platform::Alert& alert, int response) {
  // Added first, because the optional parts below write into the last entry. A key is present only
  // if the alert has that part, and the level falls back to the modal panel's.
  alertsShown_.push_back({{"message", alert.messageText},
                          {"informative", alert.informativeText},
                          {"buttons", alert.buttons},
                          {"response", response},
                          {"style", styleName(alert.style)},
                          {"level", alert.windowLevel.value_or(kModalPanelLevel)}});
  // The accessory as the alert opened with it.
  if (alert.textField) alertsShown_.back()["text"] = *alert.textField;
  if (alert.tokenField) {
    auto& tokens = alertsShown_.back()["tokens"] = nlohmann::json::array();
    for (const std::string& token : *alert.tokenField)
      tokens.push_back(platform::withLoneSurrogatesReplaced(token));  // as the field shows it
  }
  if (const auto selection = openingSelection(alert))
    alertsShown_.back()["selection"] = {selection->first, selection->second};
  if (hasField(alert)) {
    const base::Rect& f = alert.fieldFrame;
    alertsShown_.back()["fieldFrame"] = {f.minX(), f.minY(), f.width(), f.height()};
    if (alert.fieldIsInitialFirstResponder) alertsShown_.back()["firstResponder"] = "field";
  }
}

int SimulatedMac::systemPanelWindow(platform::SystemPanel panel) {
  // A panel gets its number on first use and keeps it. The color panel's is fixed; the others draw
  // from the counter of the program's own windows, so they do not share a number with one of
  // those.
  auto it = systemPanels_.find(panel);
  if (it == systemPanels_.end()) {
    const int number = panel == platform::SystemPanel::colorPanel
                           ? static_cast<int>(SimColorPanel::kWindowNumber)
                           : nextOwnWindow_++;
    it = systemPanels_.emplace(panel, number).first;
  }
  return it->second;
}

void SimulatedMac::whileNextAlertRuns(std::function<void()> work) {
  // Only queued here; nothing runs until an alert is shown.
  duringAlert_.push_back(std::move(work));
}

}  // namespace sim
