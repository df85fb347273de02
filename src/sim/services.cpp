// The smaller services: screens, events, the status bar, menus and alerts
// with scripted answers, pasteboards, processes, files, permissions, the
// program's own application object and the log store.

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "base/dispatch.h"
#include "base/run_loop.h"
#include "base/scheduler.h"
#include "platform/binary_plist_strings.h"
#include "sim/alert_pictures.h"
#include "sim/desktop.h"
#include "sim/mac.h"
#include "sim/menu_pictures.h"
#include "sim/power.h"
#include "sim/services.h"

namespace sim {

namespace fs = std::filesystem;

namespace {

// The system's own thread, where it starts processes again (the Dock after
// signal 15). It lives as long as the machine, which the scheduler stands for.
struct SystemLauncher {
  base::Thread thread{"launchd"};
};

}  // namespace

// --- Screens ---

std::vector<platform::Screen> SimScreens::screens() {
  std::vector<platform::Screen> out;
  const double h = mac_.mainHeight();
  for (std::size_t i = 0; i < mac_.displays_.size(); ++i) {
    const auto& d = mac_.displays_[i];
    platform::Screen s;
    s.frame = base::flipped(d.frame, h);
    base::Rect visible = s.frame;
    visible.size.height -= 24;  // the menu bar
    if (auto it = mac_.dock_.strips.find(d.id); it != mac_.dock_.strips.end() && it->second > 0) {
      const double strip = it->second;
      switch (mac_.dock_.stripSide) {
        case platform::dock::kOrientationLeft:
          visible.origin.x += strip;
          visible.size.width -= strip;
          break;
        case platform::dock::kOrientationRight:
          visible.size.width -= strip;
          break;
        default:
          visible.origin.y += strip;
          visible.size.height -= strip;
      }
    }
    s.visibleFrame = visible;
    s.backingScaleFactor = d.scale;
    s.maximumFramesPerSecond = d.refresh;
    s.localizedName = i == 0 ? "Built-in Display" : fmt::format("Display {}", d.id);
    s.deviceDescription[platform::kNSScreenNumber] = static_cast<std::int64_t>(d.id);
    out.push_back(std::move(s));
  }
  return out;
}

std::optional<platform::Screen> SimScreens::mainScreen() {
  auto all = screens();
  if (all.empty()) return std::nullopt;
  return all.front();
}

// --- Events ---

namespace {

class MonitorHandle : public platform::EventMonitor {
 public:
  template <class Map>
  MonitorHandle(std::weak_ptr<Map> map, int id)
      : remove_([map, id] {
          if (auto m = map.lock()) m->erase(id);
        }) {}
  ~MonitorHandle() override { remove_(); }
  void leaveInstalled() override {
    remove_ = [] {};
  }

 private:
  std::function<void()> remove_;
};

}  // namespace

base::Point SimEvents::mouseLocation() {
  return mac_.pointer_;
}

std::uint32_t SimEvents::pressedMouseButtons() {
  return mac_.pressedButtons_;
}

std::unique_ptr<platform::EventMonitor> SimEvents::addGlobalMonitor(
    platform::EventMask mask, std::function<void(const platform::Event&)> handler) {
  const int id = nextMonitor_++;
  (*monitors_)[id] = Monitor{mask, std::move(handler), nullptr};
  return std::make_unique<MonitorHandle>(std::weak_ptr<std::map<int, Monitor>>(monitors_), id);
}

std::unique_ptr<platform::EventMonitor> SimEvents::addLocalMonitor(
    platform::EventMask mask,
    std::function<std::optional<platform::Event>(const platform::Event&)> handler) {
  const int id = nextMonitor_++;
  (*monitors_)[id] = Monitor{mask, nullptr, std::move(handler)};
  return std::make_unique<MonitorHandle>(std::weak_ptr<std::map<int, Monitor>>(monitors_), id);
}

bool SimEvents::dispatch(const platform::Event& event, bool toProgram) {
  const auto bit = platform::eventMask(event.type);
  auto monitors = *monitors_;  // a handler may add or remove monitors
  std::optional<platform::Event> e = event;
  current_ = event;
  for (auto& [id, m] : monitors) {
    if (!(m.mask & bit) || !monitors_->count(id)) continue;
    if (!toProgram && m.global) m.global(*e);
    if (toProgram && m.local) {
      e = m.local(*e);
      if (!e) break;
    }
  }
  current_.reset();
  return e.has_value();
}

bool SimEvents::post(const platform::KeyboardEvent& event, platform::EventTapLocation) {
  mac_.postedKeys_.push_back({0, event});
  // Mission Control's shortcuts move the Space of the display under the pointer.
  if (event.keyDown && (event.virtualKey == 123 || event.virtualKey == 124) &&
      (event.flags & platform::modifier::kControl)) {
    const base::Point global = base::flipped(mac_.pointer_, mac_.mainHeight());
    const std::uint32_t display = mac_.displayForPoint(global);
    for (const auto& d : mac_.displays_) {
      if (d.id != display) continue;
      // A press during a slide goes on from where that slide is heading.
      std::uint64_t from = d.current;
      if (auto p = slideTargets_.find(d.id); p != slideTargets_.end() && p->second != d.current)
        from = p->second;
      auto it = std::find_if(d.spaces.begin(), d.spaces.end(),
                             [&](const SpaceState& s) { return s.id == from; });
      if (it == d.spaces.end())
        it = std::find_if(d.spaces.begin(), d.spaces.end(),
                          [&](const SpaceState& s) { return s.id == d.current; });
      if (it == d.spaces.end()) break;
      std::optional<std::uint64_t> target;
      if (event.virtualKey == 123 && it != d.spaces.begin()) target = (it - 1)->id;
      if (event.virtualKey == 124 && it + 1 != d.spaces.end()) target = (it + 1)->id;
      if (target) {
        slideTargets_[d.id] = *target;
        mac_.switchToSpace(*target, true);
      }
    }
  }
  return true;
}

bool SimEvents::postToPid(const platform::KeyboardEvent& event, std::int32_t pid) {
  mac_.postedKeys_.push_back({pid, event});
  return mac_.appByPid(pid) != nullptr;
}

// --- Status bar, menus, alerts ---

std::shared_ptr<platform::StatusItem> SimStatusBar::statusItem(double) {
  auto item = std::make_shared<SimStatusItem>();
  items_.push_back(item);
  return item;
}

void SimStatusBar::removeStatusItem(const std::shared_ptr<platform::StatusItem>& item) {
  items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
}

namespace {

// Whether the user sees the item at `index` with `held` modifiers down: an
// alternate replaces the item before it while its modifiers are held.
bool isShown(const std::vector<platform::MenuItem>& items, std::size_t index, std::uint64_t held) {
  const auto holds = [held](const platform::MenuItem& item) {
    return item.keyEquivalentModifierMask != 0 &&
           (held & item.keyEquivalentModifierMask) == item.keyEquivalentModifierMask;
  };
  if (items[index].isAlternate) return holds(items[index]);
  return !(index + 1 < items.size() && items[index + 1].isAlternate && holds(items[index + 1]));
}

nlohmann::json shownItems(const platform::Menu& menu, std::uint64_t held) {
  nlohmann::json out = nlohmann::json::array();
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const auto& item = menu.items[i];
    if (!isShown(menu.items, i, held)) continue;
    nlohmann::json entry = {{"title", item.isSeparator ? std::string("-") : item.title},
                            {"enabled", item.enabled && !item.isSeparator}};
    // The state mark the user sees: a check mark, a dash, or the item's own
    // on-state image.
    if (item.state != platform::MenuItem::State::off && !item.isSeparator) {
      entry["state"] = item.state == platform::MenuItem::State::on ? "on" : "mixed";
      if (item.state == platform::MenuItem::State::on && !item.onStateSymbolName.empty())
        entry["stateImage"] = item.onStateSymbolName;
    }
    if (item.preferredImageVisibility)
      entry["preferredImageVisibility"] = *item.preferredImageVisibility;
    if (item.submenu) entry["submenu"] = shownItems(*item.submenu, held);
    if (item.view) entry["view"] = item.view->kind();
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<const platform::MenuItem*> shownList(const platform::Menu& menu, std::uint64_t held) {
  std::vector<const platform::MenuItem*> out;
  for (std::size_t i = 0; i < menu.items.size(); ++i)
    if (isShown(menu.items, i, held)) out.push_back(&menu.items[i]);
  return out;
}

}  // namespace

void SimMenus::show(const std::vector<const platform::MenuItem*>& items) {
  MenuPicture shown = drawMenu(items, mac_.system_.appearance);
  mac_.menuPictures_.push_back(std::move(shown.picture));
  mac_.menuInk_.push_back(std::move(shown.ink));
}

void SimMenus::click(const platform::Menu& menu, std::uint64_t held,
                     const SimulatedMac::MenuViewClick& click) {
  const auto shown = shownList(menu, held);
  const auto it = std::find_if(shown.begin(), shown.end(), [&](const platform::MenuItem* item) {
    return item->view && item->view->kind() == click.view;
  });
  if (it == shown.end()) {
    show(shown);
    return;
  }
  platform::MenuItemView& view = *(*it)->view;
  view.mouseMoved(click.at);
  show(shown);
  view.mouseDown(click.at);
  // A release that does not close the menu leaves it open with nothing more
  // to do: the user then closes it, and the pointer leaves the view.
  if (!view.mouseUp(click.at)) view.mouseExited();
}

std::optional<std::vector<int>> SimMenus::popUp(const platform::Menu& menu,
                                                const platform::MenuAnchor& anchor) {
  const std::uint64_t held = mac_.heldModifiers_;
  mac_.menusShown_.push_back(menu.titles());
  mac_.menuItemsShown_.push_back(shownItems(menu, held));
  mac_.menuLocations_.push_back(anchor.location);
  mac_.menuSizes_.push_back(size(menu));
  if (mac_.menuAnswers_.empty()) {
    show(shownList(menu, held));
    return std::nullopt;  // closed without a choice
  }
  const auto next = mac_.menuAnswers_.front();
  mac_.menuAnswers_.erase(mac_.menuAnswers_.begin());
  if (const auto* viewClick = std::get_if<SimulatedMac::MenuViewClick>(&next)) {
    click(menu, held, *viewClick);
    return std::nullopt;
  }
  const std::string& answer = std::get<std::string>(next);
  // "Title" chooses an item; "Title > Item" one of its submenu.
  std::vector<std::string> path;
  std::size_t start = 0;
  for (;;) {
    const auto sep = answer.find(" > ", start);
    path.push_back(answer.substr(start, sep == std::string::npos ? sep : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 3;
  }
  std::vector<int> chosen;
  const platform::Menu* current = &menu;
  for (std::size_t level = 0; level < path.size(); ++level) {
    if (!current) return std::nullopt;
    // Each menu on the way is seen before its item is chosen.
    show(shownList(*current, held));
    const auto& items = current->items;
    // Only what the user sees can be chosen.
    auto it = std::find_if(items.begin(), items.end(), [&](const platform::MenuItem& i) {
      return !i.isSeparator && i.enabled && i.title == path[level] &&
             isShown(items, static_cast<std::size_t>(&i - items.data()), held);
    });
    if (it == items.end()) return std::nullopt;
    chosen.push_back(static_cast<int>(it - items.begin()));
    if (level + 1 == path.size()) {
      if (it->action) it->action();
      return chosen;
    }
    current = it->submenu.get();
  }
  return std::nullopt;
}

namespace {

// The response of pressing the button titled `title` among `buttons`, if any.
std::optional<int> responseOf(const std::vector<std::string>& buttons, const std::string& title) {
  const auto it = std::find(buttons.begin(), buttons.end(), title);
  if (it == buttons.end()) return std::nullopt;
  return platform::kAlertFirstButtonReturn + static_cast<int>(it - buttons.begin());
}

// What typing or pasting `typed` into a token field makes of it: a line
// break ends a token there, as the platform's token field does, and makes
// no empty token; a comma is kept ("Smith, John" stays one token).
std::vector<std::string> typedTokens(const std::vector<std::string>& typed) {
  // The newline character set: U+000A to U+000D, U+0085, U+2028, U+2029.
  static constexpr std::string_view kBreaks[] = {"\n",     "\v",     "\f",    "\r",
                                                 "\u0085", "\u2028", "\u2029"};
  std::vector<std::string> tokens;
  for (const std::string& text : typed) {
    std::string token;
    for (std::size_t at = 0; at < text.size();) {
      const auto brk =
          std::find_if(std::begin(kBreaks), std::end(kBreaks),
                       [&](std::string_view b) { return text.compare(at, b.size(), b) == 0; });
      if (brk == std::end(kBreaks)) {
        token += text[at++];
        continue;
      }
      if (!token.empty()) tokens.push_back(std::exchange(token, {}));
      at += brk->size();
    }
    if (!token.empty()) tokens.push_back(std::move(token));
  }
  return tokens;
}

// Carries out an answer given in steps on the alert: its accessory first,
// then its button; the step it cannot take, if any, leaves `result` as it was.
std::optional<std::string> answerInSteps(const SimulatedMac::AlertAnswer& answer,
                                         const platform::Alert& alert,
                                         platform::AlertResult& result) {
  platform::AlertResult answered = result;
  if (answer.text) {
    if (!alert.textField) return "has no text field";
    answered.text = *answer.text;
  }
  if (answer.tokens || !answer.removeTokens.empty() || !answer.addTokens.empty()) {
    if (!alert.tokenField) return "has no token field";
    std::vector<std::string> tokens =
        answer.tokens ? typedTokens(*answer.tokens) : *alert.tokenField;
    // A token is removed by the text it shows (a lone surrogate as U+FFFD).
    for (const std::string& name : answer.removeTokens)
      if (std::erase_if(tokens, [&name](const std::string& token) {
            return platform::withLoneSurrogatesReplaced(token) == name;
          }) == 0)
        return fmt::format("has no token \"{}\"", name);
    const std::vector<std::string> added = typedTokens(answer.addTokens);
    tokens.insert(tokens.end(), added.begin(), added.end());
    answered.tokens = std::move(tokens);
  }
  if (answer.button) {
    const auto response = responseOf(alertButtons(alert), *answer.button);
    if (!response) return fmt::format("has no button \"{}\"", *answer.button);
    answered.response = *response;
  }
  result = std::move(answered);
  return std::nullopt;
}

}  // namespace

platform::AlertResult SimAlerts::runModal(const platform::Alert& alert) {
  // What the user does elsewhere while the alert is up.
  ++mac_.modalDepth_;
  for (auto work = std::exchange(mac_.duringAlert_, {}); auto& w : work) w();
  --mac_.modalDepth_;
  platform::AlertResult result;
  result.text = alert.textField;
  result.tokens = alert.tokenField;
  if (!mac_.alertAnswers_.empty()) {
    auto answer = std::move(mac_.alertAnswers_.front());
    mac_.alertAnswers_.erase(mac_.alertAnswers_.begin());
    if (const auto* button = std::get_if<std::string>(&answer)) {
      if (const auto response = responseOf(alert.buttons, *button)) {
        result.response = *response;
      } else if (alert.textField) {
        // An answer that is no button is what the user typed, then the default button.
        result.text = *button;
      }
    } else {
      const auto& steps = std::get<SimulatedMac::AlertAnswer>(answer);
      if (const auto failed = answerInSteps(steps, alert, result))
        mac_.timelineErrors_.push_back(
            fmt::format("{}.alert: the alert \"{}\" {}", steps.place, alert.messageText, *failed));
    }
  }
  // The field keeps its selection until the user types.
  const bool typed = result.text != alert.textField;
  mac_.alertPictures_.push_back(
      drawAlert(alert, {result.text, typed ? std::nullopt : openingSelection(alert), result.tokens,
                        mac_.system_.appearance == platform::Appearance::darkAqua}));
  mac_.recordAlert(alert, result.response);
  return result;
}

namespace {

nlohmann::json openPanelRecord(const platform::OpenPanelRequest& request, bool modal) {
  nlohmann::json record = {{"openPanel", request.message}};
  if (!request.prompt.empty()) record["prompt"] = request.prompt;
  record["level"] = request.windowLevel.value_or(SimulatedMac::kModalPanelLevel);
  if (!modal) record["modal"] = false;
  return record;
}

}  // namespace

std::vector<std::string> SimAlerts::runOpenPanel(const platform::OpenPanelRequest& request) {
  mac_.alertsShown_.push_back(openPanelRecord(request, true));
  if (mac_.openPanelAnswers_.empty()) return {};
  auto answer = mac_.openPanelAnswers_.front();
  mac_.openPanelAnswers_.erase(mac_.openPanelAnswers_.begin());
  return answer;
}

void SimAlerts::beginOpenPanel(const platform::OpenPanelRequest& request,
                               std::function<void(std::vector<std::string>)> completion) {
  mac_.alertsShown_.push_back(openPanelRecord(request, false));
  mac_.systemPanelWindow(platform::SystemPanel::openPanel);
  std::vector<std::string> answer;
  if (!mac_.openPanelAnswers_.empty()) {
    answer = mac_.openPanelAnswers_.front();
    mac_.openPanelAnswers_.erase(mac_.openPanelAnswers_.begin());
  }
  mac_.onMain(
      [completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

// --- Pasteboards ---

std::int64_t SimPasteboard::clearContents() {
  items_.clear();
  return ++changeCount_;
}

bool SimPasteboard::writeItems(const std::vector<platform::PasteboardItem>& items) {
  items_.insert(items_.end(), items.begin(), items.end());
  ++changeCount_;
  return true;
}

std::vector<std::string> SimPasteboard::types() const {
  std::vector<std::string> out;
  if (!items_.empty())
    for (const auto& [type, data] : items_.front()) out.push_back(type);
  return out;
}

std::optional<platform::PlistData> SimPasteboard::data(const std::string& type) const {
  for (const auto& item : items_)
    if (auto it = item.find(type); it != item.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> SimPasteboard::string(const std::string& type) const {
  auto d = data(type);
  if (!d) return std::nullopt;
  return std::string(d->begin(), d->end());
}

bool SimPasteboard::setString(const std::string& value, const std::string& type) {
  if (items_.empty()) items_.emplace_back();
  items_.front()[type] = platform::PlistData(value.begin(), value.end());
  ++changeCount_;
  return true;
}

platform::Pasteboard& SimPasteboards::named(const std::string& name) {
  auto& slot = boards_[name];
  if (!slot) slot = std::make_unique<SimPasteboard>(name);
  return *slot;
}

// --- Processes ---

std::vector<std::int32_t> SimProcesses::listAllPids() {
  std::vector<std::int32_t> out{1, mac_.ownPid_};
  for (const auto& [bundle, a] : mac_.apps_)
    if (a.running) out.push_back(a.pid);
  for (const auto& [pid, path] : mac_.otherProcesses_) out.push_back(pid);
  if (mac_.screenSaver().isRunning()) out.push_back(SimScreenSaver::kEnginePid);
  std::sort(out.begin() + 1, out.end());
  return out;
}

std::optional<std::string> SimProcesses::pidPath(std::int32_t pid) {
  if (pid == 1) return std::string("/sbin/launchd");
  if (pid == mac_.ownPid_) return std::string("/Applications/Strandle.app/Contents/MacOS/Strandle");
  if (const AppState* a = mac_.appByPid(pid)) return a->executable;
  if (pid == SimScreenSaver::kEnginePid && mac_.screenSaver().isRunning())
    return std::string(SimScreenSaver::kEngineExecutable);
  if (auto it = mac_.otherProcesses_.find(pid); it != mac_.otherProcesses_.end()) return it->second;
  return std::nullopt;
}

int SimProcesses::kill(std::int32_t pid, int signal) {
  AppState* a = mac_.appByPid(pid);
  if (!a) return -1;
  if (signal != platform::kSigTerm && signal != platform::kSigKill) return 0;
  if (a->bundle == platform::dock::kBundleIdentifier) {
    // The Dock quits; the system starts it again and it reads its tiles anew.
    auto object = a->object;
    a->running = false;
    a->pid = 0;
    a->object.reset();
    if (object) object->markTerminated();
    mac_.dock_.pid = 0;
    mac_.runningListChanged();
    mac_.postWorkspace(platform::wsnote::kDidTerminateApplication, object);
    // The system starts it again on its own side: a program that waits for
    // the Dock on its main thread sees it come back.
    auto& scheduler = base::Scheduler::current();
    scheduler.post(
        scheduler.processShared<SystemLauncher>().thread.id(),
        [alive = std::weak_ptr<bool>(mac_.alive_), m = &mac_] {
          if (alive.lock()) m->startDock(true);
        },
        base::Seconds(1.0));
    return 0;
  }
  mac_.terminate(a->bundle, signal == platform::kSigKill);
  return 0;
}

std::int32_t SimProcesses::currentPid() {
  return mac_.ownPid_;
}

bool SimProcesses::fileExists(const std::string& path) {
  return mac_.fileSystem_->fileExists(path);
}

namespace {

// The program a child runs: its executable, or the command sudo runs for it.
std::string programOf(const std::vector<std::string>& arguments) {
  if (arguments.front() != SimProcesses::kSudo) return arguments.front();
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (!arguments[i].starts_with('-')) return arguments[i];
  return arguments.front();
}

// What "pmset -a disablesleep 1|0" asks for; none for any other child.
std::optional<bool> disableSleepAsked(const ChildRecord& child) {
  if (child.program != "/usr/bin/pmset") return std::nullopt;
  const auto& a = child.arguments;
  const auto at = std::find(a.begin(), a.end(), "disablesleep");
  if (at == a.end() || at + 1 == a.end() || (at[1] != "0" && at[1] != "1")) return std::nullopt;
  return at[1] == "1";
}

// An instant as the scheduler keeps it, in whole nanoseconds: a run's end is
// the start plus its length, whose sum may differ in its last bits from the
// same instant read off the clock when the next run starts.
std::int64_t wholeNanoseconds(base::Instant t) {
  return std::llround(t.sinceBoot.count() * 1e9);
}

}  // namespace

std::optional<ChildRecord> SimProcesses::launch(const std::vector<std::string>& arguments,
                                                platform::ChildResult& result) {
  if (arguments.empty() || arguments.front().empty()) {
    result.launchError = "no program to run";
    result.exitStatus = -1;
    return std::nullopt;
  }
  ChildRecord child;
  child.arguments = arguments;
  child.program = programOf(arguments);
  // What the desk scripts for the executable, else for the program it runs.
  const auto& scripts = mac_.children_;
  auto it = scripts.find(arguments.front());
  if (it == scripts.end()) it = scripts.find(child.program);
  const ScenarioChild script = it == scripts.end() ? ScenarioChild{} : it->second;
  result.exitStatus = script.exitStatus.value_or(0);
  if (arguments.front() == "/usr/bin/ditto" && !script.exitStatus) result = ditto(arguments);
  double duration = script.duration;
  if (arguments.front() == kSudo && !fileExists(kSudoersGrantPath)) {
    // No password can be asked for: without the sudoers grant sudo refuses
    // at once and runs nothing.
    result.exitStatus = 1;
    result.standardError = "sudo: a password is required\n";
    child.program = kSudo;
    duration = ScenarioChild::kDefaultDuration;
  }
  child.exitStatus = result.exitStatus;
  child.started = base::Scheduler::current().now();
  child.exits = child.started + base::Seconds(duration);
  // A run that begins as the one before it ends does not overlap it.
  for (const ChildRecord& earlier : mac_.processesRun_)
    child.overlapped =
        child.overlapped || (earlier.program == child.program &&
                             wholeNanoseconds(earlier.exits) > wholeNanoseconds(child.started));
  mac_.processesRun_.push_back(child);
  return child;
}

void SimProcesses::exited(const std::optional<ChildRecord>& child) {
  if (!child) return;
  if (const auto asked = disableSleepAsked(*child); asked && child->exitStatus == 0)
    mac_.sleepDisabled_ = *asked;
}

void SimProcesses::run(const std::vector<std::string>& arguments,
                       std::function<void(const platform::ChildResult&)> completion) {
  platform::ChildResult result;
  const auto child = launch(arguments, result);
  const base::Seconds duration =
      child ? child->exits - child->started : base::Seconds(ScenarioChild::kDefaultDuration);
  mac_.onMain([this, child] { exited(child); }, duration);
  // A child's termination handler runs on a thread of the system's, never
  // on the main thread.
  base::DispatchQueue::global().asyncAfter(
      duration, [alive = std::weak_ptr<bool>(mac_.alive_), completion, result] {
        if (alive.lock() && completion) completion(result);
      });
}

platform::ChildResult SimProcesses::runAndWait(const std::vector<std::string>& arguments) {
  platform::ChildResult result;
  const auto child = launch(arguments, result);
  auto& s = base::Scheduler::current();
  s.blockCurrentUntil(
      [] { return false; },
      child ? child->exits : s.now() + base::Seconds(ScenarioChild::kDefaultDuration));
  exited(child);
  return result;
}

// --- Files ---

std::string SimFileSystem::homeDirectory() {
  return mac_.home_;
}

std::string SimFileSystem::folder(platform::StandardFolder folder) {
  const std::string& h = mac_.home_;
  switch (folder) {
    case platform::StandardFolder::home:
      return h;
    case platform::StandardFolder::desktop:
      return h + "/Desktop";
    case platform::StandardFolder::documents:
      return h + "/Documents";
    case platform::StandardFolder::downloads:
      return h + "/Downloads";
    case platform::StandardFolder::applicationSupport:
      return h + "/Library/Application Support";
    case platform::StandardFolder::preferences:
      return h + "/Library/Preferences";
    case platform::StandardFolder::trash:
      return h + "/.Trash";
    case platform::StandardFolder::applications:
      return h + "/Applications";
    case platform::StandardFolder::systemApplications:
      return "/Applications";
    case platform::StandardFolder::library:
      return h + "/Library";
  }
  return h;
}

std::string SimFileSystem::displayName(const std::string& path) {
  // An app's bundle shows its localized name; without one, its file name.
  for (const auto& [bundle, a] : mac_.apps_)
    if (a.path == path && a.reportsName) return a.name;
  fs::path p(path);
  if (p.filename().empty()) p = p.parent_path();
  std::string name = p.filename().string();
  if (p.extension() == ".app") name = p.stem().string();
  return name;
}

std::string SimFileSystem::fileURLString(const std::string& path) {
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) ||
        std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos)
      out += static_cast<char>(c);
    else
      out += fmt::format("%{:02X}", c);
  }
  std::error_code ec;
  const bool isApp = std::any_of(mac_.apps_.begin(), mac_.apps_.end(),
                                 [&](const auto& e) { return e.second.path == path; });
  if ((isApp || fs::is_directory(path, ec)) && out.back() != '/') out += '/';
  return out;
}

std::optional<std::string> SimFileSystem::bundleIdentifier(const std::string& bundlePath) {
  for (const auto& [bundle, a] : mac_.apps_)
    if (a.path == bundlePath)
      return a.reportsBundleIdentifier ? std::optional<std::string>(bundle) : std::nullopt;
  return std::nullopt;
}

// --- Permissions, system, application ---

platform::AutomationConsent SimPermissions::automation(const std::string&, bool ask) {
  if (mac_.system_.automation == platform::AutomationConsent::undecided && ask) ++prompts;
  return mac_.system_.automation;
}

std::optional<platform::PlistDict> SimSystemInfo::mainBundleInfo() {
  platform::PlistDict info{{"CFBundleName", "Strandle"},
                           {"CFBundleShortVersionString", "1.0"},
                           {"CFBundleVersion", "1"}};
  if (!bundleIdentifier.empty()) info["CFBundleIdentifier"] = bundleIdentifier;
  if (hasUpdateFeed) info[platform::kUpdateFeedKey] = "https://updates.example.com/strandle.xml";
  return info;
}

void SimApplication::terminate() {
  if (terminating_) return;
  terminating_ = true;
  if (delegate_) delegate_->applicationWillTerminate();
}

// The program comes to the front as any app does; it stays there until
// another app is activated or clicked.
void SimApplication::activate(bool) {
  mac_.colorPanel_->noteActivation();
  mac_.programActive_ = true;
  mac_.setFrontmost(mac_.ownPid_);
}

platform::Appearance SimApplication::effectiveAppearance() {
  return mac_.system_.appearance;
}

bool SimApplication::isActive() {
  return mac_.programActive_;
}

bool SimApplication::hasModalWindow() {
  return mac_.modalDepth_ > 0;
}

// The Quick Look panel is the key window while it shows and the program is
// active.
bool SimApplication::hasKeyOrModalWindow() {
  return hasModalWindow() || mac_.quickLookIsKey();
}

std::optional<platform::SystemPanel> SimApplication::systemPanel(int windowNumber) {
  if (windowNumber == static_cast<int>(SimColorPanel::kWindowNumber) &&
      (mac_.colorPanel_->exists() ||
       mac_.systemPanels_.contains(platform::SystemPanel::colorPanel)))
    return platform::SystemPanel::colorPanel;
  for (const auto& [panel, number] : mac_.systemPanels_)
    if (number == windowNumber) return panel;
  return std::nullopt;
}

std::vector<base::LogEntry> SimLogStore::entries(base::Date since) {
  if (failure) throw std::runtime_error(*failure);
  std::vector<base::LogEntry> out;
  for (const auto& e : sink_->entries())
    if (e.date >= since) out.push_back(e);
  return out;
}

void SimUserNotifications::removeDelivered(const std::vector<std::string>& identifiers) {
  delivered.erase(std::remove_if(delivered.begin(), delivered.end(),
                                 [&](const auto& r) {
                                   return std::find(identifiers.begin(), identifiers.end(),
                                                    r.identifier) != identifiers.end();
                                 }),
                  delivered.end());
}

}  // namespace sim
