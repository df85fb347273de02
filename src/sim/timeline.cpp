// The scenario's timeline, carried out on the scheduler's clock, and the
// state dump.

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "base/scheduler.h"
#include "sim/mac.h"

#include "sim/apple_events.h"
#include "sim/services.h"
#include "sim/timeline_fields.h"
#include "ui/bitmap.h"

namespace sim {

namespace {}  // namespace

using nlohmann::json;

namespace {

// Carries out a scenario's timed actions on the simulated Mac and reports the Mac's state as JSON.
// scheduleTimeline posts one task per action; the task calls perform, which picks a branch by the
// action's name, reads its fields and calls the matching method. Field readers throw a
// ScenarioError that names the place of the mistake, and the task stores the message in
// timelineErrors_, so one bad action doesn't keep later ones from running. Actions that no branch
// knows go to hook_. dump gathers the resulting state, those errors included.
std::string field(const TimelineAction& a, const char* key) {
  auto it = a.fields.find(key);
  if (it == a.fields.end())
    throw ScenarioError(fmt::format("{}: missing key \"{}\"", a.place, key));
  if (!it->is_string()) throw ScenarioError(fmt::format("{}.{}: expected a string", a.place, key));
  return it->get<std::string>();
}

// A missing key gives nullopt, so callers can tell "not given" from a bad value, which throws.
std::optional<std::uint64_t> spaceField(const TimelineAction& a) {
  auto it = a.fields.find("space");
  if (it == a.fields.end()) return std::nullopt;
  // Read as signed for the test, so that a negative number is refused here and not turned into a
  // huge unsigned id below.
  if (!it->is_number_integer() || it->get<std::int64_t>() <= 0)
    throw ScenarioError(fmt::format("{}.space: expected a Space id", a.place));
  return it->get<std::uint64_t>();
}

// "keys": the names of the modifier keys held down; none or [] lets them go.
std::uint64_t modifierKeysField(const TimelineAction& a) {
  static const std::map<std::string, std::uint64_t> kKeys{
      {"shift", platform::modifier::kShift},
      {"control", platform::modifier::kControl},
      {"option", platform::modifier::kOption},
      {"command", platform::modifier::kCommand},
      {"function", platform::modifier::kFunction}};
  std::uint64_t flags = 0;
  const auto it = a.fields.find("keys");
  if (it == a.fields.end()) return flags;
  // Builds the exception without throwing it, so the three failures below (not a list, not a
  // string, an unknown name) share one message.
  const auto bad = [&] {
    return ScenarioError(
        fmt::format("{}.keys: expected a list of \"shift\", \"control\", \"option\", \"command\", "
                    "\"function\"",
                    a.place));
  };
  if (!it->is_array()) throw bad();
  for (const auto& key : *it) {
    // An entry that isn't a string is treated as a name not found, which leaves one test for both
    // cases.
    const auto k = key.is_string() ? kKeys.find(key.get<std::string>()) : kKeys.end();
    if (k == kKeys.end()) throw bad();
    // Combined with OR, so order and repeats don't matter: ["shift", "shift"] equals ["shift"].
    flags |= k->second;
  }
  return flags;
}

// "alert" given in steps: {"text": ..., "tokens": [...], "removeTokens": [...],
// "addTokens": [...], "button": ...}, each optional.
SimulatedMac::AlertAnswer alertAnswerField(const TimelineAction& a) {
  // Checking names against this set first is what lets the last else below stand for "addTokens".
  // A new key needs both an entry here and a branch of its own.
  static const std::set<std::string> kKeys{"button", "text", "tokens", "removeTokens", "addTokens"};
  // Expects "alert" to be present and an object; perform checks both before calling.
  const json& value = a.fields.at("alert");
  SimulatedMac::AlertAnswer answer;
  answer.place = a.place;
  for (const auto& [key, v] : value.items()) {
    const std::string place = fmt::format("{}.alert.{}", a.place, key);
    if (!kKeys.contains(key))
      throw ScenarioError(fmt::format("{}.alert: unknown key \"{}\"", a.place, key));
    if (key == "button" || key == "text") {
      if (!v.is_string()) throw ScenarioError(fmt::format("{}: expected a string", place));
      (key == "button" ? answer.button : answer.text) = v.get<std::string>();
      continue;
    }
    // From here the key is one of the three token lists. The names are gathered in full before
    // they are stored, so a bad entry throws with that list still unset in the answer.
    std::vector<std::string> names;
    if (!v.is_array()) throw ScenarioError(fmt::format("{}: expected a list of strings", place));
    for (const auto& name : v) {
      if (!name.is_string())
        throw ScenarioError(fmt::format("{}: expected a list of strings", place));
      names.push_back(name.get<std::string>());
    }
    if (key == "tokens")
      answer.tokens = std::move(names);
    else if (key == "removeTokens")
      answer.removeTokens = std::move(names);
    else
      answer.addTokens = std::move(names);
  }
  return answer;
}

}  // namespace

// Posts every action at once, each at its own offset from the moment of this call. A second call
// would post them all again.
void SimulatedMac::scheduleTimeline() {
  // Copies: the timeline outlives nothing but the Mac.
  auto& s = base::Scheduler::current();
  // Read once, so that all offsets share one origin: an action with an `at` of 1.5 is due 1.5
  // seconds after this instant.
  const base::Instant start = s.now();
  for (const auto& action : timelineActions_) {
    s.postAt(
        s.mainThread(),
        [this, alive = std::weak_ptr<bool>(alive_), action] {
          // The task holds a plain `this`, so the weak pointer must be tested first:
          // timelineStopped_ can't be read once the Mac is gone. Stopping the timeline leaves the
          // tasks posted, and they return here.
          if (!alive.lock() || timelineStopped_) return;
          // Every failure names its action ("timeline[3]: ..."), whichever
          // layer found it.
          const auto record = [this, &action](const std::string& message) {
            // A message that already starts with the place is kept, such as "timeline[3].to:
            // expected [x, y]"; another, such as a JSON library error, gets "timeline[3]: " put in
            // front. The search from position 0 matches at the start of the text alone.
            timelineErrors_.push_back(message.rfind(action.place + ":", 0) == 0 ||
                                              message.rfind(action.place + ".", 0) == 0
                                          ? message
                                          : fmt::format("{}: {}", action.place, message));
          };
          // Nothing derived from std::exception leaves the task, so the scheduler goes on with the
          // next one.
          try {
            perform(action);
          } catch (const ScenarioError& e) {
            record(e.what());
          } catch (const std::exception& e) {
            record(e.what());
          }
        },
        start + base::Seconds(action.at));
  }
}

// Runs one action now, and throws when a field is missing or malformed. The perform... helpers
// near the end of the chain are called as conditions: a true result means the helper recognised
// the action and dealt with it, so calling one already has its effect. A new action name must be
// tested before the final else, or it goes to the hook.
void SimulatedMac::perform(const TimelineAction& a) {
  const std::string& what = a.action;
  // A lambda, so "bundle" and "title" are demanded just by the branches that act on a window. It
  // never returns an empty result: no match throws.
  auto windowOf = [&]() {
    const std::string bundle = field(a, "bundle");
    const std::string title = field(a, "title");
    auto number = findWindow(bundle, title);
    if (!number)
      throw ScenarioError(fmt::format("{}: \"{}\" has no window \"{}\"", a.place, bundle, title));
    return *number;
  };
  if (what == "launch") {
    launch(field(a, "bundle"));
  } else if (what == "terminate") {
    terminate(field(a, "bundle"), boolField(a, "force", false));
  } else if (what == "hide" || what == "unhide") {
    setHidden(field(a, "bundle"), what == "hide");
  } else if (what == "activate") {
    activate(field(a, "bundle"));
  } else if (what == "openWindow") {
    ScenarioWindow w;
    // Optional here, unlike in windowOf. A title that isn't a string makes the JSON library throw,
    // and the task adds the place to that message.
    w.title = a.fields.value("title", std::string());
    if (a.fields.contains("frame")) w.frame = rectFromJSON(a.fields["frame"], a.place + ".frame");
    w.space = spaceField(a);
    w.minimized = boolField(a, "minimized", false);
    // Runs after the other fields have been read, so a malformed one throws before any window
    // opens.
    openWindow(field(a, "bundle"), w);
  } else if (what == "closeWindow") {
    closeWindow(windowOf());
  } else if (what == "redrawWindow") {
    redrawWindow(windowOf());
  } else if (what == "minimize" || what == "unminimize") {
    setMinimized(windowOf(), what == "minimize");
  } else if (what == "moveWindow") {
    // An empty frame or Space tells moveWindow that the action didn't give one.
    std::optional<base::Rect> frame;
    if (a.fields.contains("frame")) frame = rectFromJSON(a.fields["frame"], a.place + ".frame");
    moveWindow(windowOf(), frame, spaceField(a));
  } else if (what == "fullScreen") {
    setFullScreen(windowOf(), boolField(a, "on", true));
  } else if (what == "switchSpace") {
    auto space = spaceField(a);
    // A missing "space" and an id that no display owns get the same message.
    if (!space || !displayOfSpace(*space))
      throw ScenarioError(fmt::format("{}: no such Space", a.place));
    switchToSpace(*space, true);
  } else if (what == "movePointer") {
    auto to = a.fields.find("to");
    // The order matters: the iterator is tested before it is followed, and the array and its size
    // before the elements are indexed.
    if (to == a.fields.end() || !to->is_array() || to->size() != 2 || !(*to)[0].is_number() ||
        !(*to)[1].is_number())
      throw ScenarioError(fmt::format("{}.to: expected [x, y]", a.place));
    movePointer({(*to)[0].get<double>(), (*to)[1].get<double>()});
  } else if (what == "setPermission") {
    // Stays empty when the key is missing, so the three settings can be changed separately.
    std::optional<platform::AutomationConsent> automation;
    if (a.fields.contains("automation")) {
      const auto& v = a.fields["automation"];
      // true is granted, false is denied, and a value of another type, null for instance, means
      // undecided.
      if (v.is_boolean())
        automation = v.get<bool>() ? platform::AutomationConsent::granted
                                   : platform::AutomationConsent::denied;
      else
        automation = platform::AutomationConsent::undecided;
    }
    // boolField runs just when the key is there, so its fallback is never used; a missing key
    // leaves the optional empty.
    std::optional<bool> ax, sr;
    if (a.fields.contains("accessibility")) ax = boolField(a, "accessibility", true);
    if (a.fields.contains("screenRecording")) sr = boolField(a, "screenRecording", true);
    setPermission(ax, sr, automation);
  } else if (what == "connectDisplay") {
    // Works on a copy without the action's own keys, so that parseDisplay gets just the display's
    // description.
    json spec = a.fields;
    spec.erase("at");
    spec.erase("do");
    // Filled in before parsing, because the counter update below reads the id back from the same
    // object.
    if (!spec.contains("id")) spec["id"] = nextDisplay_;
    connectDisplay(parseDisplay(spec, a.place));
    // Moves past the id just used but never backwards: with nextDisplay_ at 3, an id of 7 makes it
    // 8 and an id of 1 leaves it at 3. A throw from parseDisplay or connectDisplay leaves the
    // counter alone.
    nextDisplay_ = std::max<std::uint32_t>(nextDisplay_, spec["id"].get<std::uint32_t>() + 1);
  } else if (what == "disconnectDisplay") {
    auto id = a.fields.find("id");
    if (id == a.fields.end() || !id->is_number_integer())
      throw ScenarioError(fmt::format("{}.id: expected a display number", a.place));
    disconnectDisplay(id->get<std::uint32_t>());
  } else if (what == "setDock") {
    json spec = a.fields;
    spec.erase("at");
    spec.erase("do");
    setDock(spec, a.place);
  } else if (what == "answer") {
    // One action may answer a menu, an alert and an open panel together. Each part is checked and
    // queued in turn, so a mistake in a later part leaves the earlier answers queued.
    if (a.fields.contains("menu")) {
      // An item's title, or a click on an item's view: {"view": kind, "at": [x, y]}.
      const auto& menu = a.fields["menu"];
      if (menu.is_object()) {
        const auto view = menu.find("view");
        const auto at = menu.find("at");
        if (view == menu.end() || !view->is_string() || at == menu.end() || !at->is_array() ||
            at->size() != 2 || !(*at)[0].is_number() || !(*at)[1].is_number())
          throw ScenarioError(fmt::format(
              "{}.menu: expected an item title or {{\"view\": kind, \"at\": [x, y]}}", a.place));
        queueMenuClick(
            {view->get<std::string>(), {(*at)[0].get<double>(), (*at)[1].get<double>()}});
      } else {
        queueMenuAnswer(field(a, "menu"));
      }
    }
    if (a.fields.contains("alert")) {
      // An object is a series of steps for the alert; a string is a button's title.
      const auto& alert = a.fields["alert"];
      if (alert.is_object())
        queueAlertAnswer(alertAnswerField(a));
      else if (alert.is_string())
        queueAlertAnswer(alert.get<std::string>());
      else
        throw ScenarioError(
            fmt::format("{}.alert: expected a button title or an object of steps", a.place));
    }
    if (a.fields.contains("openPanel")) {
      const auto& v = a.fields["openPanel"];
      std::vector<std::string> paths;
      const auto bad = [&a] {
        return ScenarioError(
            fmt::format("{}.openPanel: expected a path or a list of paths", a.place));
      };
      // Paths under the home folder unless absolute, as everywhere in a scenario.
      if (v.is_string())
        paths.push_back(homePath(v.get<std::string>()));
      else if (v.is_array())
        for (const auto& p : v) {
          if (!p.is_string()) throw bad();
          paths.push_back(homePath(p.get<std::string>()));
        }
      else
        throw bad();
      // A real panel chooses only among what exists.
      for (const auto& path : paths) {
        // The status is that of the link itself, so a link whose target is gone still counts as
        // existing. The error code keeps a failed lookup from throwing its own exception in place
        // of the message below.
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
          throw ScenarioError(fmt::format("{}.openPanel: no file or folder \"{}\"", a.place, path));
      }
      // Reached after every path has passed, so a list with one bad path queues nothing. An empty
      // list passes too and is queued with no paths.
      queueOpenPanelAnswer(paths);
    }
  } else if (what == "key") {
    auto code = a.fields.find("code");
    if (code == a.fields.end() || !code->is_number_integer())
      throw ScenarioError(fmt::format("{}.code: expected a key code", a.place));
    // Optional, with 0 as the default; a negative number is refused because it isn't stored as
    // unsigned.
    const auto flags = a.fields.find("flags");
    if (flags != a.fields.end() && !flags->is_number_unsigned())
      throw ScenarioError(fmt::format("{}.flags: expected modifier flags", a.place));
    pressKey(code->get<std::uint16_t>(), flags == a.fields.end() ? 0 : flags->get<std::uint64_t>());
  } else if (what == "holdKeys") {
    holdModifiers(modifierKeysField(a));
  } else if (what == "copy") {
    performCopy(a);
  } else if (what == "dockBadge") {
    // An empty or missing text takes the badge away, so the map holds no empty badges from here.
    const std::string text = a.fields.value("text", std::string());
    if (text.empty())
      dock_.badges.erase(field(a, "bundle"));
    else
      dock_.badges[field(a, "bundle")] = text;
  } else if (what == "setResponds") {
    const std::string bundle = field(a, "bundle");
    const auto responds = a.fields.find("responds");
    if (responds == a.fields.end())
      throw ScenarioError(fmt::format("{}: missing key \"responds\"", a.place));
    // Looked up without creating an entry, so an unknown bundle is an error.
    AppState* target = app(bundle);
    if (!target)
      throw ScenarioError(fmt::format("{}: no app \"{}\" is installed", a.place, bundle));
    // A question already waiting gets the answer the app was giving when asked.
    target->answerDelay = answerDelayFrom(*responds, a.place + ".responds");
  } else if (what == "dockBounce") {
    if (boolField(a, "on", true))
      dock_.bouncing.insert(field(a, "bundle"));
    else
      dock_.bouncing.erase(field(a, "bundle"));
  } else if (what == "swipe") {
    performSwipe(a);
  } else if (what == "reopen") {
    reopen();
  } else if (performDownload(a)) {
    // download: a file arrives in a folder.
  } else if (a.action == "setAppearance") {
    // Tested after performDownload, which returned false for this name.
    setAppearance(appearanceFrom(field(a, "appearance"), a.place + ".appearance"));
  } else if (performPowerAction(a)) {
    // setPower, startScreenSaver, stopScreenSaver.
  } else if (performColorPanelAction(a)) {
    // pickColor, closeColorPanel.
  } else if (performQuickLookAction(a)) {
    // closeQuickLook.
  } else if (performServiceAction(a)) {
    // offerUpdate, updateAttention, finishUpdate, clickNotification.
  } else {
    // quit, click, statusMenu: for whoever runs the program.
    if (hook_)
      hook_(a);
    else
      timelineErrors_.push_back(fmt::format("{}: \"{}\" has no handler", a.place, what));
  }
}

// Each event becomes a three-element array of bundle, class and ID. Without an appleEvents_ object
// the result is an empty array, not null.
json SimulatedMac::appleEventsDump() const {
  json out = json::array();
  if (appleEvents_)
    for (const auto& e : appleEvents_->sent) out.push_back({e.bundle, e.eventClass, e.eventID});
  return out;
}

// Returns a reference to the live list, which needs preferences_ to exist and shows later writes
// too.
const std::vector<std::pair<std::string, std::string>>& SimulatedMac::preferenceWrites() const {
  return preferences_->writes;
}

// Takes a snapshot of the present moment without changing anything. Values that may be absent are
// written as null, so a reader finds the same keys in every dump.
json SimulatedMac::dump() const {
  json windows = json::array();
  // The windows come out in zOrder_ order. at() throws for an unknown number, so zOrder_ must not
  // name a window that windows_ lacks.
  for (auto number : zOrder_) {
    const auto& w = windows_.at(number);
    std::string bundle;
    bool hidden = false;
    // A window knows its process and not its bundle, so the owner is found by pid among the
    // running apps. If none matches, the bundle stays empty and hidden stays false.
    for (const auto& [b, a] : apps_)
      if (a.running && a.pid == w.pid) bundle = b, hidden = a.hidden;
    windows.push_back(
        {{"number", number},
         {"bundle", bundle},
         {"title", w.title},
         {"frame", {w.frame.origin.x, w.frame.origin.y, w.frame.width(), w.frame.height()}},
         {"space", w.spaces.empty() ? json(nullptr) : json(*w.spaces.begin())},
         {"minimized", w.minimized},
         {"hidden", hidden},
         {"onScreen", isOnScreen(w)}});
  }
  json strips = json::array();
  // Any side other than left or right is reported as the bottom.
  const char* side = dock_.stripSide == platform::dock::kOrientationLeft    ? "left"
                     : dock_.stripSide == platform::dock::kOrientationRight ? "right"
                                                                            : "bottom";
  // A strip of zero height is left out.
  for (const auto& [display, height] : dock_.strips)
    if (height > 0) strips.push_back({{"display", display}, {"height", height}, {"side", side}});
  json spaces = json::array();
  for (const auto& d : displays_) {
    json ids = json::array();
    for (const auto& s : d.spaces) ids.push_back(s.id);
    spaces.push_back({{"display", d.id}, {"spaces", ids}, {"current", d.current}});
  }
  // Keys the program posted: to the system (a pid of 0) or to one app.
  json keys = json::array();
  for (const auto& [pid, key] : postedKeys_) {
    json to = "system";
    if (pid != 0) {
      // Stays null when no running app has that pid, for example because the app has quit since.
      to = nullptr;
      for (const auto& [b, a] : apps_)
        if (a.running && a.pid == pid) to = b;
    }
    keys.push_back(
        {{"code", key.virtualKey}, {"flags", key.flags}, {"down", key.keyDown}, {"to", to}});
  }
  json processes = json::array();
  json overlapping = json::array();
  // An overlapping process appears in both lists.
  for (const auto& p : processesRun_) {
    processes.push_back(p.arguments);
    if (p.overlapped) overlapping.push_back(p.arguments);
  }
  // Each menu's frame from its top-left corner down, bottom left and y up
  // as the program's windows are given.
  json menuFrames = json::array();
  // Stops at the shorter list, so a menu with a location but no size yet is left out.
  for (std::size_t i = 0; i < menuLocations_.size() && i < menuSizes_.size(); ++i) {
    const base::Point corner = menuLocations_[i];
    const base::Size size = menuSizes_[i];
    // The corner is the top left with y going up, so the height is subtracted: a corner at y 500
    // and a height of 80 give a frame from y 420.
    menuFrames.push_back({corner.x, corner.y - size.height, size.width, size.height});
  }
  // While the program is active it is the front app, as the workspace says.
  const auto front =
      programActive_ ? workspace_->ownApplication()->bundleIdentifier() : frontmostBundle();
  // "tileSize" is worked out from the pixels next to it: 72 gives (72 + 0.25 - 16) / 112, about
  // 0.502. dockDisplay is asked just when there is a display.
  return {
      {"time", base::Scheduler::current().now().sinceBoot.count()},
      {"windows", windows},
      {"spaces", spaces},
      {"dock",
       {{"tileSize", (dock_.tileSize + 0.25 - 16) / 112},
        {"tilePixels", dock_.tileSize},
        {"autoHide", dock_.autoHide},
        {"orientation", dock_.orientation},
        {"pinning", dock_.pinning},
        {"magnification", dock_.magnification},
        {"persistent-apps", dock_.persistentApps},
        {"strips", strips},
        {"restarts", dock_.restarts},
        {"display", displays_.empty() ? json(nullptr) : json(dockDisplay().id)}}},
      {"frontmost", front ? json(*front) : json(nullptr)},
      {"menusShown", menusShown_},
      {"menuItemsShown", menuItemsShown_},
      {"menuFrames", menuFrames},
      {"alertsShown", alertsShown_},
      {"processesRun", processes},
      {"processesOverlapping", overlapping},
      {"keysPosted", keys},
      {"timelineErrors", timelineErrors_},
      {"notifications", notificationsDump()},
      {"opened", workspace_->opened},
      {"drags", drags_},
      {"revealed", workspace_->revealed},
      {"updates", updatesDump()},
      {"powerAssertions", powerAssertionsDump()},
      {"sleepDisabled", sleepDisabled_ ? json(*sleepDisabled_) : json(nullptr)},
      {"appleEventsSent", appleEventsDump()},
      {"screenSaver", screenSaverDump()},
      {"desktopWidgets", widgetsDump()},
      {"colorPanel", colorPanelDump()},
      {"quickLook", quickLookDump()},
      {"home", home_},
      {"recycled", workspace_->recycled},
      {"servicesPerformed", workspace_->servicesPerformed},
      {"shared", workspace_->shared},
      {"quickLooks", workspace_->quickLooks},
  };
}

}  // namespace sim
