// Pointer, click and lifecycle behaviour of hosted declarative views in a
// window: hover order, taps and buttons, first clicks, finding views by
// accessibility label, view-local state, appear/disappear and view tasks.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/scheduler.h"
#include "base/task.h"
#include "platform/events.h"
#include "ui/accessible_labels.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace ui {
namespace {

using namespace std::chrono_literals;

// Drives hosted view trees through a window with made-up pointer, click and drag input and a clock
// the test moves by hand, then reads the effects from a log of strings, from accessible labels or
// from layout dumps. show() puts a view in a host, the host in the window at the screen's origin,
// and updates it at once, so input can follow directly. Later changes of root, body or state take
// effect when the scheduler advances, often by zero seconds, and so must the checks that depend on
// them. Tests that need no such fixture build their own window at the end.
class InteractionTest : public testing::Test {
 protected:
  // A window at screen (0, 0) of `size` hosting `view`, ordered in.
  template <class Host = HostingView>
  std::shared_ptr<Host> show(View view, base::Size size = {100, 50}) {
    // The host type is a template parameter so that a test can ask for FirstClickHostingView.
    // Callers may drop the returned pointer: the window keeps its content view alive, as the tests
    // that click right after a bare show() rely on.
    auto host = std::make_shared<Host>(std::move(view));
    // Each call puts the window back at the origin with the given size, so a test that wants it
    // elsewhere on screen has to move it after show().
    window_.setFrame({0, 0, size.width, size.height});
    window_.setContentView(host);
    window_.orderFrontRegardless();
    // Builds and lays out the tree now instead of at the scheduler's next turn; without it a click
    // straight after show() could find nothing to hit.
    host->update();
    return host;
  }
  // A point in the hosted view's space (y down) as a screen point.
  base::Point screen(double x, double y) const { return {x, window_.frame().height() - y}; }

  // Declared before the window so that it is constructed first and destroyed last: the window and
  // the views in it live wholly within the scheduler's life.
  base::Scheduler scheduler_;
  Window window_{"test"};
  std::vector<std::string> log_;
};

// The hover closure keeps a reference to `log` and the bare `name` pointer, so both must outlive
// the view. The callers pass the fixture's log and string literals.
View tile(const char* name, std::vector<std::string>& log) {
  return ColorView(Color::gray()).frame(50, 50).onHover([name, &log](bool inside) {
    log.push_back(std::string(name) + (inside ? " in" : " out"));
  });
}

TEST_F(InteractionTest, EveryExitOfAMoveRunsBeforeAnyEnter) {
  // The two 50-point tiles fill the 100-point window: A spans x 0 to 50 and B 50 to 100, so x 25
  // is in A and x 75 in B.
  show(HStack({.spacing = 0}, {tile("A", log_), tile("B", log_)}));
  window_.mouseMoved(screen(75, 25));
  EXPECT_EQ(log_, (std::vector<std::string>{"B in"}));
  // From B to A in one move: A comes first in the tree, B's exit still comes first.
  window_.mouseMoved(screen(25, 25));
  EXPECT_EQ(log_, (std::vector<std::string>{"B in", "B out", "A in"}));
  // With a window 50 high, y 200 becomes 50 - 200 = -150 on screen, below the window: A is left
  // and nothing is entered.
  window_.mouseMoved(screen(25, 200));
  EXPECT_EQ(log_.back(), "A out");
}

TEST_F(InteractionTest, ExitsInOneWindowRunBeforeEntersInAnother) {
  // Stands at x 200 to 250, clear of the fixture's window at x 0 to 50, so one screen point can be
  // inside only one of them.
  Window other("other");
  auto otherHost = std::make_shared<HostingView>(tile("C", log_));
  other.setFrame({200, 0, 50, 50});
  other.setContentView(otherHost);
  other.orderFront();
  // show() updates just the fixture's host, so this second one is brought up to date by hand.
  otherHost->update();
  show(tile("A", log_), {50, 50});
  // The window being entered later is listed first on purpose: handling the windows one by one in
  // list order would log "C in" before "A out".
  dispatchMouseMoved({&other, &window_}, {25, 25});
  dispatchMouseMoved({&other, &window_}, {225, 25});
  EXPECT_EQ(log_, (std::vector<std::string>{"A in", "A out", "C in"}));
}

TEST_F(InteractionTest, AViewAppearingUnderTheRestingPointerIsEntered) {
  // Nothing is under the pointer yet when it moves. The tile that replaces the empty view is
  // centred, x 25 to 75, so the resting pointer is on its left edge, which counts as inside. No
  // second move is sent: the enter comes from the update alone.
  auto host = show(EmptyView());
  window_.mouseMoved(screen(25, 25));
  host->setRootView(tile("A", log_));
  scheduler_.advanceBy(0s);
  EXPECT_EQ(log_, (std::vector<std::string>{"A in"}));
}

TEST_F(InteractionTest, TapsReachTheTopmostContent) {
  // Both layers are centred: the front one covers x 40 to 60 and y 15 to 35. The click at (50, 25)
  // hits both but is logged by the front alone, and the one at (5, 5) finds just the back.
  show(ZStack(
      {ColorView(Color::gray()).frame(100, 50).onTapGesture([&] { log_.push_back("back"); }),
       ColorView(Color::red()).frame(20, 20).onTapGesture([&] { log_.push_back("front"); })}));
  EXPECT_TRUE(window_.click(screen(50, 25), true));
  EXPECT_TRUE(window_.click(screen(5, 5), true));
  EXPECT_EQ(log_, (std::vector<std::string>{"front", "back"}));
}

TEST_F(InteractionTest, ClearAreasPassClicksUnlessAContentShapeCoversThem) {
  // Both halves draw nothing and differ only in the content shape. The false result of the first
  // click says that no view took it, not merely that its handler stayed silent.
  show(HStack(
      {.spacing = 0},
      {ColorView(Color::clear()).frame(50, 50).onTapGesture([&] { log_.push_back("clear"); }),
       ColorView(Color::clear()).frame(50, 50).contentShape(Shape::rectangle()).onTapGesture([&] {
         log_.push_back("shaped");
       })}));
  EXPECT_FALSE(window_.click(screen(25, 25), true));
  EXPECT_TRUE(window_.click(screen(75, 25), true));
  EXPECT_EQ(log_, (std::vector<std::string>{"shaped"}));
}

TEST_F(InteractionTest, ButtonActsOnReleaseInsideAndShowsItsPressedState) {
  auto host =
      show(Button([&] { log_.push_back("pressed"); }, ColorView(Color::red()).frame(40, 40)));
  // The 40-point label is centred, x 30 to 70 and y 5 to 45, so (50, 25) is on the button and the
  // later release at (95, 45) is off it.
  EXPECT_TRUE(window_.mouseDown(screen(50, 25), MouseButton::left, true));
  // The pressed look is view state, so it reaches the dump after a scheduler turn. The action
  // needs no such turn: it is in the log as soon as mouseUp returns.
  scheduler_.advanceBy(0s);
  EXPECT_NE(host->layoutDump().find("opacity=0.75"), std::string::npos) << host->layoutDump();
  window_.mouseUp(screen(50, 25));
  EXPECT_EQ(log_, (std::vector<std::string>{"pressed"}));
  // Released outside: no action.
  window_.mouseDown(screen(50, 25), MouseButton::left, true);
  window_.mouseUp(screen(95, 45));
  // Lets the release redraw the button. The dump must then hold no opacity at all, which shows
  // that letting go outside also ends the pressed look.
  scheduler_.advanceBy(0s);
  EXPECT_EQ(log_.size(), 1u);
  EXPECT_EQ(host->layoutDump().find("opacity"), std::string::npos);
}

TEST_F(InteractionTest, DisabledButtonsDoNothing) {
  show(Button([&] { log_.push_back("pressed"); }, ColorView(Color::red()).frame(40, 40))
           .disabled(true));
  // The result of the click is left unchecked: what is pinned down is that the action does not
  // run, not whether the button swallows the click.
  window_.click(screen(50, 25), true);
  EXPECT_TRUE(log_.empty());
}

TEST_F(InteractionTest, InactiveAppClicksNeedFirstClickAcceptance) {
  show(ColorView(Color::red()).onTapGesture([&] { log_.push_back("tap"); }));
  // The last argument says whether the app is active. With false, the plain host turns the click
  // down; the same view in a FirstClickHostingView below takes it.
  EXPECT_FALSE(window_.click(screen(50, 25), false));
  EXPECT_TRUE(log_.empty());
  show<FirstClickHostingView>(ColorView(Color::red()).onTapGesture([&] { log_.push_back("tap"); }));
  EXPECT_TRUE(window_.click(screen(50, 25), false));
  EXPECT_EQ(log_.size(), 1u);
}

TEST_F(InteractionTest, RightClickReachesItsHandler) {
  // Both handlers sit on the same view, so the log shows that a right click runs its own handler
  // and leaves the tap alone.
  show(ColorView(Color::red()).onTapGesture([&] { log_.push_back("tap"); }).onRightClick([&] {
    log_.push_back("menu");
  }));
  window_.rightClick(screen(50, 25), true);
  EXPECT_EQ(log_, (std::vector<std::string>{"menu"}));
}

// The handlers hear where on screen the click was, in a window away from
// the screen's origin, and the keys it carried.
TEST_F(InteractionTest, ARightClickAndAPressHearWhereTheClickWasOnScreen) {
  std::vector<std::pair<std::string, Click>> clicks;
  show(HStack({.spacing = 0},
              {ColorView(Color::red()).frame(50, 50).onPress([&](const Click& c) {
                 clicks.emplace_back("press", c);
               }),
               ColorView(Color::gray()).frame(50, 50).onRightClick([&](const Click& c) {
                 clicks.emplace_back("right", c);
               })}));
  // Moved after show(), which had put it at the origin. The points below are screen points: (310,
  // 240) is 10 from the left and 10 below the top, in the press tile, and (380, 205) is 80 from
  // the left, in the right-click tile.
  window_.setFrame({300, 200, 100, 50});
  EXPECT_TRUE(window_.mouseDown({310, 240}, MouseButton::left, true, platform::modifier::kOption));
  window_.mouseUp({310, 240});
  EXPECT_TRUE(window_.rightClick({380, 205}, true));
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].first, "press");
  // The very point passed to mouseDown comes back, not the (10, 10) it would be in the view's own
  // space.
  EXPECT_EQ(clicks[0].second.location, (base::Point{310, 240}));
  EXPECT_EQ(clicks[0].second.modifierFlags, platform::modifier::kOption);
  EXPECT_EQ(clicks[1].first, "right");
  EXPECT_EQ(clicks[1].second.location, (base::Point{380, 205}));
}

TEST_F(InteractionTest, APressRunsAtTheMouseDownWithItsFlagsAndTakesTheClickFromTheTapsBelow) {
  std::vector<std::uint64_t> presses;
  show(HStack({.spacing = 0}, {ColorView(Color::red())
                                   .frame(50, 50)
                                   .onTapGesture([&] { log_.push_back("tap under the press"); })
                                   .onPress([&](std::uint64_t flags) { presses.push_back(flags); }),
                               ColorView(Color::gray()).frame(50, 50).onTapGesture([&] {
                                 log_.push_back("tap");
                               })}));
  // Held: the press has run before any release.
  EXPECT_TRUE(
      window_.mouseDown(screen(25, 25), MouseButton::left, true, platform::modifier::kOption));
  // Checked between mouseDown and mouseUp: a handler that waited for the release would leave this
  // list empty.
  EXPECT_EQ(presses, (std::vector<std::uint64_t>{platform::modifier::kOption}));
  // Released over the tap beside it: that tap did not take the press.
  window_.mouseUp(screen(75, 25));
  // A full click without modifiers: the press hears flags of 0, and the tap attached to the same
  // tile still stays out of the log.
  EXPECT_TRUE(window_.click(screen(25, 25), true));
  EXPECT_EQ(presses, (std::vector<std::uint64_t>{platform::modifier::kOption, 0}));
  EXPECT_TRUE(log_.empty());
  // A click beside the press is the tap's.
  EXPECT_TRUE(window_.click(screen(75, 25), true));
  EXPECT_EQ(log_, (std::vector<std::string>{"tap"}));
  EXPECT_EQ(presses.size(), 2u);
}

TEST_F(InteractionTest, IgnoringMouseEventsOrBeingOrderedOutTakesNoClicks) {
  show(ColorView(Color::red()).onTapGesture([&] { log_.push_back("tap"); }));
  window_.setIgnoresMouseEvents(true);
  EXPECT_FALSE(window_.click(screen(50, 25), true));
  // Turned back on so that the second refusal can come only from the window being ordered out.
  window_.setIgnoresMouseEvents(false);
  window_.orderOut();
  EXPECT_FALSE(window_.click(screen(50, 25), true));
  EXPECT_TRUE(log_.empty());
}

TEST_F(InteractionTest, FindsTheFirstVisibleViewByLabelOrIdentifier) {
  window_.setFrame({300, 100, 100, 50});
  // The hidden view carries the same label and comes first. It still takes its 50 points in the
  // stack but must not be found, so a search for "Mail" has to mean the second tile.
  show(HStack({.spacing = 0},
              {ColorView(Color::red()).frame(50, 50).accessibilityLabel("Mail").hidden(),
               ColorView(Color::red())
                   .frame(40, 40)
                   .accessibilityLabel("Mail")
                   .accessibilityIdentifier("tile.mail")
                   .onTapGesture([&] { log_.push_back("mail"); })}));
  // show() moved the window back to the origin; the expected screen frame below needs it at (300,
  // 100) again.
  window_.setFrame({300, 100, 100, 50});
  auto found = window_.findAccessible("tile.mail");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->label, "Mail");
  // x 300 + 50 + 5 (the 90-point stack centred in 100), y 100 + 50 - 45.
  EXPECT_EQ(found->screenFrame, base::Rect(355, 105, 40, 40));
  // The centre of the found frame is (355 + 20, 105 + 20) = (375, 125), already a screen point, so
  // it goes to click() without conversion.
  EXPECT_TRUE(window_.click(found->center(), true));
  EXPECT_EQ(log_, (std::vector<std::string>{"mail"}));
  EXPECT_FALSE(window_.findAccessible("Safari"));
  window_.orderOut();
  EXPECT_FALSE(window_.findAccessible("Mail"));
}

// A view made one element for its children reads their labels and texts in
// order (blank texts and hidden views say nothing) and hides them as
// elements; an element that ignores its children says only its own label.
TEST_F(InteractionTest, AnElementCombinesOrIgnoresItsChildren) {
  window_.setFrame({0, 0, 200, 100});
  // Builds the same card with or without its close button, to show that the combined label follows
  // the children that are there.
  const auto card = [](bool closeShown) {
    std::vector<View> line{Text("Plans"), Text(" "), Spacer()};
    if (closeShown)
      line.push_back(ColorView(Color::gray()).frame(18, 18).accessibilityLabel("Close Window"));
    // The card's label joins its children's in tree order with ", ": "Plans", the button's "Close
    // Window", then "Minimized". The blank text adds no empty entry and the hidden one is left
    // out.
    return VStack({.spacing = 0}, {HStack({.spacing = 0}, std::move(line)).frame(150, 18),
                                   Text("Minimized"), Text("Gone").hidden()})
        .accessibilityElement(AccessibilityChildBehavior::combine)
        .accessibilityAddTraits(AccessibilityTraits::button());
  };
  // Its texts would read "Clean up, Deletes old folders." if combined; with its children ignored,
  // the label has to be given explicitly.
  const View toggle = HStack({.spacing = 0}, {Text("Clean up"), Text("Deletes old folders.")})
                          .accessibilityElement(AccessibilityChildBehavior::ignore)
                          .accessibilityLabel("Clean up")
                          .accessibilityAddTraits(AccessibilityTraits::toggle());
  show(VStack({.spacing = 4}, {card(true), toggle}), {200, 100});

  // Two entries for the whole window: the children of both elements are absent from the list, just
  // as findAccessible does not find them below.
  EXPECT_EQ(accessibleLabels(window_),
            (std::vector<std::string>{"Plans, Close Window, Minimized", "Clean up"}));
  const auto found = window_.findAccessible("Plans, Close Window, Minimized");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->traits.isButton);
  EXPECT_FALSE(found->traits.isToggle);
  EXPECT_FALSE(window_.findAccessible("Close Window"));  // inside the card
  const auto flip = window_.findAccessible("Clean up");
  ASSERT_TRUE(flip);
  EXPECT_TRUE(flip->traits.isToggle);
  EXPECT_FALSE(window_.findAccessible("Deletes old folders."));

  show(card(false), {200, 100});
  EXPECT_EQ(accessibleLabels(window_), (std::vector<std::string>{"Plans, Minimized"}));
}

TEST_F(InteractionTest, StateIsKeptByIdentityAndDroppedWithIt) {
  auto counter = [](const char* name) {
    // The 0 is used when the state is first made for an identity; later builds get the kept value.
    // The count is written into the label so that a test can read the state through
    // findAccessible.
    return WithState<int>(0, [name](State<int> count) {
      return ColorView(Color::red())
          .frame(20, 20)
          .onTapGesture([count] { count.set(*count + 1); })
          .accessibilityLabel(std::string(name) + " " + std::to_string(*count));
    });
  };
  // The body reads this by reference, but changing it rebuilds nothing: each change needs
  // invalidate() and then a scheduler turn.
  bool flag = true;
  auto host = show(EmptyView());
  host->setBody([&] { return If(flag, counter("then"), counter("else")); });
  scheduler_.advanceBy(0s);
  // No scheduler turn separates the two clicks, yet both must count, 0 to 1 to 2: the second may
  // not start from a stale 0.
  window_.click(screen(50, 25), true);
  window_.click(screen(50, 25), true);
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(window_.findAccessible("then 2"));
  host->invalidate();  // rebuilt: same identity, same state
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(window_.findAccessible("then 2"));
  flag = false;
  host->invalidate();
  scheduler_.advanceBy(0s);
  // The two branches of If are separate identities although they build the same kind of view, so
  // the second starts from 0 and does not take over the 2.
  EXPECT_TRUE(window_.findAccessible("else 0"));
  flag = true;
  host->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_TRUE(window_.findAccessible("then 0"));  // the old branch's state went with it
}

TEST_F(InteractionTest, AppearDisappearAndChangeCallbacks) {
  int value = 1;
  auto host = show(EmptyView());
  host->setBody([&] {
    // There is no else branch, so at 3 the view leaves the tree. That is why the last step logs
    // "disappear" and no "change 3".
    return If(value < 3,
              ColorView(Color::red())
                  .onAppear([&] { log_.push_back("appear"); })
                  .onDisappear([&] { log_.push_back("disappear"); })
                  .onChange(
                      value, [&] { log_.push_back("change " + std::to_string(value)); }));
  });
  scheduler_.advanceBy(0s);
  EXPECT_EQ(log_, (std::vector<std::string>{"appear"}));
  // A rebuild with the same value: the final log shows neither a second "appear" nor a change for
  // it.
  host->invalidate();
  scheduler_.advanceBy(0s);
  value = 2;
  host->invalidate();
  scheduler_.advanceBy(0s);
  value = 3;
  host->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(log_, (std::vector<std::string>{"appear", "change 2", "disappear"}));
}

// The log pointer and key are parameters, which a coroutine copies into its own frame. The view's
// lambda merely calls this function and is no coroutine itself, so its captures need not outlive
// the call.
base::Task<void> worker(std::vector<std::string>* log, int key) {
  log->push_back("start " + std::to_string(key));
  co_await base::sleep(1s);
  // Reached after a cancellation too: the sleep then ends early, and isCancelled() tells the two
  // endings apart.
  log->push_back((base::isCancelled() ? "cancelled " : "done ") + std::to_string(key));
}

TEST_F(InteractionTest, ViewTaskRestartsWhenItsKeyChangesAndEndsWithTheView) {
  bool shown = true;
  auto host = show(EmptyView());
  host->setBody([&] {
    return If(shown, WithState<int>(0, [&](State<int> key) {
                return ColorView(Color::red())
                    .onTapGesture([key] { key.set(*key + 1); })
                    .task(*key, [&log = log_, k = *key] { return worker(&log, k); });
              }));
  });
  // Half of the worker's one-second sleep: it has started but cannot be done when the click
  // changes the key.
  scheduler_.advanceBy(0.5s);
  EXPECT_EQ(log_, (std::vector<std::string>{"start 0"}));
  window_.click(screen(50, 25), true);
  scheduler_.advanceBy(0s);
  // The old task ends before the new one starts, and without waiting for the remaining half
  // second.
  EXPECT_EQ(log_, (std::vector<std::string>{"start 0", "cancelled 0", "start 1"}));
  scheduler_.advanceBy(1s);
  EXPECT_EQ(log_.back(), "done 1");
  window_.click(screen(50, 25), true);
  // Time for the task with key 2 to start, with 0.8 seconds of its sleep left, so the removal of
  // the view finds it running.
  scheduler_.advanceBy(0.2s);
  shown = false;
  host->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(log_.back(), "cancelled 2");
}

TEST_F(InteractionTest, DropTargetsSeeEnterUpdateAndDrop) {
  DropDelegate delegate;
  delegate.dropEntered = [&](const DropInfo&) { log_.push_back("entered"); };
  delegate.dropExited = [&](const DropInfo&) { log_.push_back("exited"); };
  delegate.performDrop = [&](const DropInfo& info) {
    // Cast to int because std::to_string of a double would write "30.000000".
    log_.push_back("drop at " + std::to_string(int(info.location.x)));
    return true;
  };
  auto host = show(HStack(
      {.spacing = 0}, {ColorView(Color::red()).frame(50, 50).onDrop({"public.file-url"}, delegate),
                       ColorView(Color::blue()).frame(50, 50).onDrag([] {
                         return DragItem{{{"public.file-url", "file:///tmp/a"}}};
                       })}));
  auto item = host->dragItemAt({75, 25});
  ASSERT_TRUE(item);
  // The drag begins over its own source, which is no drop target, so there is no operation and
  // nothing is logged.
  EXPECT_FALSE(host->dragMoved({75, 25}, *item));
  EXPECT_EQ(host->dragMoved({20, 25}, *item), DropOperation::copy);
  EXPECT_FALSE(host->dragMoved({80, 25}, *item));
  // Called while the drag is outside the target, after the exit at x 80: the drop enters the
  // target again by itself, hence the second "entered", and no exit follows it.
  EXPECT_TRUE(host->performDrop({30, 25}, *item));
  EXPECT_EQ(log_, (std::vector<std::string>{"entered", "exited", "entered", "drop at 30"}));
  // The same spot that took the file URL refuses plain text, since the target lists
  // "public.file-url" as its one type.
  EXPECT_FALSE(host->dragMoved({20, 25}, DragItem{{{"public.utf8-plain-text", "x"}}}));
}

TEST_F(InteractionTest, WindowRoutesDragsToTheHostedViewUnderThePointer) {
  // dropEntered stays unset: entering the target must work without it, and the log starts with the
  // exit.
  DropDelegate delegate;
  delegate.performDrop = [&](const DropInfo&) {
    log_.push_back("dropped");
    return true;
  };
  delegate.dropExited = [&](const DropInfo&) { log_.push_back("exited"); };
  show(HStack({.spacing = 0},
              {ColorView(Color::red()).frame(50, 50).onDrop({"public.file-url"}, delegate),
               ColorView(Color::blue()).frame(50, 50).onDrag([] {
                 return DragItem{{{"public.file-url", "file:///tmp/a"}}};
               })}));
  auto item = window_.dragItemAt(screen(75, 25));
  ASSERT_TRUE(item);
  EXPECT_EQ(window_.draggingUpdated(screen(25, 25), *item), DropOperation::copy);
  // Takes no point, as the drag has left the window; the target entered by the update before it is
  // told. The drop that follows works without another update.
  window_.draggingExited(*item);
  EXPECT_TRUE(window_.performDragOperation(screen(25, 25), *item));
  // The blue tile can be dragged from but not dropped on: false, and no second "dropped" in the
  // log.
  EXPECT_FALSE(window_.performDragOperation(screen(75, 25), *item));
  EXPECT_EQ(log_, (std::vector<std::string>{"exited", "dropped"}));
}

TEST_F(InteractionTest, RepresentableViewsAreSubviewsAtTheirFrames) {
  // Counts the calls of the factory. It must stay at 1 through the rebuild below, or a native view
  // would lose its own state whenever its host is invalidated.
  int made = 0;
  auto host = show(HStack({.spacing = 0}, {ColorView(Color::red()).frame(30, 50),
                                           Representable([&] {
                                             ++made;
                                             return std::make_shared<NativeView>();
                                           }).frame(70, 50)}));
  // The colour beside it is drawn by the host and is no subview; the native view starts where that
  // colour's 30 points end.
  ASSERT_EQ(host->subviews().size(), 1u);
  EXPECT_EQ(host->subviews()[0]->frame(), base::Rect(30, 0, 70, 50));
  host->invalidate();
  scheduler_.advanceBy(0s);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(host->subviews()[0]->window(), &window_);
}

TEST(WindowTest, ReportsItsStateAndDumpsItsViews) {
  Window panel("floating", StyleMask::nonactivatingPanel);
  panel.setLevel(platform::WindowLevel::dock + 2);
  panel.setCollectionBehavior(CollectionBehavior::canJoinAllSpaces |
                              CollectionBehavior::stationary | CollectionBehavior::ignoresCycle |
                              CollectionBehavior::fullScreenAuxiliary);
  panel.setFrame({8, 68, 300, 200});
  EXPECT_FALSE(panel.canBecomeKeyWindow());
  auto host = std::make_shared<HostingView>(Text("Hi").accessibilityLabel("greeting"));
  panel.setContentView(host);
  // The content view's frame is in the window's space, so it starts at (0, 0) and not at (8, 68).
  // It follows the window's size both when it is set and when the window is resized.
  EXPECT_EQ(host->frame(), base::Rect(0, 0, 300, 200));
  panel.setFrame({8, 68, 320, 210});
  EXPECT_EQ(host->frame(), base::Rect(0, 0, 320, 210));
  const platform::OwnWindowState s = panel.ownWindowState();
  EXPECT_EQ(s.kind, "floating");
  // Two above the dock's level of 20.
  EXPECT_EQ(s.level, 22);
  // The four flags set above, combined: 1 + 16 + 64 + 256 = 337.
  EXPECT_EQ(s.collectionBehavior, 337u);
  EXPECT_FALSE(s.visible);
  EXPECT_FALSE(s.canBecomeKey);
  panel.orderFront();
  EXPECT_TRUE(panel.ownWindowState().visible);
  const std::string dump = panel.layoutDump();
  EXPECT_NE(dump.find("Window \"floating\" [8, 68, 320, 210] level=22"), std::string::npos) << dump;
  EXPECT_NE(dump.find("HostingView [0, 0, 320, 210]"), std::string::npos) << dump;
  EXPECT_NE(dump.find("\"Hi\" font=13"), std::string::npos) << dump;
  EXPECT_NE(dump.find("label=\"greeting\""), std::string::npos) << dump;
}

TEST(WindowTest, HostedContentWithBoundsSizesItsWindowAndKeepsItsTopEdge) {
  Window window("titled", StyleMask::titled, {100, 100, 480, 320});
  // The rectangle given to the constructor is the content's; the frame adds the title bar above
  // it. The top edge is at 100 + 320 + 28 = 448 and has to stay there through every resize below.
  const double top = 100 + 320 + Window::kTitleBarHeight;
  auto host = std::make_shared<HostingView>(ui::View(Rectangle()).frame(200, 50));
  // Set before the host goes into the window, because the window takes the content's size as soon
  // as it gets it.
  host->sizingOptions = SizingOptions::standardBounds;
  window.setContentView(host);
  // At once, before anyone places the window.
  EXPECT_EQ(window.frame(), base::Rect(100, top - 78, 200, 78));
  EXPECT_EQ(host->frame(), base::Rect(0, 0, 200, 50));
  host->setRootView(ui::View(Rectangle()).frame(200, 80));
  // This test has no scheduler, so the new root is laid out by this call. The window becomes 80 +
  // 28 = 108 high and its bottom drops to 448 - 108 = 340.
  host->layoutSubtreeIfNeeded();
  EXPECT_EQ(window.frame(), base::Rect(100, top - 108, 200, 108));
  // A content that may take a range of sizes leaves a size within it be,
  // and one with nothing to show asks nothing.
  host->setRootView(
      ui::View(Rectangle())
          .frame({.minWidth = 150, .maxWidth = 300, .minHeight = 40, .maxHeight = 120}));
  // The present 200 by 80 lies within 150 to 300 by 40 to 120, so the window stays as it is.
  host->layoutSubtreeIfNeeded();
  EXPECT_EQ(window.frame(), base::Rect(100, top - 108, 200, 108));
  host->setRootView(View());
  host->layoutSubtreeIfNeeded();
  EXPECT_EQ(window.frame(), base::Rect(100, top - 108, 200, 108));
}

TEST(NativeViewTest, ConvertsBetweenFlippedAndUnflippedSpaces) {
  Window w("t");
  w.setFrame({100, 200, 300, 100});
  auto root = std::make_shared<NativeView>();
  w.setContentView(root);
  auto flipped = std::make_shared<HostingView>();
  flipped->setFrame({10, 20, 200, 50});  // y-up in the root: its top is at 70
  root->addSubview(flipped);
  EXPECT_EQ(flipped->convertToWindow(base::Point{0, 0}), (base::Point{10, 70}));
  // In the host y runs down: the rectangle's lower edge is at 15, which is 70 - 15 = 55 up in the
  // window and 255 on screen; x is 100 + 10 + 5 = 115. The corner given is thus the upper left,
  // the one returned the lower left.
  EXPECT_EQ(flipped->convertToScreen({5, 5, 10, 10}), base::Rect(115, 255, 10, 10));
  EXPECT_EQ(flipped->convertFromWindow({10, 70}), (base::Point{0, 0}));
  // Autoresizing: a width- and height-sizable subview follows its superview.
  auto fill = std::make_shared<NativeView>(base::Rect{0, 0, 300, 100});
  fill->setAutoresizingMask(Autoresizing::widthSizable | Autoresizing::heightSizable);
  root->addSubview(fill);
  // The window grows by 100 and 20 points; the root follows as its content view, and the subview
  // with both sizable flags takes up the same growth.
  w.setFrame({100, 200, 400, 120});
  EXPECT_EQ(fill->frame(), base::Rect(0, 0, 400, 120));
}

}  // namespace
}  // namespace ui
