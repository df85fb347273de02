// Objects of the main thread whose last reference goes away on another
// thread are released on the main thread: right after the drop they still
// live, and they go once the main thread has run. The shell and its bars,
// the model, the tips controller, a bar's favourites drag and the floating
// panel of a tool panel's owner.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/app_controller.h"
#include "bar/bar_background.h"
#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "barview/bar_view.h"
#include "barview/island_glass.h"
#include "base/observable.h"
#include "base/scheduler.h"
#include "files/favorites_drag.h"
#include "model/dock_store.h"
#include "panelkit/bar_glass.h"
#include "panelkit/floating_panel.h"
#include "panelkit/panel_toggle.h"
#include "panelkit/tip_controller.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "program_fixture.h"
#include "ui/native_view.h"
#include "ui/view.h"

namespace strandle {
namespace {

constexpr const char* kDesk = R"({"system": {"version": "15.4"}})";
constexpr const char* kGlassDesk = R"({"system": {"version": "26.0"}})";

// When and where what it is planted in went.
struct Seen {
  bool gone = false;
  bool onMain = false;
};
void record(Seen& seen) {
  seen.gone = true;
  seen.onMain = base::Scheduler::current().isMainThread();
}
// Planted in a callback of the object.
class Probe {
 public:
  explicit Probe(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() { record(*seen_); }

 private:
  std::shared_ptr<Seen> seen_;
};
// Planted as a subview of a view.
class ProbeView : public ui::NativeView {
 public:
  explicit ProbeView(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}
  ~ProbeView() override { record(*seen_); }

 private:
  std::shared_ptr<Seen> seen_;
};

// The last reference to an object, to be dropped on another thread, and
// what can be seen of its going.
struct Held {
  std::function<void()> drop;
  std::function<bool()> gone;
  // Where it went; none for an object that does nothing as it goes.
  std::function<bool()> wentOnMain;
};

template <class T>
Held holding(std::shared_ptr<T> object, std::shared_ptr<Seen> seen) {
  return {[object = std::make_shared<std::shared_ptr<T>>(std::move(object))] { object->reset(); },
          [seen] { return seen->gone; }, [seen] { return seen->onMain; }};
}

// A probe planted as an observer of one of the object's values goes with
// the object; the observation stays with the holder.
template <class T, class V>
Held observing(std::shared_ptr<T> object, base::Observable<V>& value) {
  auto seen = std::make_shared<Seen>();
  auto watch = std::make_shared<base::Subscription>(
      value.observe([probe = std::make_shared<Probe>(seen)](const V&) {}));
  Held held = holding(std::move(object), seen);
  held.gone = [seen, watch] { return seen->gone; };
  return held;
}

// A tool panel's owner as the tools hold theirs: a toggle whose panel is
// made on first use.
struct ToolPanelOwner {
  base::Observable<bool> isOpen{false};
  std::optional<base::Date> closedByClick;
  base::Rect anchor{};
  PanelToggle toggle{
      {isOpen, closedByClick, anchor},
      {.make = [] { return std::make_unique<FloatingPanel>("tool", ui::View()); }, .close = [] {}}};
};

class MainThreadReleaseTest : public ProgramTest {
 protected:
  BarController::Bar newBar() {
    const platform::Screen screen = platform::Platform::current().screens().screens().front();
    BarController& bars = controller().bars();
    return bars.makeBar(screen, bars.barFrame(screen.frame), std::nullopt);
  }
  static std::shared_ptr<Seen> probeIn(ui::NativeView& view) {
    auto seen = std::make_shared<Seen>();
    view.addSubview(std::make_shared<ProbeView>(seen));
    return seen;
  }
  // A frame holder of the bar view's state, with nothing else holding it.
  // A plain holder of a frame does nothing as it goes: what shows is that
  // its release waits on the main thread's queue until that thread runs.
  template <class T>
  Held frameHolder(std::shared_ptr<T> BarView::ViewState::*field) {
    std::shared_ptr<T> holder = BarView::ViewState{}.*field;
    scheduler_.runDue();  // nothing else waits now
    return {[holder = std::make_shared<std::shared_ptr<T>>(std::move(holder))] { holder->reset(); },
            [this] {
              const auto next = scheduler_.nextDue();
              return !next || *next > scheduler_.now();
            },
            nullptr};
  }
};

TEST_F(MainThreadReleaseTest,
       ObjectsOfTheMainThreadAreReleasedThereWhereverTheirLastReferenceGoes) {
  struct Row {
    const char* name;
    const char* desk;
    std::function<Held()> make;
  };
  const Row rows[] = {
      {"the application delegate, with the controller and all it owns", kDesk,
       [this] {
         auto seen = std::make_shared<Seen>();
         controller().store().onFullScreenChange =
             [probe = std::make_shared<Probe>(seen)](const FullScreenState&) {};
         return Held{[this] { app_.reset(); }, [seen] { return seen->gone; },
                     [seen] { return seen->onMain; }};
       }},
      {"the model, once its controller is gone", kDesk,
       [this] {
         auto seen = std::make_shared<Seen>();
         std::shared_ptr<DockStore> model = controller().store().shared_from_this();
         model->onFullScreenChange = [probe =
                                          std::make_shared<Probe>(seen)](const FullScreenState&) {};
         app_.reset();
         // The read that the bars' teardown asked for holds the model too.
         scheduler_.endProcess();
         return holding(std::move(model), seen);
       }},
      {"the bar controller, once its controller is gone", kDesk,
       [this] {
         std::shared_ptr<BarController> bars = controller().bars().shared_from_this();
         auto seen = std::make_shared<Seen>();
         // Kept by the controller itself: the bars are closed with the shell.
         bars->swipeTimeout.emplace([probe = std::make_shared<Probe>(seen)] {});
         app_.reset();
         scheduler_.endProcess();
         return holding(std::move(bars), seen);
       }},
      {"a bar panel", kDesk,
       [this] {
         BarController::Bar bar = newBar();
         auto seen = std::make_shared<Seen>();
         bar.panel->onKeyEquivalent = [probe = std::make_shared<Probe>(seen)](
                                          std::uint16_t, std::uint64_t) { return false; };
         return holding(std::move(bar.panel), seen);
       }},
      {"a bar background", kDesk,
       [this] {
         BarController::Bar bar = newBar();
         bar.panel->setContentView(nullptr);
         return holding(bar.background, probeIn(*bar.background));
       }},
      {"the dimming fill of a background", kDesk,
       [this] {
         BarController::Bar bar = newBar();
         std::shared_ptr<ui::NativeView> fill;
         for (const auto& view : bar.background->subviews())
           if (view->kind() == "DimFill") fill = view;
         EXPECT_TRUE(fill);
         fill->removeFromSuperview();
         return holding(fill, probeIn(*fill));
       }},
      {"the glass of a background", kGlassDesk,
       [this] {
         BarController::Bar bar = newBar();
         std::shared_ptr<BarGlass> glass = bar.background->glass();
         EXPECT_TRUE(glass);
         auto seen = probeIn(*glass);
         bar = {};  // the background goes, here, and leaves its glass
         return holding(std::move(glass), seen);
       }},
      {"the glass of an island", kGlassDesk,
       [] {
         std::shared_ptr<BarGlass> glass = IslandGlass::make();
         return holding(glass, probeIn(*glass));
       }},
      {"the tips controller", kDesk,
       [] {
         auto tips = TipController::make();
         return observing(tips, tips->isOn);
       }},
      {"a bar's favourites drag", kDesk,
       [] {
         auto drag = FavoritesDrag::make();
         return observing(drag, drag->target);
       }},
      {"the floating panel of a tool panel's owner", kDesk,
       [] {
         auto owner = std::make_shared<ToolPanelOwner>();
         auto seen = std::make_shared<Seen>();
         owner->toggle.panel().onScreenLost = [probe = std::make_shared<Probe>(seen)] {};
         return holding(std::move(owner), seen);
       }},
      {"the bar view's tools frame", kDesk,
       [this] { return frameHolder(&BarView::ViewState::toolsFrame); }},
      {"the bar view's window-app frames", kDesk,
       [this] { return frameHolder(&BarView::ViewState::windowAppFrames); }},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TearDown();
    boot(row.desk);
    const Held held = row.make();
    scheduler_.runAs(worker, held.drop);
    EXPECT_FALSE(held.gone());  // not on the thread that dropped it
    // Only the work due now: the release, and nothing that a released
    // program queued as it went.
    scheduler_.runDue();
    EXPECT_TRUE(held.gone());
    if (held.wentOnMain) {
      EXPECT_TRUE(held.wentOnMain());
    }
  }
}

}  // namespace
}  // namespace strandle
