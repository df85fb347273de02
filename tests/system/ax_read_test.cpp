// Timed Accessibility reads: typed results, and every read counted per
// process with its duration, failures included.

#include "system/ax_read.h"

#include "system/diagnostics.h"
#include "system_fixture.h"

namespace strandle {
namespace {

// Reads attributes through the typed Accessibility readers and then checks what Diagnostics
// recorded for each process. The desk holds one app with no set delay, one that takes 0.25 s for
// each answer and one that never answers. The call table is shared by all reads and is emptied by
// takeAXCalls, so a test does its reads first and takes the table once, keeping the result for its
// checks.
constexpr const char* kAxReadDesk = R"({
  "apps": [
    {"bundle": "com.example.Editor", "name": "Editor",
     "windows": [{"title": "Notes", "frame": [100, 100, 800, 600]}]},
    {"bundle": "com.example.Slow", "name": "Slow", "responds": 0.25,
     "windows": [{"title": "Busy", "frame": [200, 200, 600, 400]}]},
    {"bundle": "com.example.Hung", "name": "Hung", "responds": false,
     "windows": [{"title": "Stuck", "frame": [300, 300, 600, 400]}]}
  ]
})";

class AXReadTest : public SystemTest {
 protected:
  const char* desk() const override { return kAxReadDesk; }
  // The time-out is set on the system-wide element and so holds for reads of every app. At 0.5 s
  // it lies above the slow app's 0.25 s, which therefore succeeds, while the hung app runs into
  // it.
  void SetUp() override {
    SystemTest::SetUp();
    auto& ax = platform::Platform::current().accessibility();
    ax.setMessagingTimeout(ax.createSystemWide(), 0.5f);
  }
  platform::AXElement app(const std::string& bundle) {
    return platform::Platform::current().accessibility().createApplication(pidOf(bundle));
  }
  // Finding the window is itself one counted read of the app's process, which the expected counts
  // in the tests include.
  platform::AXElement firstWindow(const std::string& bundle) {
    auto windows = axElementsAttribute(platform::ax::kWindows, app(bundle));
    EXPECT_TRUE(windows && !windows->empty());
    return windows->front();
  }
};

TEST_F(AXReadTest, ReadersGiveTheirTypeAndNothingForAnother) {
  const auto window = firstWindow("com.example.Editor");
  EXPECT_EQ(axStringAttribute(platform::ax::kTitle, window), "Notes");
  EXPECT_EQ(axBoolAttribute(platform::ax::kMinimized, window), false);
  EXPECT_EQ(axElementAttribute(platform::ax::kFocusedWindow, app("com.example.Editor")), window);
  const auto position = axValueAttribute(platform::ax::kPosition, window);
  ASSERT_TRUE(position);
  EXPECT_EQ(position->point(), base::Point(100, 100));
  EXPECT_EQ(axAttribute<std::string>(platform::ax::kRole, window), "AXWindow");

  // Another type than the reader's, and an attribute the element lacks.
  EXPECT_EQ(axStringAttribute(platform::ax::kMinimized, window), std::nullopt);
  // A mismatch gives nullopt, not a converted or default value, so a caller can tell a false
  // attribute from one that could not be read as a bool.
  EXPECT_EQ(axBoolAttribute(platform::ax::kTitle, window), std::nullopt);
  EXPECT_EQ(axBoolAttribute("AXNoSuchThing", window), std::nullopt);
  EXPECT_EQ(axValueAttribute(platform::ax::kTitle, window), std::nullopt);
  EXPECT_EQ(axElementsAttribute(platform::ax::kTitle, window), std::nullopt);

  // Every one of these reads was counted, the wrong and the missing alike.
  const auto calls = Diagnostics::takeAXCalls();
  ASSERT_EQ(calls.size(), 1u);
  // One read in firstWindow, five that succeed and five that give nothing make 11. Creating the
  // application element costs no read.
  EXPECT_EQ(calls.at(pidOf("com.example.Editor")).count, 11);
}

TEST_F(AXReadTest, ReadsAreTimedFromTheFirstOnAndFailuresCountTheirFullTime) {
  const auto slow = firstWindow("com.example.Slow");
  EXPECT_EQ(axStringAttribute(platform::ax::kTitle, slow), "Busy");
  // An app that never answers fails after the 0.5 s time-out.
  EXPECT_EQ(axElementsAttribute(platform::ax::kWindows, app("com.example.Hung")), std::nullopt);

  const auto calls = Diagnostics::takeAXCalls();
  const auto& s = calls.at(pidOf("com.example.Slow"));
  // The window list and the title are two reads of 0.25 s each, so the sum is 0.5 s and the
  // slowest stays 0.25 s.
  EXPECT_EQ(s.count, 2);
  EXPECT_NEAR(s.seconds, 0.5, 1e-9);
  EXPECT_NEAR(s.slowest, 0.25, 1e-9);
  const auto& hung = calls.at(pidOf("com.example.Hung"));
  EXPECT_EQ(hung.count, 1);
  EXPECT_NEAR(hung.seconds, 0.5, 1e-9);
  // With a single read the slowest and the total are the same number, so they can be compared
  // exactly.
  EXPECT_EQ(hung.slowest, hung.seconds);
}

// The table is keyed by process, and the system-wide element belongs to none, so its read leaves
// no entry.
TEST_F(AXReadTest, AnElementWithoutAProcessIsReadButNotCounted) {
  auto& ax = platform::Platform::current().accessibility();
  axStringAttribute(platform::ax::kRole, ax.createSystemWide());
  EXPECT_TRUE(Diagnostics::takeAXCalls().empty());
}

TEST_F(AXReadTest, TakingTheTableEmptiesIt) {
  axStringAttribute(platform::ax::kTitle, app("com.example.Editor"));
  EXPECT_EQ(Diagnostics::takeAXCalls().size(), 1u);
  EXPECT_TRUE(Diagnostics::takeAXCalls().empty());
}

}  // namespace
}  // namespace strandle
