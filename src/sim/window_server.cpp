// The window server: window lists, displays, Spaces, the program's own
// panels, and the private functions found by name.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/scheduler.h"
#include "sim/desktop.h"
#include "sim/dock_settings.h"
#include "sim/mac.h"
#include "sim/quick_look_panel.h"
#include "sim/services.h"

namespace sim {

namespace {

// Far below the ordinary levels, so the descending sort in listWindows puts the desktop's row
// behind the rows of normal windows.
constexpr int kDesktopLevel = -2147483623;
// The Dock and the desktop have fixed numbers because listWindows makes up their rows from the
// state of the Dock and Finder apps, not from windows_.
constexpr std::uint32_t kDockWindowNumber = 2;
constexpr std::uint32_t kDesktopWindowNumber = 3;
// Tested against a panel's collectionBehavior in orderOwnWindow. A panel with this bit keeps an
// empty set of Spaces, which the code here reads as being on all of them.
constexpr std::uint64_t kCanJoinAllSpaces = 1 << 0;
constexpr std::uint64_t kHotKeyFlags = 0x840000;  // control + function

// Two keys are left out rather than stored as false or empty: kIsOnscreen for a window that is off
// screen, and kName when there is no name to give. A reader has to treat a missing key as that
// answer.
platform::PlistDict entry(std::uint32_t number, int layer, std::int32_t pid,
                          const std::string& owner, double alpha, const base::Rect& bounds,
                          bool onScreen, std::optional<std::string> name) {
  namespace key = platform::windowkey;
  // Made in key order, so each member goes at the end of the block.
  platform::PlistDict d;
  // Eight entries are what the dictionary holds with both optional keys present.
  d.reserve(8);
  d.emplace(key::kAlpha, alpha);
  d.emplace(key::kBounds, platform::rectDictionary(bounds));
  if (onScreen) d.emplace(key::kIsOnscreen, true);
  d.emplace(key::kLayer, layer);
  if (name) d.emplace(key::kName, std::move(*name));
  d.emplace(key::kNumber, static_cast<std::int64_t>(number));
  d.emplace(key::kOwnerName, owner);
  d.emplace(key::kOwnerPID, pid);
  return d;
}

}  // namespace

// --- Window lists ---

// One window of a list, before it becomes a dictionary (or only a number).
struct SimWindowServer::Listed {
  int level = 0;
  std::uint32_t number = 0;
  std::int32_t pid = 0;
  // Borrowed, not owned: it points at a static name in listWindows or at the name inside an
  // AppState, so rows must be used up before the apps change. copyWindowInfo dereferences it
  // without a check, so a row needs it set even when the name is empty.
  const std::string* owner = nullptr;
  double alpha = 1;
  base::Rect bounds;
  bool onScreen = false;
  std::optional<std::string> name;
};

// The windows of a list, front to back; names and owners are looked up only
// `withDetails` (the numbers-only list needs none of them).
std::vector<SimWindowServer::Listed> SimWindowServer::listWindows(std::uint32_t options,
                                                                  bool withDetails) {
  // Static because the returned rows keep pointers to these strings after the function has
  // returned.
  static const std::string kOwnName = "Strandle", kDockName = "Dock", kFinderName = "Finder",
                           kNoName;
  const bool onScreenOnly = options & platform::windowlist::kOptionOnScreenOnly;
  const bool excludeDesktop = options & platform::windowlist::kExcludeDesktopElements;
  // Titles of other apps' windows and the Dock's name need the screen recording permission. The
  // program's own panels are named below without it, as a process may know its own titles.
  const bool names = withDetails && mac_.system_.screenRecording;
  // Rows are gathered source by source, and that order matters: the stable sort at the end keeps
  // it among rows of one level. Filtering does not depend on `withDetails`, so both kinds of list
  // hold the same windows in the same order.
  std::vector<Listed> rows;
  rows.reserve(mac_.ownOrder_.size() + mac_.zOrder_.size() + 2);
  // The program's own panels, by level and then their order.
  for (int number : mac_.ownOrder_) {
    // at() throws on a missing key, so each number in ownOrder_ must have an entry in ownWindows_.
    // addOwnWindow and removeOwnWindow change the two together for this reason.
    const auto& e = mac_.ownWindows_.at(number);
    const auto& s = e.state;
    // An empty set of Spaces stands for all of them. Otherwise one shown Space is enough: a custom
    // one shown through SLSShowSpaces, or the current Space of some display.
    bool onSpace = e.spaces.empty();
    for (auto space : e.spaces)
      onSpace = onSpace || mac_.shownCustomSpaces_.count(space) ||
                std::any_of(mac_.displays_.begin(), mac_.displays_.end(),
                            [&](const DisplayState& d) { return d.current == space; });
    // Being ordered in is the window server's own record, while `visible` comes from the state
    // last read from the panel; both must hold, along with the Space.
    const bool on = e.orderedIn && s.visible && onSpace;
    if (onScreenOnly && !on) continue;
    Listed row{
        s.level,     static_cast<std::uint32_t>(number), mac_.ownPid_, &kOwnName, s.alpha, {}, on,
        std::nullopt};
    if (withDetails) {
      // Panels report frames measured from the other vertical direction, so they are flipped about
      // the main display's height. The app windows' frames further down are used as they stand.
      row.bounds = base::flipped(s.frame, mac_.mainHeight());
      row.name = s.title;
    }
    rows.push_back(std::move(row));
  }
  // The colour panel, a window of the program's process while it is open.
  if (const SimColorPanel& panel = *mac_.colorPanel_;
      panel.exists() && (panel.isVisible() || !onScreenOnly)) {
    // A panel that exists but is closed still gets a row, marked off screen, unless the caller
    // asked for on-screen windows alone.
    Listed row{panel.level(),
               SimColorPanel::kWindowNumber,
               mac_.ownPid_,
               &kOwnName,
               1,
               {},
               panel.isVisible(),
               std::nullopt};
    if (withDetails) {
      row.bounds = base::flipped(SimColorPanel::kFrame, mac_.mainHeight());
      row.name = std::string("Colors");
    }
    rows.push_back(std::move(row));
  }
  // The Quick Look panel, a window of the program's process while it is
  // shown; off screen while another app is active, as panels hide then.
  if (const SimQuickLookPanel& quickLook = *mac_.quickLookPanel_;
      quickLook.isShown() && (mac_.quickLookIsKey() || !onScreenOnly)) {
    Listed row{quickLook.level(),
               static_cast<std::uint32_t>(quickLook.number()),
               mac_.ownPid_,
               &kOwnName,
               1,
               {},
               mac_.quickLookIsKey(),
               std::nullopt};
    if (withDetails) {
      // Taken without a flip, unlike the frames of the panels above.
      row.bounds = quickLook.frame();
      // The title is the last component of the shown path: "/tmp/a.png" gives "a.png".
      row.name = std::filesystem::path(quickLook.path()).filename().string();
    }
    rows.push_back(std::move(row));
  }
  // Built once, so that the loop over the windows finds each owner by pid without searching the
  // apps again.
  const std::map<std::int32_t, const AppState*> owners = mac_.runningAppsByPid();
  const auto ownerOf = [&owners](std::int32_t pid) -> const AppState* {
    const auto it = owners.find(pid);
    return it == owners.end() ? nullptr : it->second;
  };
  // zOrder_ runs from front to back, and each of its numbers must be in windows_, since at()
  // throws otherwise.
  for (auto number : mac_.zOrder_) {
    const auto& w = mac_.windows_.at(number);
    const AppState* owner = ownerOf(w.pid);
    const bool on = mac_.isOnScreen(w, owner);
    if (onScreenOnly && !on) continue;
    Listed row{w.layer, number, w.pid, &kNoName, w.alpha, w.frame, on, std::nullopt};
    if (withDetails) {
      // Where no running app has the window's pid, the owner stays the empty kNoName, which keeps
      // the pointer valid for copyWindowInfo.
      if (owner && w.pid > 0) row.owner = &owner->name;
      if (names) row.name = w.title;
    }
    rows.push_back(std::move(row));
  }
  if (const AppState* dockApp = mac_.app(platform::dock::kBundleIdentifier);
      dockApp && dockApp->running && !mac_.displays_.empty()) {
    const auto& d = mac_.dockDisplay();
    // A display without an entry in `strips` counts as 0, and the result is at least 4 points. On
    // a 1440 by 900 display at the origin, a strip of 70 gives the frame (0, 830, 1440, 70) at the
    // bottom, (0, 0, 70, 900) on the left and (1370, 0, 70, 900) on the right.
    const double h = std::max(mac_.dock_.strips.count(d.id) ? mac_.dock_.strips.at(d.id) : 0, 4.0);
    // The Dock's window lies along the edge its strip is on.
    base::Rect frame(d.frame.minX(), d.frame.maxY() - h, d.frame.width(), h);
    if (mac_.dock_.stripSide == platform::dock::kOrientationLeft)
      frame = base::Rect(d.frame.minX(), d.frame.minY(), h, d.frame.height());
    else if (mac_.dock_.stripSide == platform::dock::kOrientationRight)
      frame = base::Rect(d.frame.maxX() - h, d.frame.minY(), h, d.frame.height());
    // Level 20 is the one windowLevelForKey gives for kDock, so the two must change together.
    rows.push_back({20, kDockWindowNumber, dockApp->pid, &kDockName, 1, frame, true,
                    names ? std::optional<std::string>("Dock") : std::nullopt});
  }
  // An open context menu of a system process, and the desktop widgets.
  if (const auto& menu = mac_.systemMenu_) {
    // The menu's process may have no app entry; the row then carries the empty owner name. Its
    // level, 101, matches kPopUpMenu in windowLevelForKey.
    const AppState* owner = mac_.appByPid(menu->pid);
    rows.push_back({101, menu->window, menu->pid, owner ? &owner->name : &kNoName, 1, menu->frame,
                    true, std::nullopt});
  }
  // Widgets count as desktop elements and go away with kExcludeDesktopElements, as the desktop's
  // own row below does. A pid of 0 means there is no process to list them under.
  if (const std::int32_t widgetPid = mac_.widgetPid(); widgetPid && !excludeDesktop) {
    const AppState* owner = mac_.appByPid(widgetPid);
    for (const WidgetState& w : mac_.widgets_)
      rows.push_back({SimulatedMac::kWidgetLayer, w.number, widgetPid, &owner->name, 1, w.frame,
                      true, std::nullopt});
  }
  // The desktop row spans the first display alone, and needs Finder running to own it.
  if (!excludeDesktop && !mac_.displays_.empty()) {
    if (const AppState* finder = mac_.app("com.apple.finder"); finder && finder->running)
      rows.push_back({kDesktopLevel, kDesktopWindowNumber, finder->pid, &kFinderName, 1,
                      mac_.displays_.front().frame, true, std::nullopt});
  }
  // Higher levels come first. The sort has to be stable, since rows of equal level must keep the
  // front-to-back order in which they were gathered: with an own panel A at level 0, an app window
  // B at 0 and an own panel C at 3, gathered as A, C, B, the list becomes C, A, B.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Listed& a, const Listed& b) { return a.level > b.level; });
  return rows;
}

// The window argument is not used, so the list is never narrowed to the surroundings of one
// window. With nothing to list, the result is an empty array and not nullopt.
std::optional<platform::PlistArray> SimWindowServer::copyWindowInfo(std::uint32_t options,
                                                                    platform::CGWindowID) {
  std::vector<Listed> rows = listWindows(options, true);
  platform::PlistArray out;
  out.reserve(rows.size());
  for (Listed& r : rows)
    out.emplace_back(entry(r.number, r.level, r.pid, *r.owner, r.alpha, r.bounds, r.onScreen,
                           std::move(r.name)));
  return out;
}

// Gives the same windows in the same order as copyWindowInfo, but skips the work on names, owners
// and flipped frames.
std::vector<std::uintptr_t> SimWindowServer::windowNumbers(std::uint32_t options) {
  const std::vector<Listed> rows = listWindows(options, false);
  std::vector<std::uintptr_t> out;
  out.reserve(rows.size());
  for (const Listed& r : rows) out.push_back(r.number);
  return out;
}

// An unknown key gets the normal level, 0, instead of an error. The values decide the stacking in
// listWindows, which compares them with the levels that windows report.
int SimWindowServer::windowLevelForKey(int key) {
  switch (key) {
    case platform::windowlevelkey::kNormal:
      return 0;
    case platform::windowlevelkey::kFloating:
      return 3;
    case platform::windowlevelkey::kDock:
      return 20;
    case platform::windowlevelkey::kMainMenu:
      return 24;
    case platform::windowlevelkey::kStatus:
      return 25;
    case platform::windowlevelkey::kPopUpMenu:
      return 101;
    case platform::windowlevelkey::kScreenSaver:
      return 1000;
    default:
      return 0;
  }
}

// --- Displays ---

std::vector<platform::CGDirectDisplayID> SimWindowServer::activeDisplayList() {
  // Keeps the order of displays_, so the main display, which is its first element, leads the list.
  std::vector<platform::CGDirectDisplayID> out;
  for (const auto& d : mac_.displays_) out.push_back(d.id);
  return out;
}

// Returns 0 when no display is connected.
platform::CGDirectDisplayID SimWindowServer::mainDisplayID() {
  return mac_.displays_.empty() ? 0 : mac_.displays_.front().id;
}

// An unknown display yields the null rectangle, which callers can tell from a real frame with
// isNull().
base::Rect SimWindowServer::displayBounds(platform::CGDirectDisplayID display) {
  for (const auto& d : mac_.displays_)
    if (d.id == display) return d.frame;
  return base::Rect::null();
}

std::optional<std::string> SimWindowServer::displayUUID(platform::CGDirectDisplayID display) {
  for (const auto& d : mac_.displays_)
    if (d.id == display) return d.uuid;
  return std::nullopt;
}

// Frames that overlap can both hold the point, so the result may have several displays; a point
// outside them all gives an empty list.
std::vector<platform::CGDirectDisplayID> SimWindowServer::displaysWithPoint(base::Point p) {
  std::vector<platform::CGDirectDisplayID> out;
  for (const auto& d : mac_.displays_)
    if (d.frame.contains(p)) out.push_back(d.id);
  return out;
}

bool SimWindowServer::preflightScreenCaptureAccess() {
  // Counted whatever the answer is, and apart from captureRequests, so checks and real requests
  // can be told from each other.
  ++preflights;
  return mac_.system_.screenRecording;
}

bool SimWindowServer::requestScreenCaptureAccess() {
  ++captureRequests;
  // The system only asks; the answer comes from the user later (setPermission).
  return mac_.system_.screenRecording;
}

// --- The program's own windows ---

int SimWindowServer::addOwnWindow(platform::OwnWindow* window) {
  // Numbers come from a running counter and are not handed back by removeOwnWindow. The new entry
  // is ordered out and goes to the back, so it is listed as off screen until orderOwnWindow reads
  // its state. The raw pointer is kept and called later, so the window must stay alive until
  // removeOwnWindow.
  const int number = mac_.nextOwnWindow_++;
  mac_.ownWindows_[number] =
      OwnWindowEntry{.window = window, .state = {}, .orderedIn = false, .spaces = {}};
  mac_.ownOrder_.push_back(number);
  return number;
}

// Drops the number from the map and the order in one call; leaving it in ownOrder_ would make the
// next window list throw. A number that is not there changes nothing.
void SimWindowServer::removeOwnWindow(int number) {
  mac_.ownWindows_.erase(number);
  mac_.ownOrder_.erase(std::remove(mac_.ownOrder_.begin(), mac_.ownOrder_.end(), number),
                       mac_.ownOrder_.end());
}

// Takes the panel out of the order, refreshes its state, and puts it back at its new place. An
// unknown number is ignored.
void SimWindowServer::orderOwnWindow(int number, platform::WindowOrdering ordering,
                                     std::optional<int> relativeTo) {
  auto it = mac_.ownWindows_.find(number);
  if (it == mac_.ownWindows_.end()) return;
  auto& order = mac_.ownOrder_;
  order.erase(std::remove(order.begin(), order.end(), number), order.end());
  // Read before anything else is decided, because the choice of Space below depends on the panel's
  // present frame and collection behaviour.
  it->second.state = it->second.window->ownWindowState();
  if (ordering == platform::WindowOrdering::out) {
    // The panel keeps its Spaces while it is out. When it is ordered in again the set is no longer
    // empty, so it returns to its earlier Space and not to the one current by then.
    it->second.orderedIn = false;
    order.push_back(number);
    return;
  }
  const auto& state = it->second.state;
  if (!it->second.orderedIn && it->second.spaces.empty() &&
      !(state.collectionBehavior & kCanJoinAllSpaces)) {
    // A window that does not join all Spaces lands on the current Space of its display.
    const base::Rect global = base::flipped(state.frame, mac_.mainHeight());
    // The display is found from the middle of the flipped frame, so a panel that straddles two
    // displays belongs to the one holding its centre.
    it->second.spaces.insert(mac_.currentSpaceOfDisplay(mac_.displayForPoint(global.mid())));
  }
  it->second.orderedIn = true;
  // Taken after the erase above, which would have made an earlier iterator invalid.
  auto at = order.begin();
  if (relativeTo) {
    // With the order 5, 7, placing 9 above 5 gives 9, 5, 7, and below 5 gives 5, 9, 7. If the
    // relative window is not in the list, `at` is the end and the panel goes to the back.
    at = std::find(order.begin(), order.end(), *relativeTo);
    if (at != order.end() && ordering == platform::WindowOrdering::below) ++at;
  }
  order.insert(at, number);
}

// Refreshes the stored state alone; the panel's place in the order and its Spaces stay as they
// are.
void SimWindowServer::ownWindowChanged(int number) {
  // The program tells of a change on the main thread: the state is read here
  // and not later from the window-list readers' threads.
  if (auto it = mac_.ownWindows_.find(number); it != mac_.ownWindows_.end())
    it->second.state = it->second.window->ownWindowState();
}

// An empty optional takes the picture away.
void SimWindowServer::setDragPicture(std::optional<platform::DragPicture> picture) {
  mac_.dragPicture_ = std::move(picture);
}

// Looks among the app windows first and then among the program's own, so the two must not share
// numbers. An unknown window gives an empty list. Because the Spaces pass through a set, they come
// out in ascending order.
std::vector<std::uint64_t> SimWindowServer::spacesOfWindow(std::uint32_t number, int mask) {
  std::set<std::uint64_t> found;
  // Collects the Spaces that belong to displays; custom ones are not among them, so a window with
  // an empty set is not reported on a custom Space.
  auto all = [&] {
    std::set<std::uint64_t> s;
    for (const auto& d : mac_.displays_)
      for (const auto& sp : d.spaces) s.insert(sp.id);
    return s;
  };
  if (auto w = mac_.windows_.find(number); w != mac_.windows_.end()) {
    found = w->second.spaces.empty() ? all() : w->second.spaces;
  } else if (auto o = mac_.ownWindows_.find(static_cast<int>(number));
             o != mac_.ownWindows_.end()) {
    found = o->second.spaces.empty() ? all() : o->second.spaces;
  }
  std::vector<std::uint64_t> out;
  // For a window on Spaces 3 and 12, where 12 is custom, mask 7 gives 3 alone and mask 0xFF gives
  // both.
  for (auto s : found) {
    // Mask 7 asks for the managed Spaces (desktops and full-screen); 0xFF for every Space.
    if ((mask & 0xFF) == 0xFF || !mac_.customSpaces_.count(s)) out.push_back(s);
  }
  return out;
}

// --- Spaces ---

platform::PlistValue SimSpaces::managedDisplaySpaces() {
  auto spaceEntry = [&](const SpaceState& s) {
    platform::PlistDict e{{platform::spacekey::kID64, static_cast<std::int64_t>(s.id)},
                          {platform::spacekey::kType, s.type},
                          {platform::spacekey::kUUID, fmt::format("SPACE-{}", s.id)}};
    // The owner's pid is added if the full-screen window still exists; a stale number leaves the
    // key out.
    if (s.fullScreenWindow) {
      if (auto w = mac_.windows_.find(*s.fullScreenWindow); w != mac_.windows_.end())
        e[platform::spacekey::kPid] = w->second.pid;
    }
    // Tiles of a split Space are described by id and type 0 inside a nested dictionary, and a
    // Space without tiles has no such key.
    if (!s.tiles.empty()) {
      platform::PlistArray tiles;
      for (auto t : s.tiles)
        tiles.push_back(
            platform::PlistDict{{platform::spacekey::kID64, static_cast<std::int64_t>(t)},
                                {platform::spacekey::kType, 0}});
      e[platform::spacekey::kTileLayoutManager] =
          platform::PlistDict{{platform::spacekey::kTileSpaces, tiles}};
    }
    return platform::PlistValue(e);
  };
  platform::PlistArray out;
  for (const auto& d : mac_.displays_) {
    platform::PlistArray spaces;
    // Stays a default value if no Space of the display has the id in `current`.
    platform::PlistValue current;
    for (const auto& s : d.spaces) {
      spaces.push_back(spaceEntry(s));
      if (s.id == d.current) current = spaceEntry(s);
    }
    out.push_back(platform::PlistDict{
        {platform::spacekey::kDisplayIdentifier,
         mac_.system_.separateSpaces ? d.uuid : std::string(platform::spacekey::kMainDisplay)},
        {platform::spacekey::kSpaces, spaces},
        {platform::spacekey::kCurrentSpace, current}});
    // With shared Spaces the first display's set speaks for all displays, under the kMainDisplay
    // identifier instead of a UUID, so the array has at most one element.
    if (!mac_.system_.separateSpaces) break;  // one shared set
  }
  return platform::PlistValue(out);
}

// The active Space is the current one of the display under the pointer, whichever app is active.
// The pointer is flipped first, as orderOwnWindow does with a panel's frame, before the display is
// looked up.
platform::SpaceID SimSpaces::activeSpace() {
  const base::Point global = base::flipped(mac_.pointer_, mac_.mainHeight());
  return mac_.currentSpaceOfDisplay(mac_.displayForPoint(global));
}

// Mask 0xFF keeps custom Spaces in the answer.
std::vector<platform::SpaceID> SimSpaces::spacesForWindow(std::uint32_t window) {
  return mac_.windowServer_->spacesOfWindow(window, 0xFF);
}

// Lists the program's own panels first, in their order, and then the app windows from front to
// back; levels play no part here.
std::vector<std::uint64_t> SimSpaces::windowsOnSpace(std::uint64_t space) {
  std::vector<std::uint64_t> out;
  for (int number : mac_.ownOrder_) {
    const auto& e = mac_.ownWindows_.at(number);
    // A panel with an empty set is on each managed Space but not on a custom one, which it has to
    // be added to by name.
    if (e.spaces.empty() ? !mac_.customSpaces_.count(space) : e.spaces.count(space) != 0)
      out.push_back(static_cast<std::uint64_t>(number));
  }
  // The app windows on the Space, found in one walk over the windows and
  // then put in front-to-back order.
  std::vector<std::uint32_t> members;
  // The binary search below needs `members` in ascending order, so this walk must visit windows_
  // by rising number. With members 4 and 9 and the z-order 9, 6, 4, the result is 9, 4.
  for (const auto& [number, w] : mac_.windows_)
    if (w.spaces.count(space)) members.push_back(number);
  if (members.empty()) return out;
  for (auto number : mac_.zOrder_)
    if (std::binary_search(members.begin(), members.end(), number)) out.push_back(number);
  return out;
}

// --- Private functions ---

void SimulatedMac::registerPrivateFunctions() {
  namespace sym = platform::sym;
  // The functions below ignore the connection they are given, so this value merely has to stay the
  // same between calls.
  constexpr platform::CGSConnectionID kConnection = 0x5A5A;
  // The lambdas stored here capture `this` and must not be called once this object is gone. They
  // reach spaces_, windowServer_ and accessibility_ when called, so those need to exist by the
  // first call and not yet at registration.
  auto& t = symbols_;

  // The Dock.
  t.provide(sym::CoreDockGetTileSize, std::function<float()>([this] {
              // Turns a tile size into a fraction of the range from 16 to 128, with a quarter
              // pixel added: size 72 gives (72.25 - 16) / 112, about 0.502.
              return static_cast<float>((dock_.tileSize + 0.25 - 16) / 112);
            }));
  t.provide(sym::CoreDockSetTileSize, std::function<void(int, float)>([this](int, float size) {
              // NaN and infinity are dropped before they reach the conversion to pixels.
              if (!std::isfinite(size)) return;
              // The setters pass their change to applyDockSetting instead of writing dock_
              // directly. The lambda holds the argument by reference, so it has to run before this
              // call returns.
              applyDockSetting([&] { dock_.tileSize = dockTilePixels(size); });
            }));
  t.provide(sym::CoreDockGetAutoHideEnabled,
            std::function<bool()>([this] { return dock_.autoHide; }));
  t.provide(sym::CoreDockSetAutoHideEnabled, std::function<void(bool)>([this](bool on) {
              applyDockSetting([&] { dock_.autoHide = on; });
            }));
  t.provide(sym::CoreDockGetOrientationAndPinning,
            std::function<void(std::int32_t*, std::int32_t*)>([this](auto* o, auto* p) {
              // Either pointer may be null when the caller wants just one of the two values.
              if (o) *o = dock_.orientation;
              if (p) *p = dock_.pinning;
            }));
  t.provide(sym::CoreDockSetOrientationAndPinning,
            std::function<void(std::int32_t, std::int32_t)>([this](std::int32_t o, std::int32_t p) {
              // An edge or a place the Dock does not know is ignored.
              if (!isDockEdge(o, p)) return;
              // Edge and pinning change inside one call, so the pair that was checked together is
              // also applied together.
              applyDockSetting([&] {
                dock_.orientation = o;
                dock_.pinning = p;
              });
            }));
  t.provide(sym::CoreDockIsMagnificationEnabled,
            std::function<bool()>([this] { return dock_.magnification; }));
  t.provide(sym::CoreDockSetMagnificationEnabled, std::function<void(bool)>([this](bool on) {
              applyDockSetting([&] { dock_.magnification = on; });
            }));

  // Connections and Spaces.
  t.provide(sym::CGSMainConnectionID,
            std::function<platform::CGSConnectionID()>([] { return kConnection; }));
  t.provide(sym::SLSNewConnection,
            std::function<platform::CGError(int, platform::CGSConnectionID*)>(
                [](int, platform::CGSConnectionID* out) {
                  // Differs from the main connection's id, so a caller can tell the two apart.
                  // Success is reported even when there is nowhere to write the id.
                  if (out) *out = kConnection + 1;
                  return 0;
                }));
  t.provide(sym::CGSCopyManagedDisplaySpaces,
            std::function<std::optional<platform::PlistValue>(platform::CGSConnectionID)>(
                [this](platform::CGSConnectionID) {
                  return std::optional<platform::PlistValue>(spaces_->managedDisplaySpaces());
                }));
  t.provide(sym::SLSCopyWindowsWithOptionsAndTags,
            std::function<std::optional<platform::PlistValue>(
                platform::CGSConnectionID, std::uint32_t, const platform::PlistValue&,
                std::uint32_t, std::uint64_t*, std::uint64_t*)>(
                [this](platform::CGSConnectionID, std::uint32_t, const platform::PlistValue& ids,
                       std::uint32_t, std::uint64_t*,
                       std::uint64_t*) -> std::optional<platform::PlistValue> {
                  // Anything that is not an array of numbers gives nullopt, whereas a valid array
                  // whose Spaces hold no windows gives an empty array.
                  auto list = platform::readNumberArray(ids);
                  if (!list) return std::nullopt;
                  // Merges the Spaces in the order asked for and keeps the first sighting of a
                  // window: 9, 4 on one Space and 4, 7 on the next give 9, 4, 7.
                  std::vector<std::uint64_t> out;
                  for (auto space : *list)
                    for (auto n : spaces_->windowsOnSpace(space))
                      if (std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
                  return platform::numberArray(out);
                }));
  t.provide(
      sym::SLSCopySpacesForWindows,
      std::function<std::optional<platform::PlistValue>(platform::CGSConnectionID, int,
                                                        const platform::PlistValue&)>(
          [this](platform::CGSConnectionID, int mask,
                 const platform::PlistValue& ids) -> std::optional<platform::PlistValue> {
            auto list = platform::readNumberArray(ids);
            if (!list) return std::nullopt;
            // The union over the windows, without duplicates. The mask is applied to each window
            // in spacesOfWindow, so custom Spaces are already dropped here if it does not ask for
            // them.
            std::vector<std::uint64_t> out;
            for (auto w : *list)
              for (auto s : windowServer_->spacesOfWindow(static_cast<std::uint32_t>(w), mask))
                if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
            return platform::numberArray(out);
          }));
  t.provide(sym::SLSSpaceCreate, std::function<std::uint64_t(platform::CGSConnectionID, int, int)>(
                                     [this](platform::CGSConnectionID, int, int) {
                                       // A new custom Space is registered but not shown: windows
                                       // on it count as off screen until SLSShowSpaces adds it to
                                       // shownCustomSpaces_, unless another of their Spaces is
                                       // showing.
                                       const std::uint64_t id = newSpaceId();
                                       customSpaces_.insert(id);
                                       return id;
                                     }));
  // Accepted without effect; the level of a Space does not enter the sort in listWindows.
  t.provide(sym::SLSSpaceSetAbsoluteLevel,
            std::function<void(platform::CGSConnectionID, std::uint64_t, int)>(
                [](platform::CGSConnectionID, std::uint64_t, int) {}));
  t.provide(sym::SLSShowSpaces,
            std::function<void(platform::CGSConnectionID, const platform::PlistValue&)>(
                [this](platform::CGSConnectionID, const platform::PlistValue& ids) {
                  // Ids that SLSSpaceCreate did not hand out are skipped, so a display's Space
                  // cannot be made current this way.
                  if (auto list = platform::readNumberArray(ids))
                    for (auto s : *list)
                      if (customSpaces_.count(s)) shownCustomSpaces_.insert(s);
                }));
  // Builds the add and the remove function from one body. `add` is captured by value because the
  // returned function outlives this call.
  auto membership = [this](bool add) {
    return std::function<void(platform::CGSConnectionID, const platform::PlistValue&,
                              const platform::PlistValue&)>(
        [this, add](platform::CGSConnectionID, const platform::PlistValue& windows,
                    const platform::PlistValue& spaces) {
          auto ws = platform::readNumberArray(windows);
          auto ss = platform::readNumberArray(spaces);
          // Both arguments must be number arrays; otherwise no window is touched.
          if (!ws || !ss) return;
          for (auto n : *ws) {
            // Points at the live set of an app window or of an own panel, so the edits below take
            // effect in place. Numbers found in neither map are passed over.
            std::set<std::uint64_t>* set = nullptr;
            if (auto w = windows_.find(static_cast<std::uint32_t>(n)); w != windows_.end())
              set = &w->second.spaces;
            else if (auto o = ownWindows_.find(static_cast<int>(n)); o != ownWindows_.end())
              set = &o->second.spaces;
            if (!set) continue;
            for (auto s : *ss) {
              if (add) {
                // A Space must exist, on a display or as a custom one, before a window can join
                // it. Removal needs no such check, since erasing an absent id does nothing.
                if (displayOfSpace(s) || customSpaces_.count(s)) set->insert(s);
              } else {
                set->erase(s);
              }
            }
          }
        });
  };
  t.provide(sym::SLSAddWindowsToSpaces, membership(true));
  t.provide(sym::SLSRemoveWindowsFromSpaces, membership(false));
  t.provide(sym::CGSGetActiveSpace,
            std::function<std::uint64_t(platform::CGSConnectionID)>(
                [this](platform::CGSConnectionID) { return spaces_->activeSpace(); }));
  // The front process of a Space is not recorded; the call is accepted and has no effect.
  t.provide(
      sym::SLSSpaceSetFrontPSN,
      std::function<void(platform::CGSConnectionID, std::uint64_t, platform::ProcessSerialNumber)>(
          [](platform::CGSConnectionID, std::uint64_t, platform::ProcessSerialNumber) {}));
  t.provide(sym::CGSHWCaptureWindowList,
            std::function<std::optional<std::vector<platform::ImageRef>>(
                platform::CGSConnectionID, const std::uint32_t*, std::uint32_t, std::uint32_t)>(
                [this](platform::CGSConnectionID, const std::uint32_t* numbers, std::uint32_t count,
                       std::uint32_t) -> std::optional<std::vector<platform::ImageRef>> {
                  // A missing permission gives nullopt, which differs from the empty list returned
                  // when none of the numbers is known.
                  if (!system_.screenRecording || !numbers) return std::nullopt;
                  std::vector<platform::ImageRef> out;
                  for (std::uint32_t i = 0; i < count; ++i) {
                    auto w = windows_.find(numbers[i]);
                    // Unknown numbers are skipped, and so are the program's own panels, which are
                    // not in windows_. The result can therefore be shorter than `count`, and its
                    // positions need not match those of `numbers`.
                    if (w == windows_.end()) continue;
                    // Points become pixels at the scale of the window's display, with the fraction
                    // cut off: 100.7 points at 2x give 201 pixels. The lower limit of 1 matters
                    // because windowPicture returns null for a side of 0.
                    const double scale = windowScale(numbers[i]);
                    out.push_back(windowPicture(
                        numbers[i], std::max(1, static_cast<int>(w->second.frame.width() * scale)),
                        std::max(1, static_cast<int>(w->second.frame.height() * scale))));
                  }
                  return out;
                }));
  t.provide(sym::CGWindowListCreate,
            std::function<std::optional<std::vector<std::uintptr_t>>(std::uint32_t, std::uint32_t)>(
                [this](std::uint32_t options,
                       std::uint32_t) -> std::optional<std::vector<std::uintptr_t>> {
                  // Works without the screen recording permission, as the list holds numbers and
                  // no titles. The second argument is ignored.
                  return windowServer_->windowNumbers(options);
                }));

  // Mission Control's hot keys.
  t.provide(sym::CGSIsSymbolicHotKeyEnabled, std::function<bool(int)>([](int key) {
              // Just the two keys for moving between Spaces are reported as enabled.
              return key == platform::hotkey::kSpaceLeft || key == platform::hotkey::kSpaceRight;
            }));
  t.provide(sym::CGSGetSymbolicHotKeyValue,
            std::function<platform::CGError(int, std::uint16_t*, std::uint16_t*, std::uint64_t*)>(
                [](int key, std::uint16_t* equivalent, std::uint16_t* code, std::uint64_t* flags) {
                  // Other keys return an error and leave the caller's variables as they were.
                  if (key != platform::hotkey::kSpaceLeft && key != platform::hotkey::kSpaceRight)
                    return 1011;
                  if (equivalent) *equivalent = 0xFFFF;
                  // 123 and 124 are the virtual key codes of the left and right arrow keys.
                  if (code) *code = key == platform::hotkey::kSpaceLeft ? 123 : 124;
                  if (flags) *flags = kHotKeyFlags;
                  return 0;
                }));

  // The process manager.
  t.provide(sym::GetProcessForPID,
            std::function<platform::OSStatus(std::int32_t, platform::ProcessSerialNumber*)>(
                [this](std::int32_t pid, platform::ProcessSerialNumber* psn) {
                  // The program's own pid is accepted beside those of the known apps.
                  if (!appByPid(pid) && pid != ownPid_) return -600;  // procNotFound
                  // The pid travels in the low half of the serial number: pid 501 becomes {0,
                  // 501}. SLPSSetFrontProcessWithOptions reads it back from there, so the two must
                  // agree.
                  if (psn) *psn = {0, static_cast<std::uint32_t>(pid)};
                  return 0;
                }));
  t.provide(
      sym::SLPSSetFrontProcessWithOptions,
      std::function<platform::CGError(const platform::ProcessSerialNumber*, std::uint32_t,
                                      std::uint32_t)>(
          [this](const platform::ProcessSerialNumber* psn, std::uint32_t window, std::uint32_t) {
            // A null serial number or an unknown process fails here, before any state has changed.
            if (!psn) return 1001;
            AppState* a = appByPid(static_cast<std::int32_t>(psn->lowLongOfPSN));
            if (!a) return 1001;
            // The app is unhidden before it is made frontmost and before its window's visibility
            // is tested below.
            if (a->hidden) setHidden(a->bundle, false);
            // The app comes forward as the active app: the program is no longer it.
            programActive_ = false;
            setFrontmost(a->pid);
            // A window number that is not known, such as 0, is no error: the app still comes
            // forward and the stacking order stays.
            if (auto w = windows_.find(window); w != windows_.end()) {
              zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), window), zOrder_.end());
              zOrder_.insert(zOrder_.begin(), window);
              // Switches Spaces when the raised window is on none that is showing. The set is
              // ordered, so a window on Spaces 4 and 9 leads to 4. An empty set needs no switch.
              if (!w->second.spaces.empty() && !isOnScreen(w->second))
                switchToSpace(*w->second.spaces.begin(), true);
            }
            return 0;
          }));
  // Event records are accepted and dropped, and success is returned.
  t.provide(
      sym::SLPSPostEventRecordTo,
      std::function<platform::CGError(const platform::ProcessSerialNumber*,
                                      const platform::EventRecord*)>(
          [](const platform::ProcessSerialNumber*, const platform::EventRecord*) { return 0; }));

  // Accessibility.
  t.provide(sym::AXUIElementGetWindow,
            std::function<platform::AXError(const platform::AXElement&, std::uint32_t*)>(
                [this](const platform::AXElement& e, std::uint32_t* n) {
                  return accessibility_->windowOf(e, n);
                }));
  t.provide(sym::AXUIElementCreateWithRemoteToken,
            std::function<std::optional<platform::AXElement>(const platform::PlistData&)>(
                [this](const platform::PlistData& token) {
                  return accessibility_->createWithRemoteToken(token);
                }));

  // The bridged move operation: moves windows onto one managed Space.
  platform::RuntimeClass move;
  move.name = sym::kBridgedMoveOperationClass;
  // Works in two steps: the init method checks its arguments and returns a second object, and that
  // object's perform method does the move. Nothing moves until perform is called.
  move.alloc = [this]() -> std::shared_ptr<platform::RuntimeObject> {
    auto object = std::make_shared<platform::RuntimeObject>();
    object->addMethod<platform::BridgedMoveInit>(
        sym::kBridgedMoveInitSelector,
        [this](const platform::PlistValue& windows,
               std::uint64_t space) -> std::shared_ptr<platform::RuntimeObject> {
          auto ws = platform::readNumberArray(windows);
          // The target must be a Space of some display, so a custom Space gives null just as an
          // unreadable window list does.
          if (!ws || !displayOfSpace(space)) return nullptr;
          auto op = std::make_shared<platform::RuntimeObject>();
          op->addMethod<platform::BridgedMovePerform>(
              sym::kBridgedMovePerformSelector, [this, numbers = *ws, space] {
                // The numbers were copied at init, and a window may have closed since, so each one
                // is looked up again. Own panels are not in windows_ and are left alone.
                for (auto n : numbers)
                  if (windows_.count(static_cast<std::uint32_t>(n)))
                    moveWindow(static_cast<std::uint32_t>(n), std::nullopt, space);
              });
          return op;
        });
    return object;
  };
  t.provideClass(move);

  // Core Animation's filter class: a Gaussian blur is the filter type the program asks for.
  platform::RuntimeClass filter;
  filter.name = sym::kFilterClass;
  filter.alloc = []() -> std::shared_ptr<platform::RuntimeObject> {
    auto object = std::make_shared<platform::RuntimeObject>();
    object->addMethod<platform::FilterWithType>(
        sym::kFilterWithTypeSelector,
        [](const std::string& type) -> std::shared_ptr<platform::RuntimeObject> {
          // Other filter types give null, so a caller can see that the filter is not available.
          // The object returned for a blur carries no methods.
          if (type != "gaussianBlur") return nullptr;
          return std::make_shared<platform::RuntimeObject>();
        });
    return object;
  };
  t.provideClass(filter);
}

}  // namespace sim
