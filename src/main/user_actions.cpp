/*
 * Plays the timeline's user actions on the simulated Mac. An action's JSON fields become a point,
 * found from coordinates, from a visible view's label or from the pointer; the window list then
 * tells who is hit there, and the event goes to the event monitors and to the program's window. A
 * press, the moves after it and the release must come in that order, since they share the number
 * of the window pressed in. A drag of items runs as tasks on the scheduler, so it can still be
 * under way after perform returns. Malformed fields end in a ScenarioError that names the action's
 * place.
 */
#include "main/user_actions.h"

#include <fmt/format.h>

#include <memory>
#include <set>

#include "base/dispatch.h"
#include "base/scheduler.h"
#include "platform/dock.h"
#include "platform/json_text.h"
#include "platform/menus.h"
#include "platform/pasteboards.h"
#include "platform/status_bar.h"
#include "platform/window_server.h"
#include "sim/desktop.h"
#include "sim/services.h"
#include "ui/drag_session.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace strandle {

namespace {

// The runner adds the action and its time to every message that names its place.
std::string when(const sim::TimelineAction& a) {
  return a.place;
}

std::string describe(const nlohmann::json& target) {
  if (target.is_string()) return fmt::format("\"{}\"", target.get<std::string>());
  return platform::jsonText(target);
}

// Null when the window is not a ui::Window, so callers test the result before using it.
ui::Window* programWindow(platform::OwnWindow* window) {
  return dynamic_cast<ui::Window*>(window);
}

std::string describe(base::Point p) {
  return fmt::format("[{}, {}]", p.x, p.y);
}

// The button's bit in NSEvent.pressedMouseButtons.
std::uint32_t buttonBit(bool right) {
  // Each button has its own bit, so that one can be set or cleared without the other: both held
  // give 3.
  return right ? 2u : 1u;
}

}  // namespace

void UserActions::perform(const sim::TimelineAction& a) {
  if (a.action == "quit") {
    quit();
  } else if (a.action == "statusMenu") {
    const auto choose = a.fields.find("choose");
    if (choose == a.fields.end() || !choose->is_string())
      throw sim::ScenarioError(fmt::format("{}: \"choose\" must name a menu item", when(a)));
    chooseFromStatusMenu(a, choose->get<std::string>());
  } else if (a.action == "click" || a.action == "rightClick") {
    // A right click can be written in two ways: as "rightClick", or as "click" with "button" set
    // to "right". Another button name counts as left.
    const bool right = a.action == "rightClick" || a.fields.value("button", "left") == "right";
    const auto flags = a.fields.find("flags");
    // The flags are a bit mask, so a negative or fractional number is refused as well as a string.
    if (flags != a.fields.end() && !flags->is_number_unsigned())
      throw sim::ScenarioError(fmt::format("{}: \"flags\" must be a number", when(a)));
    click(pointOnDisplay(a, "point", "target"), right,
          flags == a.fields.end() ? 0 : flags->get<std::uint64_t>());
  } else if (a.action == "scroll") {
    scroll(a);
  } else if (a.action == "hover") {
    moveTo(pointOnDisplay(a, "point", "target"));
  } else if (a.action == "drag" && a.fields.contains("toValue")) {
    // Tested before the plain drag, which has the same action name and would otherwise take it.
    dragSliderToValue(a);
  } else if (a.action == "drag") {
    drag(a);
  } else {
    throw sim::ScenarioError(
        fmt::format("{}: this action is not supported by this build yet", when(a)));
  }
}

// An absent key gives nothing, so that the caller can fall back on something else; a key that is
// there but malformed throws.
std::optional<base::Point> UserActions::point(const sim::TimelineAction& a, const char* key) {
  const auto p = a.fields.find(key);
  if (p == a.fields.end()) return std::nullopt;
  if (!p->is_array() || p->size() != 2 || !(*p)[0].is_number() || !(*p)[1].is_number())
    throw sim::ScenarioError(fmt::format("{}: \"{}\" must be [x, y]", when(a), key));
  return base::Point{(*p)[0].get<double>(), (*p)[1].get<double>()};
}

base::Point UserActions::pointOrTarget(const sim::TimelineAction& a, const char* pointKey,
                                       const char* targetKey) {
  if (const auto p = point(a, pointKey)) return *p;
  return aimAt(a, targetKey);
}

// Tries the point, then the target, then the pointer's present place; a null key skips its step.
// The result keeps the scenario's coordinates and lies on some display, or the call throws.
base::Point UserActions::pointOnDisplay(const sim::TimelineAction& a, const char* pointKey,
                                        const char* targetKey) {
  base::Point p = host_.mac().pointer();
  // Says where the point came from, for the error message alone.
  std::string what;
  if (const auto given = pointKey ? point(a, pointKey) : std::nullopt) {
    p = *given;
    what = fmt::format("\"{}\" {}", pointKey, describe(p));
  } else if (const auto target = targetKey ? a.fields.find(targetKey) : a.fields.end();
             target != a.fields.end()) {
    p = aimAt(a, targetKey);
    what = fmt::format("the centre of {}, {},", describe(*target), describe(p));
  } else {
    what = fmt::format("the pointer, at {},", describe(p));
  }
  // The displays' frames run the other way vertically, so the flipped point is used for the test
  // only and the unflipped one is returned.
  const base::Point global = base::flipped(p, host_.mac().mainHeight());
  for (const auto& display : host_.mac().displays())
    if (display.frame.contains(global)) return p;
  throw sim::ScenarioError(fmt::format("{}: {} lies on no display", when(a), what));
}

// Gives the centre of a visible view, or the pointer when the key is absent. It may scroll views
// on the way, so it is more than a lookup.
base::Point UserActions::aimAt(const sim::TimelineAction& a, const char* key) {
  const auto target = a.fields.find(key);
  if (target == a.fields.end()) return host_.mac().pointer();
  std::vector<std::string> queries;
  if (target->is_string()) {
    queries.push_back(target->get<std::string>());
  } else if (target->is_object()) {
    // An object may give several names; they are tried in this order, and the first that finds a
    // view wins.
    for (const char* k : {"label", "identifier", "id"})
      if (const auto v = target->find(k); v != target->end() && v->is_string())
        queries.push_back(v->get<std::string>());
  }
  if (queries.empty())
    throw sim::ScenarioError(
        fmt::format("{}: \"{}\" must be a label or {{\"label\": ...}} / {{\"identifier\": ...}}",
                    when(a), key));
  // The same windows twice: the search takes const windows, while scrolling has to change them.
  std::vector<const ui::Window*> windows;
  std::vector<ui::Window*> scrollable;
  for (const auto& w : host_.visibleWindows())
    if (auto* window = programWindow(w.window)) {
      windows.push_back(window);
      scrollable.push_back(window);
    }
  for (const auto& query : queries) {
    // A view scrolled out of sight is scrolled into it first, as the user would.
    if (ui::scrollIntoView(scrollable, query) == false)
      throw sim::ScenarioError(
          fmt::format("{}: the view {} lies scrolled out of view and cannot be scrolled into it",
                      when(a), describe(*target)));
    // Looked up only after the scrolling, because the centre must be where the view lies now. A
    // query that finds nothing leaves the turn to the next.
    if (auto element = ui::findAccessible(windows, query)) return element->center();
  }
  throw sim::ScenarioError(
      fmt::format("{}: no visible view with the accessibility label or identifier {}", when(a),
                  describe(*target)));
}

void UserActions::chooseFromStatusMenu(const sim::TimelineAction& a, const std::string& title) {
  auto* bar = dynamic_cast<sim::SimStatusBar*>(&host_.mac().statusBar());
  // When several status items have a menu, the last one in the list is used.
  std::shared_ptr<platform::Menu> menu;
  if (bar)
    for (const auto& item : bar->items())
      if (item->menu()) menu = item->menu();
  if (!menu)
    throw sim::ScenarioError(fmt::format("{}: Strandle shows no status item with a menu", when(a)));
  // The Mac shows the menu and the user picks the item; the item's action
  // runs as the menu closes.
  host_.mac().queueMenuAnswer(title);
  // The answer has to be queued before this call, which shows the menu and returns the choice. An
  // empty result means that no item was chosen under that title.
  const auto chosen = host_.menus().popUp(*menu, {host_.mac().pointer(), std::nullopt});
  if (!chosen)
    throw sim::ScenarioError(
        fmt::format("{}: the status item's menu has no item \"{}\"", when(a), title));
}

void UserActions::quit() {
  host_.application().terminate();
}

// Gives the number of the first listed window that holds the point and whether it is one of the
// program's. Nothing comes back when there is no window list or no window lies there, which press
// treats as the desktop.
std::optional<std::pair<int, bool>> UserActions::windowAt(base::Point screen) const {
  const auto list = host_.onScreenWindowList();
  if (!list) return std::nullopt;
  // The program's visible windows, split by whether they take the mouse. A number in neither set
  // belongs to someone else.
  std::set<int> own, passThrough;
  for (const auto& w : host_.visibleWindows())
    (w.state.ignoresMouseEvents ? passThrough : own).insert(w.number);
  const double mainHeight = host_.mac().mainHeight();
  for (const auto& entry : *list) {
    const auto number = entry.find(platform::windowkey::kNumber);
    const auto bounds = entry.find(platform::windowkey::kBounds);
    // An entry without a usable number or bounds cannot be hit and is passed over.
    if (!number || !bounds || !number->integer()) continue;
    const auto frame = platform::rectFromDictionary(*bounds);
    if (!frame || !base::flipped(*frame, mainHeight).contains(screen)) continue;
    // The search goes on, so the window listed after it can take the hit.
    const int n = static_cast<int>(*number->integer());
    // A window of the program that lets the mouse through is not hit.
    if (passThrough.count(n)) continue;
    const bool isProgram = own.count(n) != 0;
    return std::make_pair(n, isProgram);
  }
  return std::nullopt;
}

// `toProgram` tells the dispatch whether the event belongs to the program or to another app. The
// time stamp is the scheduler's virtual time in seconds since boot.
void UserActions::sendToMonitors(platform::EventType type, base::Point screen, bool toProgram,
                                 std::optional<int> window, std::uint64_t flags) {
  auto* events = dynamic_cast<sim::SimEvents*>(&host_.mac().events());
  if (!events) return;
  platform::Event e;
  e.type = type;
  e.locationInScreen = screen;
  e.clickCount = 1;
  // press has merged the held modifiers already, which does no harm with an or; for a release this
  // is where they come in.
  e.modifierFlags = flags | host_.mac().heldModifiers();
  e.windowNumber = window;
  e.timestamp = base::Scheduler::current().now().sinceBoot.count();
  events->dispatch(e, toProgram);
}

// Null over the desktop, over another app's window and over a window that is not a ui::Window. A
// drag session is then told that no window of the program lies under the pointer.
ui::Window* UserActions::programWindowAt(base::Point screen) const {
  const auto hit = windowAt(screen);
  if (!hit || !hit->second) return nullptr;
  for (const auto& w : host_.visibleWindows())
    if (w.number == hit->first) return programWindow(w.window);
  return nullptr;
}

// Turns the action into the full path of the drag: the "via" stops, a point half way along the
// last leg, and the end. Every place is worked out here, before the drag begins, so a view that
// moves during the drag is still aimed at where it was.
std::vector<UserActions::DragStop> UserActions::dragStops(const sim::TimelineAction& a,
                                                          base::Point from) {
  // A rest makes the run longer, so it is a time like the timeline's own.
  const auto seconds = [&](const nlohmann::json& v, const std::string& where) {
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > sim::kLongestTime)
      throw sim::ScenarioError(fmt::format("{}: \"{}\" must be a time of 0 to {:.0f} s", when(a),
                                           where, sim::kLongestTime));
    return v.get<double>();
  };
  std::vector<DragStop> stops;
  if (const auto via = a.fields.find("via"); via != a.fields.end()) {
    if (!via->is_array())
      throw sim::ScenarioError(fmt::format("{}: \"via\" must list stops", when(a)));
    for (std::size_t i = 0; i < via->size(); ++i) {
      const auto& v = (*via)[i];
      const std::string where = fmt::format("via[{}]", i);
      if (!v.is_object() || (!v.contains("to") && !v.contains("target")))
        throw sim::ScenarioError(fmt::format(
            "{}: \"{}\" must be {{\"to\": [x, y]}} or {{\"target\": ...}}", when(a), where));
      // A copy of the action with the stop's own fields lets pointOnDisplay read them as usual,
      // while errors still carry the action's place.
      sim::TimelineAction stop = a;
      stop.fields = v;
      DragStop s;
      s.point = pointOnDisplay(stop, "to", "target");
      if (v.contains("rest")) s.rest = seconds(v["rest"], where + ".rest");
      stops.push_back(s);
    }
  }
  // "toTarget" wins over "to"; with neither, the drag ends where the pointer is at this moment.
  const base::Point to = a.fields.contains("toTarget") ? pointOnDisplay(a, nullptr, "toTarget")
                                                       : pointOnDisplay(a, "to", nullptr);
  // The pointer goes half way first, so that targets on the way hear it.
  const base::Point last = stops.empty() ? from : stops.back().point;
  // Half way from the last stop, not from the start: from [0, 0] via [100, 0] to [200, 100], the
  // extra stop is [150, 50].
  stops.push_back({{(last.x + to.x) / 2, (last.y + to.y) / 2}, 0});
  // A rest at the end holds the items over the target before they are dropped.
  stops.push_back({to, a.fields.contains("rest") ? seconds(a.fields["rest"], "rest") : 0});
  return stops;
}

// Plays one of two drags: files brought in from outside, or whatever the program's view under the
// start offers once it is pressed. Either way the drop is recorded with the Mac when it happens,
// which may be after this function has returned.
void UserActions::drag(const sim::TimelineAction& a) {
  const char* kinds[] = {"none", "copy", "move"};
  // Captures the names by copy, because the drop can come when this function's locals are gone.
  auto record = [this, kinds](base::Point from, base::Point to, unsigned operation,
                              const ui::DragItem& item, const std::string& source) {
    nlohmann::json types = nlohmann::json::array();
    for (const auto& [type, data] : item.representations) types.push_back(type);
    // An operation with the move bit counts as a move even if other bits are set; without it,
    // anything but none counts as a copy.
    const char* done = operation == ui::DragOperation::none  ? kinds[0]
                       : operation & ui::DragOperation::move ? kinds[2]
                                                             : kinds[1];
    host_.mac().recordDrag({{"from", {from.x, from.y}},
                            {"to", {to.x, to.y}},
                            {"source", source},
                            {"types", types},
                            {"operation", done}});
  };

  const auto files = a.fields.find("files");
  if (a.fields.contains("providerDelay") && files == a.fields.end())
    throw sim::ScenarioError(
        fmt::format("{}: \"providerDelay\" is for a drag of \"files\"", when(a)));
  if (files != a.fields.end()) {
    // A Finder drag of files: it comes from another program.
    if (!files->is_array() || files->empty())
      throw sim::ScenarioError(fmt::format("{}: \"files\" must list paths", when(a)));
    double delay = 0;
    if (const auto d = a.fields.find("providerDelay"); d != a.fields.end()) {
      if (!d->is_number() || d->get<double>() < 0)
        throw sim::ScenarioError(fmt::format("{}: \"providerDelay\" must be seconds", when(a)));
      delay = d->get<double>();
    }
    ui::DragItem item;
    for (const auto& f : *files) {
      if (!f.is_string())
        throw sim::ScenarioError(fmt::format("{}: \"files\" must list paths", when(a)));
      std::string url =
          host_.fileSystem().fileURLString(host_.mac().homePath(f.get<std::string>()));
      // The URL is copied here, before it is moved into the provider's closure below.
      item.representations.emplace_back(platform::pbtype::kFileURL, url);
      // Each file's provider hands its location over `delay` after it is asked.
      platform::ItemProvider provider;
      // The closure hands out copies of the URL, so it can answer more than once. A delay of 0
      // still goes through the queue.
      provider.registerDataRepresentation(
          platform::pbtype::kFileURL,
          [url = std::move(url), delay](platform::ItemProvider::Completion done) {
            base::DispatchQueue::global(base::QoS::userInitiated)
                .asyncAfter(base::Seconds(delay), [done, url] { done(url); });
          });
      item.itemProviders.push_back(std::move(provider));
    }
    const base::Point from = pointOnDisplay(a, "from", nullptr);
    // Worked out before the pointer moves: a bad stop throws with nothing disturbed, and a missing
    // end still means the pointer's old place.
    auto stops = dragStops(a, from);
    moveTo(from);
    // The picture's frame is 48 points square and centred on the start: from [100, 100] it begins
    // at [76, 76].
    auto session = ui::DragSession::fromOutside(item, {from.x - 24, from.y - 24, 48, 48});
    // No window is passed, so the drag's mouse events count as another program's.
    setOff(std::move(session), std::move(stops), std::nullopt,
           [record, from, item](base::Point to, unsigned operation) {
             record(from, to, operation, item, "Finder");
           });
    return;
  }

  const base::Point from = pointOnDisplay(a, "from", "target");
  auto stops = dragStops(a, from);
  // The press has to come first: it sets pressedIn_, which names the window asked for a drag
  // below.
  press(from, false);
  ui::Window* window = nullptr;
  // The window is looked up again among the visible ones, since handling the press may have hidden
  // it.
  if (pressedIn_)
    for (const auto& w : host_.visibleWindows())
      if (w.number == *pressedIn_) window = programWindow(w.window);
  auto session = window ? ui::DragSession::beginFrom(*window, from) : nullptr;
  if (!session) {
    // Nothing there offers a drag: the pointer moves with the button down.
    dragTo(stops.back().point, false);
    // Without a session the pointer went straight to the end: the stops between and their rests
    // are not played.
    release(stops.back().point, false);
    return;
  }
  window->pressTakenByDrag();
  // Taken out of pressedIn_ so that a later release does not send this window a mouse up for a
  // press that became a drag. The number travels with the drag instead.
  const auto pressed = std::exchange(pressedIn_, std::nullopt);
  // Copied now, because the session is moved away in the next call and the record needs the item
  // at the drop.
  const ui::DragItem item = session->item();
  setOff(std::move(session), std::move(stops), pressed,
         [record, from, item](base::Point to, unsigned operation) {
           record(from, to, operation, item, "Strandle");
         });
}

// The press and the drag's start are events of their own on a Mac, and the
// main queue runs before the next one: what the program queued on them (a
// hover's recompute, the previews dismissed as the drag began) runs with
// the pointer where the press was, before any move of the drag reaches a
// window. The drag takes no time for it.
void UserActions::setOff(std::shared_ptr<ui::DragSession> session, std::vector<DragStop> stops,
                         std::optional<int> window, DragEnd end) {
  // resting_ holds the session while it waits and the task holds it only weakly, so a session let
  // go in the meantime makes the task do nothing. It must be inserted before the task is posted,
  // and a filled resting_ also tells press and release that a drag has the mouse.
  auto& s = base::Scheduler::current();
  resting_.insert(session);
  const std::weak_ptr<ui::DragSession> weak = session;
  s.post(s.mainThread(), [this, weak, stops = std::move(stops), window, end = std::move(end)] {
    if (auto held = weak.lock()) travel(std::move(held), stops, 0, window, end);
  });
}

// The mouse events go to the program when the drag began in its window.
// The left button stays down until the release. A rest lets virtual time
// pass with the pointer still, the program's timers running meanwhile.
void UserActions::travel(std::shared_ptr<ui::DragSession> session, std::vector<DragStop> stops,
                         std::size_t next, std::optional<int> window, DragEnd end) {
  // Set on every entry, which changes nothing if the bit is there. For files no press came before,
  // so this is where the button goes down.
  host_.mac().setPressedButtons(host_.mac().pressedButtons() | buttonBit(false));
  // From here the parameter keeps the session alive; a rest puts it back into resting_.
  resting_.erase(session);
  for (; next < stops.size(); ++next) {
    const base::Point p = stops[next].point;
    // The pointer moves before the session hears of it, so the window under the point is looked up
    // after the program's views have reacted.
    movePointer(p, window);
    session->moveTo(p, programWindowAt(p));
    // A rest ends this call and posts the remainder as a new one. With a rest on stop 0 of 3, this
    // call handles stop 0 and the next one starts at stop 1.
    if (stops[next].rest > 0) {
      auto& s = base::Scheduler::current();
      resting_.insert(session);
      const std::weak_ptr<ui::DragSession> weak = session;
      s.post(
          s.mainThread(),
          [this, weak, stops, next, window, end] {
            if (auto resting = weak.lock())
              travel(std::move(resting), stops, next + 1, window, end);
          },
          base::Seconds(stops[next].rest));
      // Starts the updates sent while the pointer is still, counted from the beginning of the
      // rest.
      updateWhileResting(weak, p, s.now(), stops[next].rest, 1);
      return;
    }
  }
  const base::Point to = stops.back().point;
  // The drop comes first, then the mouse up, then the button's bit is cleared, and the record is
  // written last with the operation the drop gave. The views thus catch up with the pointer only
  // once the drop is done.
  const unsigned operation = session->drop(to, programWindowAt(to));
  sendToMonitors(platform::EventType::leftMouseUp, to, window.has_value(), window);
  letGo(1, to);
  end(to, operation);
}

// Repeats the session's move at the same point, as a held drag keeps updating its target. Each
// call posts the next one: with a rest of three intervals, updates come after one and two, and the
// third is left out.
void UserActions::updateWhileResting(std::weak_ptr<ui::DragSession> weak, base::Point screen,
                                     base::Instant since, double rest, int count) {
  const double after = count * kRestingUpdateInterval;
  // None at the rest's end, where the drag moves on: the margin keeps the
  // sum's rounding from putting the last one after the move.
  if (after >= rest - 1e-6) return;
  auto& s = base::Scheduler::current();
  s.postAt(
      s.mainThread(),
      [this, weak, screen, since, rest, count] {
        // The chain ends by itself once the session is gone.
        const auto session = weak.lock();
        if (!session) return;
        // Asked anew each time, since a window may have appeared or gone under the still pointer.
        session->moveTo(screen, programWindowAt(screen));
        updateWhileResting(weak, screen, since, rest, count + 1);
      },
      since + base::Seconds(after));
}

// While a button is held in one of the program's windows, the move is credited to that window
// wherever the pointer goes.
void UserActions::moveTo(base::Point screen) {
  movePointer(screen, pressedIn_);
}

void UserActions::movePointer(base::Point screen, std::optional<int> pressedIn) {
  // The Mac's pointer is updated before the windows hear of the move, so that code run by the move
  // reads the new place.
  host_.mac().movePointer(screen, pressedIn);
  std::vector<ui::Window*> windows;
  for (const auto& w : host_.visibleWindows())
    if (auto* window = programWindow(w.window)) windows.push_back(window);
  ui::dispatchMouseMoved(windows, screen);
}

// Clears the given bits and, only when that leaves no button down, sends the windows a move. With
// 3 held, letting go of 2 leaves 1 and sends nothing; letting go of 1 then does.
void UserActions::letGo(std::uint32_t buttons, base::Point screen) {
  auto& mac = host_.mac();
  const std::uint32_t held = mac.pressedButtons();
  mac.setPressedButtons(held & ~buttons);
  // The tracking areas that sat out the drag catch up with the pointer.
  if (held != 0 && mac.pressedButtons() == 0) {
    std::vector<ui::Window*> windows;
    for (const auto& w : host_.visibleWindows())
      if (auto* window = programWindow(w.window)) windows.push_back(window);
    ui::dispatchMouseMoved(windows, screen);
  }
}

void UserActions::press(base::Point screen, bool right, std::uint64_t flags) {
  flags |= host_.mac().heldModifiers();
  // A real pointer arrives before it presses, so hover effects come first. When it is there
  // already, no move is sent.
  if (host_.mac().pointer() != screen) moveTo(screen);
  const std::uint32_t bit = buttonBit(right);
  if (!resting_.empty()) {
    // A drag session holds the mouse until it ends: another button's press
    // goes to it, not to the views or the monitors under the pointer.
    if ((host_.mac().pressedButtons() & bit) == 0) {
      // Remembered in heldBySession_, so that the matching release is also kept from the views,
      // even if the drag has ended by then.
      host_.mac().setPressedButtons(host_.mac().pressedButtons() | bit);
      heldBySession_ |= bit;
    }
    return;
  }
  host_.mac().setPressedButtons(host_.mac().pressedButtons() | bit);
  const auto hit = windowAt(screen);
  const auto type =
      right ? platform::EventType::rightMouseDown : platform::EventType::leftMouseDown;
  // Forgets an earlier press, so that a press outside the program's windows leaves no window to
  // receive the drag or release.
  pressedIn_.reset();
  if (hit && hit->second) {
    // The monitors hear the press before the window handles it.
    sendToMonitors(type, screen, true, hit->first, flags);
    for (const auto& w : host_.visibleWindows())
      if (w.number == hit->first)
        if (auto* window = programWindow(w.window)) {
          window->mouseDown(screen, right ? ui::MouseButton::right : ui::MouseButton::left,
                            host_.application().isActive(), flags);
          // Later drags and the release go to this window, even when the pointer has left it.
          pressedIn_ = w.number;
        }
    return;
  }
  // Tested after the program's own windows and before other apps: a system panel gets no mouseDown
  // here, and no app is brought forward.
  if (hit && host_.application().systemPanel(hit->first)) {
    // The colour and Quick Look panels are the program's: the click stays in the program.
    sendToMonitors(type, screen, true, hit->first, flags);
    return;
  }
  sendToMonitors(type, screen, false, std::nullopt, flags);
  // A click on another app's window brings that app forward; on the desktop, the Finder.
  std::string bundle = "com.apple.finder";
  // The owner is found by matching the window's process with the running apps. If none matches,
  // the Finder stays chosen.
  if (hit)
    if (const auto w = host_.mac().windows().find(static_cast<std::uint32_t>(hit->first));
        w != host_.mac().windows().end())
      for (const auto& [b, app] : host_.mac().apps())
        if (app.running && app.pid == w->second.pid) bundle = b;
  // A click on the system Dock leaves the front app as it is.
  if (bundle != platform::dock::kBundleIdentifier) host_.mac().activate(bundle);
}

// Ends a press in one of three ways: a button held by a drag session is only let go, the session's
// own button is ignored while it waits, and otherwise the monitors and the pressed window get a
// mouse up.
void UserActions::release(base::Point screen, bool right) {
  const std::uint32_t bit = buttonBit(right);
  if (heldBySession_ & bit) {
    // Its press went to a drag session: so does its release.
    heldBySession_ &= ~bit;
    letGo(bit, screen);
    return;
  }
  // The drag session's own button comes up only as the drag drops.
  if (!resting_.empty() && (host_.mac().pressedButtons() & bit)) return;
  const auto type = right ? platform::EventType::rightMouseUp : platform::EventType::leftMouseUp;
  if (pressedIn_) {
    sendToMonitors(type, screen, true, pressedIn_);
    // Looks through all windows, not just the visible ones, so that a window hidden since the
    // press still gets its mouse up.
    for (const auto& w : host_.allWindows())
      if (w.number == *pressedIn_)
        if (auto* window = programWindow(w.window))
          window->mouseUp(screen, right ? ui::MouseButton::right : ui::MouseButton::left);
    pressedIn_.reset();
  } else {
    sendToMonitors(type, screen, false, std::nullopt);
  }
  // Comes last, so the button still reads as held while the monitors and the window handle the
  // release.
  letGo(buttonBit(right), screen);
}

void UserActions::dragTo(base::Point screen, bool right) {
  // The Mac makes the move a dragged event of the button held.
  moveTo(screen);
  // Only the left button drags in the window; with the right one, just the pointer moves.
  if (!right) dragInPressedWindow(screen);
}

// Goes to the window of the press whatever lies under the pointer now, and does nothing when the
// press hit none of the program's windows.
void UserActions::dragInPressedWindow(base::Point screen) {
  if (!pressedIn_) return;
  for (const auto& w : host_.allWindows())
    if (w.number == *pressedIn_)
      if (auto* window = programWindow(w.window)) window->mouseDragged(screen);
}

// Moves a slider as the user would, by pressing its centre, dragging to the place of the value on
// its track and letting go. The slider's own mouse handling sets the value.
void UserActions::dragSliderToValue(const sim::TimelineAction& a) {
  const auto value = a.fields.find("toValue");
  if (!value->is_number())
    throw sim::ScenarioError(fmt::format("{}: \"toValue\" must be a number", when(a)));
  const auto target = a.fields.find("target");
  if (target == a.fields.end())
    throw sim::ScenarioError(
        fmt::format("{}: \"toValue\" needs the slider as \"target\"", when(a)));
  // This comes before the search below because it may scroll the slider into view, and the frame
  // read there has to be the one after scrolling.
  const base::Point from = pointOnDisplay(a, nullptr, "target");
  std::vector<const ui::Window*> windows;
  for (const auto& w : host_.visibleWindows())
    if (const auto* window = programWindow(w.window)) windows.push_back(window);
  std::optional<ui::AccessibleElement> slider;
  for (const char* k : {"label", "identifier", "id"}) {
    if (target->is_string())
      slider = ui::findAccessible(windows, target->get<std::string>());
    else if (const auto v = target->find(k); v != target->end() && v->is_string())
      slider = ui::findAccessible(windows, v->get<std::string>());
    if (slider) break;
  }
  // A view may be found and still have no track, which is what tells a slider from the others.
  if (!slider || !slider->track)
    throw sim::ScenarioError(fmt::format("{}: the target is not a slider", when(a)));
  // The track maps the value to a point within the slider's frame on the screen.
  const base::Point to = slider->track->pointFor(value->get<double>(), slider->screenFrame);
  press(from, false);
  dragTo(to, false);
  release(to, false);
}

void UserActions::scroll(const sim::TimelineAction& a) {
  const auto delta = a.fields.find("delta");
  double dx = 0, dy = 0;
  if (delta != a.fields.end() && delta->is_number()) {
    // A single number scrolls vertically: 30 means the same as [0, 30].
    dy = delta->get<double>();
  } else if (delta != a.fields.end() && delta->is_array() && delta->size() == 2 &&
             (*delta)[0].is_number() && (*delta)[1].is_number()) {
    dx = (*delta)[0].get<double>();
    dy = (*delta)[1].get<double>();
  } else {
    throw sim::ScenarioError(
        fmt::format("{}: \"delta\" must be a number of points or [dx, dy]", when(a)));
  }
  scrollAt(pointOrTarget(a, "point", "target"), dx, dy);
}

void UserActions::scrollAt(base::Point screen, double dx, double dy) {
  if (host_.mac().pointer() != screen) moveTo(screen);
  // The wheel's deltas as the Mac reports them: content moving down is positive.
  const auto hit = windowAt(screen);
  auto* events = dynamic_cast<sim::SimEvents*>(&host_.mac().events());
  if (events) {
    platform::Event e;
    e.type = platform::EventType::scrollWheel;
    e.locationInScreen = screen;
    // The scenario's deltas have the opposite sign: a "delta" of 30 is sent as -30, which moves
    // the content up and shows what lies further down.
    e.deltaX = -dx;
    e.deltaY = -dy;
    e.windowNumber = hit && hit->second ? std::optional<int>(hit->first) : std::nullopt;
    e.timestamp = base::Scheduler::current().now().sinceBoot.count();
    events->dispatch(e, hit && hit->second);
  }
  // The monitors have heard the scroll by now; only a window of the program is scrolled as well.
  if (!hit || !hit->second) return;
  for (const auto& w : host_.visibleWindows())
    if (w.number == hit->first)
      if (auto* window = programWindow(w.window)) window->scrollWheel(screen, -dx, -dy);
}

// Both halves happen at the same virtual time, as nothing here waits between them. The flags go
// with the press only.
void UserActions::click(base::Point screen, bool right, std::uint64_t flags) {
  press(screen, right, flags);
  release(screen, right);
}

}  // namespace strandle
