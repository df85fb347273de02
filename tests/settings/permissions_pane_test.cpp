// The Permissions pane: both states shown and read again every second, and
// the buttons that ask for a permission or open its page.

#include <gtest/gtest.h>

#include "app/app_controller.h"
#include "settings/settings_fixture.h"
#include "settings/text_frames.h"
#include "sim/services.h"

namespace strandle {
namespace {

class PermissionsPaneTest : public SettingsTest {
 protected:
  // The cast reaches the simulator's own workspace, whose `opened` list lets a test see what the
  // program asked the system to open.
  sim::SimWorkspace& workspace() { return dynamic_cast<sim::SimWorkspace&>(mac().workspace()); }
  void showPane() {
    open();
    clickOn("Permissions");
  }
};

// Heights stand in for line counts: a text given too little width wraps and grows taller, so a
// title under 20 points has kept one line and the longer detail under 40 has at most two.
TEST_F(PermissionsPaneTest, ARowsTextTakesTheRoomUpToItsButton) {
  start();
  showPane();
  const std::string d = dump();
  for (const char* title : {"Accessibility", "Screen Recording"}) {
    const auto frame = textFrame(d, title);
    ASSERT_TRUE(frame) << d;
    EXPECT_LT(frame->height(), 20) << title << " keeps one line";
  }
  const auto detail =
      textFrame(d, "To list, hide and show other apps' windows, and to read badges from the Dock.");
  ASSERT_TRUE(detail) << d;
  EXPECT_LT(detail->height(), 40) << "two lines at most";
}

TEST_F(PermissionsPaneTest, AMissingScreenRecordingAsksAndThenOpensItsPage) {
  start("", R"(, "permissions": {"accessibility": true, "screenRecording": false})");
  showPane();
  EXPECT_NE(dump().find("\"Not allowed\""), std::string::npos);
  EXPECT_TRUE(shows("missingPermission"));
  // The list may already hold entries from the launch, so the click is judged by growth: exactly
  // one more entry, and that one names the Screen Recording page.
  const std::size_t before = workspace().opened.size();
  clickOn("Screen Recording Button");
  ASSERT_EQ(workspace().opened.size(), before + 1);
  EXPECT_NE(workspace().opened.back().find("Privacy_ScreenCapture"), std::string::npos);
}

TEST_F(PermissionsPaneTest, APermissionGrantedMeanwhileShowsWithinASecondOrTwo) {
  start("", R"(, "permissions": {"accessibility": false, "screenRecording": true})");
  showPane();
  EXPECT_TRUE(shows("missingPermission"));
  // The first argument is Accessibility, the one permission this scenario lacks; the empty ones
  // leave the rest alone. Nothing is clicked afterwards, so only the pane's repeated reading can
  // clear the text and the sidebar's mark, and 2.1 s leaves room for two readings.
  mac().setPermission(true, std::nullopt, std::nullopt);
  advance(base::Seconds(2.1));
  EXPECT_EQ(dump().find("\"Not allowed\""), std::string::npos);
  EXPECT_FALSE(shows("missingPermission"));
}

}  // namespace
}  // namespace strandle
