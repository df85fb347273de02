// When the cleaner's panel controller loads its model: at creation only with
// the automatic clean-up on, otherwise at the first opening, and again at an
// opening more than 60 s after the last load started.

#include "buildfolders/xcode_panel.h"

#include <memory>

#include "buildfolders/derived_data_fixture.h"
#include "platform/preferences.h"

namespace strandle {
namespace {

class XcodePanelTest : public DerivedDataFixture {
 protected:
  XcodePanelTest() {
    makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
    gone_ = makeFolder("Gone-1", home().string() + "/P/Gone.xcodeproj");
  }
  fs::path gone_;
};

TEST_F(XcodePanelTest, WithTheCleanUpOnTheModelLoadsAtCreationAndDeletesLeftovers) {
  platform::UserDefaults::standard().set("xcodeCleansLeftovers", true);
  XcodePanel panel;
  settle();
  EXPECT_EQ(panel.derivedData().folders()->size(), 1u);
  EXPECT_FALSE(fs::exists(gone_));
  EXPECT_FALSE(panel.isOpen.get());
}

TEST_F(XcodePanelTest, WithTheCleanUpOffNothingIsReadBeforeTheFirstOpening) {
  XcodePanel panel;
  settle();
  EXPECT_TRUE(panel.derivedData().folders()->empty());
  EXPECT_TRUE(fs::exists(gone_));

  panel.toggle({10, 20, 30, 40});
  EXPECT_TRUE(panel.isOpen.get());
  EXPECT_EQ(panel.anchor, (base::Rect{10, 20, 30, 40}));
  EXPECT_TRUE(panel.derivedData().isLoading().get());
  settle();
  EXPECT_EQ(panel.derivedData().folders()->size(), 2u);
  EXPECT_TRUE(fs::exists(gone_));  // listed as a leftover, kept
}

// Switched on before the list was ever read, the clean-up deletes nothing
// then; the first load deletes the leftovers: at the next start-up, or at the
// first opening of the panel.
TEST_F(XcodePanelTest, TheCleanUpSwitchedOnBeforeAnyLoadWaitsForTheFirstLoad) {
  struct Case {
    const char* name;
    bool restarts;  // a new controller reads the stored setting, as at start-up
  };
  for (const Case& c : {Case{"next start-up", true}, Case{"first opening", false}}) {
    SCOPED_TRACE(c.name);
    if (!fs::exists(gone_)) gone_ = makeFolder("Gone-1", home().string() + "/P/Gone.xcodeproj");
    platform::UserDefaults::standard().set("xcodeCleansLeftovers", false);
    auto panel = std::make_unique<XcodePanel>();
    panel->derivedData().setCleansLeftovers(true);
    settle();
    EXPECT_TRUE(fs::exists(gone_));
    EXPECT_TRUE(panel->derivedData().folders()->empty());

    if (c.restarts)
      panel = std::make_unique<XcodePanel>();
    else
      panel->toggle({10, 20, 30, 40});
    settle();
    EXPECT_EQ(panel->derivedData().folders()->size(), 1u);
    EXPECT_FALSE(fs::exists(gone_));
  }
}

TEST_F(XcodePanelTest, AnOpeningReloadsOnlyDataOlderThanSixtySeconds) {
  XcodePanel panel;
  panel.toggle({});
  const base::Date first = panel.derivedData().loadDate();
  panel.toggle({});  // closes
  const std::vector<std::pair<double, bool>> steps = {{30, false}, {30, false}, {0.5, true}};
  for (const auto& [wait, reloads] : steps) {
    scheduler_.advanceBy(base::Seconds(wait));
    const base::Date before = panel.derivedData().loadDate();
    panel.toggle({});
    EXPECT_EQ(panel.derivedData().loadDate() != before, reloads) << wait;
    panel.close();
  }
  EXPECT_GT(panel.derivedData().loadDate(), first);
}

TEST_F(XcodePanelTest, AClickThatClosedThePanelDoesNotReopenIt) {
  XcodePanel panel;
  panel.closedByClick = base::Date::now();
  panel.toggle({});
  EXPECT_FALSE(panel.isOpen.get());
  scheduler_.advanceBy(base::Seconds(0.31));
  panel.toggle({});
  EXPECT_TRUE(panel.isOpen.get());
}

}  // namespace
}  // namespace strandle
