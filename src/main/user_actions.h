#pragma once
// What the user does that the simulated Mac hands to the runner: quitting
// Strandle, choosing from its status item's menu, and the pointer (moves,
// clicks, right clicks, drags, wheel turns) reaching the program's windows or the other
// apps'. The timeline's actions and the live window's mouse both come here.
// A click aimed at a `target` finds the first visible view of the program
// whose accessibility label or identifier matches, front to back, scrolled
// into view first when a scroll view hides it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/time.h"
#include "main/host_platform.h"
#include "sim/scenario.h"

namespace ui {
class DragSession;
class Window;
}  // namespace ui

namespace strandle {

class UserActions {
 public:
  // How often a resting drag's destination hears it again, in seconds.
  static constexpr double kRestingUpdateInterval = 0.05;

  explicit UserActions(HostPlatform& host) : host_(host) {}

  // The simulated Mac's hook: carries out "quit", "statusMenu", "click",
  // "rightClick", "hover" and "drag"; throws sim::ScenarioError naming the
  // action and its time when it cannot be done.
  void perform(const sim::TimelineAction& action);

  // --- The pointer, in screen coordinates (bottom-left origin) ---
  void moveTo(base::Point screen);
  // `flags`: the modifier keys held (platform::modifier bits). While a drag
  // session runs, a press and its release go to it and reach no view.
  void press(base::Point screen, bool right, std::uint64_t flags = 0);
  void release(base::Point screen, bool right);
  void dragTo(base::Point screen, bool right);
  void click(base::Point screen, bool right, std::uint64_t flags = 0);
  // A wheel turn over the point: `dy` points further down the content
  // (negative: back up), `dx` further towards its trailing end.
  void scrollAt(base::Point screen, double dx, double dy);

  // The user asks Strandle to quit (its termination steps run).
  void quit();

 private:
  // "drag" with "toValue": a press on the centre of the slider named by
  // "target", a drag to where it shows that value, and the release there.
  void dragSliderToValue(const sim::TimelineAction& action);
  // "scroll": a wheel turn of "delta" at "point" or over "target".
  void scroll(const sim::TimelineAction& action);
  // The program's window that took the press hears the move (sliders follow it).
  void dragInPressedWindow(base::Point screen);
  void chooseFromStatusMenu(const sim::TimelineAction& action, const std::string& title);
  // The centre of the view `target` names, or the pointer when there is none.
  base::Point aimAt(const sim::TimelineAction& action, const char* key);
  // The point [x, y] under `key`; none when the action has no such field.
  std::optional<base::Point> point(const sim::TimelineAction& action, const char* key);
  // The point under `pointKey` if given, else where `targetKey` aims.
  base::Point pointOrTarget(const sim::TimelineAction& action, const char* pointKey,
                            const char* targetKey);
  // The point under `pointKey` if given, else where `targetKey` aims, else
  // the pointer (either key may be null), for the pointer's press, rest or
  // drag: the pointer never leaves the displays, so a point on none fails
  // the action.
  base::Point pointOnDisplay(const sim::TimelineAction& action, const char* pointKey,
                             const char* targetKey);
  // The "drag" action: the program's drag and drop when a view under the
  // start offers a drag, a Finder drag of `files`, else a plain drag. With
  // rests ("via" stops, "rest" at the end) it goes on over virtual time.
  void drag(const sim::TimelineAction& action);
  // Where the pointer goes after the press, and how long it rests at each.
  struct DragStop {
    base::Point point;
    double rest = 0;  // seconds
  };
  std::vector<DragStop> dragStops(const sim::TimelineAction& action, base::Point from);
  // Where the drag was released and the operation done.
  using DragEnd = std::function<void(base::Point, unsigned)>;
  // Starts the drag's moves once the program has handled its press and start.
  void setOff(std::shared_ptr<ui::DragSession> session, std::vector<DragStop> stops,
              std::optional<int> window, DragEnd end);
  // Moves the drag through `stops` from `next` on, then drops it.
  void travel(std::shared_ptr<ui::DragSession> session, std::vector<DragStop> stops,
              std::size_t next, std::optional<int> window, DragEnd end);
  // While a drag rests at `screen`, the destination under it hears it again
  // every kRestingUpdateInterval, as the Mac tells it: a drop target that
  // appears under the still pointer takes the drag up. The `count`th update
  // of the rest that began at `since`, then the next, until the rest ends.
  void updateWhileResting(std::weak_ptr<ui::DragSession> session, base::Point screen,
                          base::Instant since, double rest, int count);
  // The pointer moves, with the program's window that took the press if
  // any: the Mac sends a moved or a dragged event by the buttons held, and
  // the program's tracking areas hear the move.
  void movePointer(base::Point screen, std::optional<int> pressedIn);
  // The `buttons` (NSEvent.pressedMouseButtons bits) come up at `screen`;
  // once none is held, the tracking areas are brought up to date.
  void letGo(std::uint32_t buttons, base::Point screen);
  ui::Window* programWindowAt(base::Point screen) const;
  void sendToMonitors(platform::EventType type, base::Point screen, bool toProgram,
                      std::optional<int> window, std::uint64_t flags = 0);
  // The number of the frontmost on-screen window under the point, with
  // whether it is the program's.
  std::optional<std::pair<int, bool>> windowAt(base::Point screen) const;

  HostPlatform& host_;
  std::optional<int> pressedIn_;  // the program's window that took the press
  // The buttons (NSEvent.pressedMouseButtons bits) whose press a drag session took.
  std::uint32_t heldBySession_ = 0;
  // The drags under way over virtual time (resting, or about to move): they
  // go on only while this object lives, and end with it.
  std::set<std::shared_ptr<ui::DragSession>> resting_;
};

}  // namespace strandle
