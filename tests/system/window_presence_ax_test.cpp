// An app's windows as Accessibility reports them, windows reached on other
// Spaces through remote tokens, raising, and the closed-window check with its
// cache, including an app that does not answer.

#include "platform/accessibility.h"
#include "platform/private_functions.h"
#include "system/diagnostics.h"
#include "system/window_presence.h"
#include "system_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWindowPresenceAxDesk = R"({
  "displays": [{"id": 1, "spaces": [{"id": 1}, {"id": 2}], "current": 1}],
  "apps": [
    {"bundle": "com.example.Editor", "name": "Editor",
     "windows": [{"title": "Notes", "frame": [100, 100, 800, 600], "space": 1},
                 {"title": "Draft", "frame": [150, 120, 700, 500], "space": 1, "minimized": true},
                 {"title": "Away", "frame": [200, 140, 600, 400], "space": 2}]},
    {"bundle": "com.example.Hung", "name": "Hung", "responds": false,
     "windows": [{"title": "Stuck", "frame": [300, 300, 600, 400], "space": 1,
                  "minimized": true}]}
  ]
})";

class WindowPresenceAXTest : public SystemTest {
 protected:
  const char* desk() const override { return kWindowPresenceAxDesk; }
  void SetUp() override {
    SystemTest::SetUp();
    auto& ax = platform::Platform::current().accessibility();
    ax.setMessagingTimeout(ax.createSystemWide(), 0.5f);
  }
  std::uint32_t window(const std::string& bundle, const std::string& title) {
    return *mac_->findWindow(bundle, title);
  }
  // A minimised or off-screen window as the window server lists it.
  WindowInfo offScreen(const std::string& bundle, const std::string& title) {
    const std::uint32_t number = window(bundle, title);
    return {number, pidOf(bundle), mac_->windows().at(number).frame, false, title};
  }
  std::vector<std::uint32_t> ids(const std::vector<WindowInfo>& list) {
    std::vector<std::uint32_t> out;
    for (const auto& w : list) out.push_back(w.id);
    return out;
  }
};

TEST_F(WindowPresenceAXTest, AppWindowsGiveTitlesFramesAndMinimisedState) {
  const auto windows = WindowPresence::appWindows(pidOf("com.example.Editor"));
  ASSERT_TRUE(windows);
  // The window on the other Space is not in the app's own list.
  ASSERT_EQ(windows->size(), 2u);
  const auto& a = (*windows)[0].title == "Notes" ? (*windows)[0] : (*windows)[1];
  const auto& b = (*windows)[0].title == "Notes" ? (*windows)[1] : (*windows)[0];
  EXPECT_EQ(a.id, window("com.example.Editor", "Notes"));
  EXPECT_EQ(a.title, "Notes");
  EXPECT_FALSE(a.isMinimized);
  EXPECT_EQ(a.frame, base::Rect(100, 100, 800, 600));
  EXPECT_TRUE(a.element);
  EXPECT_FALSE(a.isOnOtherSpace);
  EXPECT_EQ(b.title, "Draft");
  EXPECT_TRUE(b.isMinimized);
}

TEST_F(WindowPresenceAXTest, NoProcessGivesAnEmptyListAndNoAnswerGivesNothing) {
  EXPECT_EQ(WindowPresence::appWindows(0), std::vector<AppWindow>{});
  EXPECT_EQ(WindowPresence::appWindows(-1), std::vector<AppWindow>{});
  EXPECT_EQ(WindowPresence::appWindows(pidOf("com.example.Hung"), 0.1f), std::nullopt);
  mac_->setPermission(false, std::nullopt, std::nullopt);
  EXPECT_EQ(WindowPresence::appWindows(pidOf("com.example.Editor")), std::vector<AppWindow>{});
}

TEST_F(WindowPresenceAXTest, ResolveReachesAWindowOnAnotherSpaceByRemoteToken) {
  const std::uint32_t away = window("com.example.Editor", "Away");
  AppWindow known{
      away, std::nullopt, pidOf("com.example.Editor"), "Away", false, {200, 140, 600, 400}, true};
  const auto found = WindowPresence::resolve(known);
  ASSERT_TRUE(found);
  ASSERT_TRUE(found->element);
  EXPECT_TRUE(found->isOnOtherSpace);  // the other fields come as they went in
  std::uint32_t number = 0;
  auto getWindow = mac_->symbols().lookup(platform::sym::AXUIElementGetWindow);
  ASSERT_EQ((*getWindow)(*found->element, &number), platform::AXError::success);
  EXPECT_EQ(number, away);
}

TEST_F(WindowPresenceAXTest, ResolveOfAListedWindowTakesTheAppsEntry) {
  const std::uint32_t notes = window("com.example.Editor", "Notes");
  const AppWindow known{notes, std::nullopt, pidOf("com.example.Editor"), "old title", true,
                        {},    true};
  const auto found = WindowPresence::resolve(known);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->title, "Notes");
  EXPECT_FALSE(found->isMinimized);
  EXPECT_FALSE(found->isOnOtherSpace);
}

TEST_F(WindowPresenceAXTest, ResolveGivesUpAfterAQuarterSecond) {
  const auto start = scheduler_.now();
  const AppWindow unknown{9999, std::nullopt, pidOf("com.example.Editor"), "", false, {}, false};
  EXPECT_EQ(WindowPresence::resolve(unknown), std::nullopt);
  EXPECT_GE((scheduler_.now() - start).count(), 0.25);
  EXPECT_LT((scheduler_.now() - start).count(), 0.26);
}

TEST_F(WindowPresenceAXTest, ResolveOfAWindowWithAnElementAsksNothing) {
  Diagnostics::takeAXCalls();
  const AppWindow known{1,
                        platform::AXElement{pidOf("com.example.Editor"), 77},
                        pidOf("com.example.Editor"),
                        "",
                        false,
                        {},
                        false};
  EXPECT_EQ(WindowPresence::resolve(known), known);
  EXPECT_TRUE(Diagnostics::takeAXCalls().empty());
}

TEST_F(WindowPresenceAXTest, RaiseReadsEachAppsListOnce) {
  const auto pid = pidOf("com.example.Editor");
  mac_->activate("com.example.Editor");
  Diagnostics::takeAXCalls();
  const WindowInfo notes{window("com.example.Editor", "Notes"), pid, {}, true, "Notes"};
  const WindowInfo draft{window("com.example.Editor", "Draft"), pid, {}, false, "Draft"};
  WindowPresence::raise({draft, notes});
  EXPECT_EQ(Diagnostics::takeAXCalls().at(pid).count, 1);
  // Raised in list order: Notes went last and is in front.
  EXPECT_FALSE(mac_->windows().at(draft.id).minimized);
}

TEST_F(WindowPresenceAXTest, WithoutAKnownSetTheListPassesUnchanged) {
  const std::vector<WindowInfo> list{offScreen("com.example.Editor", "Away")};
  EXPECT_EQ(WindowPresence::dropClosedWindows(list, std::nullopt), list);
}

TEST_F(WindowPresenceAXTest, ClosedWindowsAreDroppedAndTheAnswerKeptFor30Seconds) {
  const WindowInfo draft = offScreen("com.example.Editor", "Draft");
  WindowInfo closed = draft;
  closed.id = 777;  // the window server still lists it; the app no longer does
  WindowInfo untitled = draft;
  untitled.id = 778;
  untitled.title = "";
  const std::vector<WindowInfo> list{draft, closed, untitled};
  const std::set<std::uint32_t> known;

  EXPECT_EQ(ids(WindowPresence::dropClosedWindows(list, known)),
            (std::vector<std::uint32_t>{draft.id, untitled.id}));

  // The app stops listing Draft: the cached answer still holds it …
  mac_->closeWindow(draft.id);
  EXPECT_EQ(ids(WindowPresence::dropClosedWindows(list, known)),
            (std::vector<std::uint32_t>{draft.id, untitled.id}));
  // … until 30 s have passed.
  scheduler_.advanceBy(30s);
  EXPECT_EQ(ids(WindowPresence::dropClosedWindows(list, known)),
            (std::vector<std::uint32_t>{untitled.id}));
}

TEST_F(WindowPresenceAXTest, ANewCandidateAsksTheAppAgain) {
  const WindowInfo draft = offScreen("com.example.Editor", "Draft");
  const std::set<std::uint32_t> known;
  WindowPresence::dropClosedWindows({draft}, known);
  mac_->closeWindow(draft.id);
  WindowInfo other = draft;
  other.id = 555;
  EXPECT_TRUE(WindowPresence::dropClosedWindows({draft, other}, known).empty());
}

TEST_F(WindowPresenceAXTest, WindowsOnAKnownSpaceAreNeverExamined) {
  const WindowInfo away = offScreen("com.example.Editor", "Away");
  EXPECT_EQ(WindowPresence::dropClosedWindows({away}, std::set<std::uint32_t>{away.id}),
            std::vector<WindowInfo>{away});
  EXPECT_TRUE(WindowPresence::closedChecks().empty());
}

// An app that does not answer says nothing about its windows: they stay,
// and nothing is cached for it, so the next check asks again.
TEST_F(WindowPresenceAXTest, AnAppThatDoesNotAnswerKeepsItsWindows) {
  const WindowInfo stuck = offScreen("com.example.Hung", "Stuck");
  const WindowInfo draft = offScreen("com.example.Editor", "Draft");
  const std::set<std::uint32_t> known;
  EXPECT_EQ(ids(WindowPresence::dropClosedWindows({stuck, draft}, known)),
            (std::vector<std::uint32_t>{stuck.id, draft.id}));
  const auto checks = WindowPresence::closedChecks();
  EXPECT_FALSE(checks.count(stuck.pid));
  EXPECT_TRUE(checks.count(draft.pid));

  // Once it answers again and no longer lists the window, it goes at once.
  mac_->app("com.example.Hung")->answerDelay = 0;
  mac_->closeWindow(stuck.id);
  EXPECT_EQ(ids(WindowPresence::dropClosedWindows({stuck, draft}, known)),
            (std::vector<std::uint32_t>{draft.id}));
}

// An app that answers every question slowly but within the time-out is read
// whole, however long its questions take together: a window it no longer
// lists goes, one it lists stays, and its answer is kept for the next check.
TEST_F(WindowPresenceAXTest, ASlowAppIsReadWholeAndItsClosedWindowGoes) {
  const WindowInfo draft = offScreen("com.example.Editor", "Draft");
  // On another Space: the app's own list does not hold it.
  const WindowInfo away = offScreen("com.example.Editor", "Away");
  const std::set<std::uint32_t> known;
  for (const double delay : {0.3, 0.5}) {
    SCOPED_TRACE(delay);
    mac_->app("com.example.Editor")->answerDelay = delay;
    scheduler_.advanceBy(31s);
    const base::Instant before = base::continuousNow();
    EXPECT_EQ(ids(WindowPresence::dropClosedWindows({draft, away}, known)),
              std::vector<std::uint32_t>{draft.id});
    EXPECT_GT((base::continuousNow() - before).count(), 0.5);
    const auto checks = WindowPresence::closedChecks();
    ASSERT_TRUE(checks.count(draft.pid));
    EXPECT_EQ(checks.at(draft.pid).listed.count(draft.id), 1u);
  }
}

TEST_F(WindowPresenceAXTest, WithoutAccessibilityNothingIsDropped) {
  mac_->setPermission(false, std::nullopt, std::nullopt);
  WindowInfo closed = offScreen("com.example.Editor", "Draft");
  closed.id = 777;
  EXPECT_EQ(WindowPresence::dropClosedWindows({closed}, std::set<std::uint32_t>{}),
            std::vector<WindowInfo>{closed});
}

TEST_F(WindowPresenceAXTest, FrameIsNothingWhenUnreadable) {
  const platform::AXElement app =
      platform::Platform::current().accessibility().createApplication(pidOf("com.example.Editor"));
  EXPECT_EQ(WindowPresence::frame(app), std::nullopt);
}

}  // namespace
}  // namespace strandle
