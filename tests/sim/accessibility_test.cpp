// Accessibility answers as fast as each app does: an app that does not
// answer fails a read with -25204 only after the messaging time-out.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

using namespace std::chrono_literals;

// Three apps that differ only in how they answer: Hung never does, Slow takes 0.2 s, and Quick has
// no delay set. The tests measure waits as differences of scheduler_.now(), close enough to
// compare within 1e-6 s. Quick's window also has a fixed frame, which the window tests rely on.
class AccessibilityTest : public SimTest {
 protected:
  void SetUp() override {
    load(R"({"apps": [
      {"bundle": "com.example.Hung", "responds": false, "windows": [{"title": "W"}]},
      {"bundle": "com.example.Slow", "responds": 0.2, "windows": [{"title": "S"}]},
      {"bundle": "com.example.Quick", "windows": [{"title": "Q", "frame": [10, 40, 300, 200]}]}]})");
  }
  // Names of the notifications an observer delivered, in order. It is a member so that it outlives
  // the observer that the test body creates and whose callback writes here.
  std::vector<std::string> received;
  std::int32_t pid(const char* bundle) { return mac_->apps().at(bundle).pid; }
  platform::Accessibility& ax() { return platform::Platform::current().accessibility(); }
};

TEST_F(AccessibilityTest, UnresponsiveAppFailsOnlyAfterTheTimeOut) {
  // A time-out set on the system-wide element applies to elements that have none of their own,
  // such as the application element read below.
  ax().setMessagingTimeout(ax().createSystemWide(), 0.5f);
  // Other logical threads go on while the read waits.
  bool otherRan = false;
  const auto other = scheduler_.createThread("other", base::ThreadKind::serialQueue);
  // Due at 0.3 s, before the read gives up at 0.5 s. Nothing advances the clock except the read,
  // so otherRan can only become true if the wait lets other threads run.
  scheduler_.post(
      other, [&] { otherRan = true; }, 0.3s);
  const auto start = scheduler_.now();
  auto r = ax().copyAttributeValue(ax().createApplication(pid("com.example.Hung")), "AXWindows");
  EXPECT_EQ(r.error, platform::AXError::cannotComplete);
  // Pins the number behind the enumerator too, because callers may see the raw error code.
  EXPECT_EQ(static_cast<int>(r.error), -25204);
  EXPECT_NEAR((scheduler_.now() - start).count(), 0.5, 1e-6);
  EXPECT_TRUE(otherRan);
}

// The same 0.2 s answer is read under two limits. The system-wide 0.5 s leaves room for it, so the
// read succeeds after 0.2 s; the element's own 0.1 s does not, so the read fails after 0.1 s
// without waiting for the answer.
TEST_F(AccessibilityTest, ElementTimeOutWinsAndSlowAppsAnswerWithin) {
  ax().setMessagingTimeout(ax().createSystemWide(), 0.5f);
  auto slow = ax().createApplication(pid("com.example.Slow"));
  auto start = scheduler_.now();
  EXPECT_TRUE(ax().copyAttributeValue(slow, "AXWindows").ok());
  EXPECT_NEAR((scheduler_.now() - start).count(), 0.2, 1e-6);

  ax().setMessagingTimeout(slow, 0.1f);
  start = scheduler_.now();
  EXPECT_EQ(ax().copyAttributeValue(slow, "AXWindows").error, platform::AXError::cannotComplete);
  EXPECT_NEAR((scheduler_.now() - start).count(), 0.1, 1e-6);
}

// A time-out set on an element holds for that reference and its copies: a
// new reference to the same app, and the windows it lists, wait as long as
// the system-wide time-out says.
TEST_F(AccessibilityTest, ATimeOutBelongsToTheElementItWasSetOn) {
  ax().setMessagingTimeout(ax().createSystemWide(), 0.5f);
  const auto slow = ax().createApplication(pid("com.example.Slow"));
  ASSERT_EQ(ax().setMessagingTimeout(slow, 0.1f), platform::AXError::success);
  // Copied after the time-out was set, so it is expected to carry the 0.1 s along.
  const auto copy = slow;
  const auto again = ax().createApplication(pid("com.example.Slow"));
  EXPECT_EQ(again, slow);  // the same element, another reference

  // One read through a given reference; waited is the time in seconds that it should take.
  struct Case {
    const char* name;
    platform::AXElement element;
    platform::AXError error;
    double waited;
  };
  // Listed through the new reference, which still has 0.5 s to wait; through slow this read would
  // fail after 0.1 s.
  const auto windows = ax().copyAttributeValue(again, "AXWindows").value.elementArray();
  ASSERT_TRUE(windows && windows->size() == 1);
  for (const Case& c :
       {Case{"the element", slow, platform::AXError::cannotComplete, 0.1},
        Case{"a copy", copy, platform::AXError::cannotComplete, 0.1},
        Case{"a new reference", again, platform::AXError::success, 0.2},
        Case{"a window it lists", windows->front(), platform::AXError::success, 0.2}}) {
    const auto start = scheduler_.now();
    EXPECT_EQ(ax().copyAttributeValue(c.element, "AXTitle").error, c.error) << c.name;
    EXPECT_NEAR((scheduler_.now() - start).count(), c.waited, 1e-6) << c.name;
  }

  // Set on a window, it holds for that window only.
  const auto window = windows->front();
  ax().setMessagingTimeout(window, 0.1f);
  EXPECT_EQ(ax().copyAttributeValue(window, "AXTitle").error, platform::AXError::cannotComplete);
  // The fresh listing returns an element equal to window but without its 0.1 s limit, so equality
  // says nothing about the time-out a reference carries.
  const auto listed = ax().copyAttributeValue(again, "AXWindows").value.elementArray();
  ASSERT_TRUE(listed && listed->size() == 1);
  EXPECT_EQ(listed->front(), window);
  EXPECT_TRUE(ax().copyAttributeValue(listed->front(), "AXTitle").ok());
  // 0 gives the reference the system-wide time-out again.
  ax().setMessagingTimeout(slow, 0);
  EXPECT_TRUE(ax().copyAttributeValue(slow, "AXTitle").ok());
}

TEST_F(AccessibilityTest, AnAppStopsAndStartsAnsweringOnTheTimeline) {
  ax().setMessagingTimeout(ax().createSystemWide(), 0.5f);
  const auto quick = ax().createApplication(pid("com.example.Quick"));
  struct Case {
    const char* responds;
    platform::AXError error;
    double waited;
  };
  // With a 0.5 s limit, an app that does not answer costs the full 0.5 s, a 0.15 s delay costs
  // just that, and true answers with no wait at all.
  for (const Case& c : {Case{"false", platform::AXError::cannotComplete, 0.5},
                        Case{"0.15", platform::AXError::success, 0.15},
                        Case{"true", platform::AXError::success, 0}}) {
    // The value is spliced in unquoted, so the action receives a JSON boolean or number and not a
    // string.
    perform(std::string(R"({"do": "setResponds", "bundle": "com.example.Quick", "responds": )") +
            c.responds + "}");
    const auto start = scheduler_.now();
    EXPECT_EQ(ax().copyAttributeValue(quick, "AXWindows").error, c.error) << c.responds;
    EXPECT_NEAR((scheduler_.now() - start).count(), c.waited, 1e-6) << c.responds;
  }
  // The action is rejected for a bundle the scenario does not have, and below for a missing
  // "responds", instead of being silently ignored.
  EXPECT_THROW(perform(R"({"do": "setResponds", "bundle": "com.example.Gone", "responds": false})"),
               ScenarioError);
  EXPECT_THROW(perform(R"({"do": "setResponds", "bundle": "com.example.Quick"})"), ScenarioError);
}

TEST_F(AccessibilityTest, WindowsCarryNumbersFramesAndActions) {
  auto app = ax().createApplication(pid("com.example.Quick"));
  auto windows = ax().copyAttributeValue(app, "AXWindows").value.elementArray();
  ASSERT_TRUE(windows && windows->size() == 1);
  const auto w = windows->front();
  // The window number is not an attribute; it comes from a function looked up by symbol, which
  // writes it through a pointer.
  auto getWindow =
      platform::Platform::current().symbols().lookup(platform::sym::AXUIElementGetWindow);
  std::uint32_t number = 0;
  ASSERT_EQ((*getWindow)(w, &number), platform::AXError::success);
  EXPECT_EQ(number, *mac_->findWindow("com.example.Quick", "Q"));
  EXPECT_EQ(ax().copyAttributeValue(w, "AXPosition").value.point(), (base::Point{10, 40}));
  EXPECT_EQ(*ax().copyAttributeValue(w, "AXSubrole").value.string(), "AXStandardWindow");
  ASSERT_EQ(ax().setAttributeValue(w, "AXSize", base::Size{500, 400}), platform::AXError::success);
  // Only the size was set, so the origin stays at 10, 40 while 300 by 200 becomes 500 by 400.
  EXPECT_EQ(mac_->windows().at(number).frame, base::Rect(10, 40, 500, 400));
  auto close = ax().copyAttributeValue(w, "AXCloseButton").value.element();
  ASSERT_TRUE(close);
  // Pressing the close button really removes the window from the Mac, so looking it up by title
  // then finds nothing.
  EXPECT_EQ(ax().performAction(*close, "AXPress"), platform::AXError::success);
  EXPECT_FALSE(mac_->findWindow("com.example.Quick", "Q"));
}

TEST_F(AccessibilityTest, UntrustedProcessGetsNothing) {
  mac_->setPermission(false, std::nullopt, std::nullopt);
  EXPECT_FALSE(ax().isProcessTrusted());
  auto r = ax().copyAttributeValue(ax().createApplication(pid("com.example.Quick")), "AXWindows");
  // Quick would answer at once, so the error comes from the missing permission; it is apiDisabled,
  // distinct from the cannotComplete of a time-out.
  EXPECT_EQ(r.error, platform::AXError::apiDisabled);
}

TEST_F(AccessibilityTest, ObserverDeliversOnItsRunLoop) {
  const auto p = pid("com.example.Quick");
  auto observer = ax().createObserver(
      p, [&](const platform::AXElement&, const std::string& n) { received.push_back(n); });
  ASSERT_TRUE(observer.ok());
  // Only resizing is registered. The move below changes both origin and size, yet exactly one name
  // must arrive.
  observer.value->addNotification(ax().createApplication(p), "AXWindowResized");
  base::Thread thread("FullScreenWatcher");
  thread.start([] {});
  // Delivery is tied to this other thread's run loop, not to the thread that moves the window.
  observer.value->schedule(thread.runLoop());
  const auto number = *mac_->findWindow("com.example.Quick", "Q");
  mac_->moveWindow(number, base::Rect(0, 30, 640, 480), std::nullopt);
  // moveWindow must not call back from inside itself; the notification waits until the clock
  // advances and the run loop gets its turn.
  EXPECT_TRUE(received.empty());
  scheduler_.advanceBy(0.01s);
  EXPECT_EQ(received, (std::vector<std::string>{"AXWindowResized"}));
}

}  // namespace
}  // namespace sim
