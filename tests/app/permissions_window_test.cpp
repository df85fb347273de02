// The permissions window on the simulated Mac: made once, its rows and
// buttons follow the two permissions, re-checked once a second while it is
// shown, and its grant actions ask the system before opening System Settings.

#include "app/permissions_window.h"

#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "platform/permissions.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/services.h"
#include "ui/dump_subtree.h"
#include "ui/renderer.h"
#include "ui/window.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Runs one window against a simulated Mac on virtual time. A test calls boot() first, then show(),
// and reads the result through the layout dump, accessible elements or rendered pixels. Nothing
// happens between steps unless advance() moves the clock.
class PermissionsWindowTest : public testing::Test {
 protected:
  // Takes the inner JSON object only and wraps it as the scenario's "permissions" entry. The Mac
  // is made before it is installed, because the installation refers to it. Call this before
  // show(), since the window needs a current platform by then.
  void boot(const std::string& permissions) {
    mac_ = std::make_unique<sim::SimulatedMac>(
        sim::Scenario::parse(R"({"permissions": )" + permissions + "}"));
    installed_.emplace(*mac_);
  }
  // Goes in the reverse order of setting up: the window while its platform is still installed,
  // then the installation, and last the Mac it refers to.
  void TearDown() override {
    window_.reset();
    installed_.reset();
    mac_.reset();
  }
  void advance(base::Seconds dt) { scheduler_.advanceBy(dt); }
  // Needs an earlier show(): window() is null until then, and this dereferences it. The same holds
  // for has() and press().
  std::string dump() { return window_->window()->layoutDump(); }
  bool has(const std::string& query) {
    return window_->window()->findAccessible(query).has_value();
  }
  // Clicks the middle of the element, then lets 10 ms pass so that work queued by the click can
  // run. A missing element fails the test, but the assertion returns from this helper only, so the
  // calling test goes on.
  void press(const std::string& query) {
    const auto button = window_->window()->findAccessible(query);
    ASSERT_TRUE(button) << query;
    window_->window()->click(button->center(), true);
    advance(10ms);
  }
  // Gives a copy of the list of what the program has asked the workspace to open so far, in order.
  // The cast holds because boot() installs a simulated Mac.
  std::vector<std::string> opened() {
    return static_cast<sim::SimWorkspace&>(mac_->workspace()).opened;
  }

  // Declared first, so it is destroyed last and outlives the window and the Mac.
  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::optional<platform::ScopedPlatform> installed_;
  // Made together with the fixture, before boot() has installed a platform, so constructing it
  // must not need one.
  std::unique_ptr<PermissionsWindow> window_ = std::make_unique<PermissionsWindow>();
};

TEST_F(PermissionsWindowTest, ShowingTwiceMakesOneTitledWindowWithItsTexts) {
  boot(R"({"accessibility": false, "screenRecording": true})");
  // The native window is made by the first show(), not by the constructor.
  EXPECT_EQ(window_->window(), nullptr);
  window_->show();
  advance(10ms);
  ui::Window* first = window_->window();
  ASSERT_NE(first, nullptr);
  window_->show();
  // The same pointer shows that the second show() reused the window instead of making another.
  EXPECT_EQ(window_->window(), first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->title(), "Strandle");
  // The content is 480 points wide and as tall as what it holds (its stack
  // and the margins of 24 points), under a title bar, centred on the screen.
  const double height = 241.75 + 2 * 24;
  EXPECT_EQ(first->frame().size, (base::Size{480, height + ui::Window::kTitleBarHeight}));
  EXPECT_EQ(first->contentView()->frame(), (base::Rect{0, 0, 480, height}));
  const base::Rect area = platform::Platform::current().screens().mainScreen()->visibleFrame;
  EXPECT_EQ(first->frame().mid(), area.mid());
  const std::string text = dump();
  for (const char* expected :
       {"Strandle needs two permissions", "Accessibility",
        "To list, hide and show other apps' windows, and to read badges from the Dock.",
        "Screen Recording",
        "For window previews and the animation when an app hides into its icon.",
        "If a permission still shows as missing after you allow it, quit Strandle and open it "
        "again.",
        "Done", "exclamationmark.circle.fill", "checkmark.circle.fill"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // Only a row whose permission is missing has an "allow." button, so here Accessibility has one
  // and Screen Recording has none.
  EXPECT_TRUE(has("allow.Accessibility"));
  EXPECT_FALSE(has("allow.Screen Recording"));
}

TEST_F(PermissionsWindowTest, ARowTurnsGreenAtTheNextRecheckAndTheWindowStays) {
  boot(R"({"accessibility": false, "screenRecording": false})");
  window_->show();
  advance(10ms);
  EXPECT_TRUE(has("allow.Accessibility"));
  EXPECT_TRUE(has("allow.Screen Recording"));
  // The arguments are Accessibility, then Screen Recording; an empty optional leaves a permission
  // as it is.
  mac_->setPermission(true, true, std::nullopt);
  // A little over the one-second interval, so at least one recheck falls inside it wherever the
  // timer stands.
  advance(1100ms);
  EXPECT_FALSE(has("allow.Accessibility"));
  // The second row is looked at only after another interval, so the test does not demand that both
  // rows turn at the same recheck.
  advance(1100ms);
  EXPECT_FALSE(has("allow.Screen Recording"));
  // The warning symbol belongs to rows with a missing permission; none in the dump means both rows
  // have changed.
  EXPECT_EQ(dump().find("exclamationmark"), std::string::npos);
  EXPECT_TRUE(window_->window()->isVisible());
}

TEST_F(PermissionsWindowTest, DoneAndReturnCloseTheWindowAndShowBringsItBack) {
  boot(R"({"accessibility": true, "screenRecording": true})");
  window_->show();
  advance(10ms);
  press("done");
  EXPECT_FALSE(window_->window()->isVisible());
  // A window that is not shown leaves even Return unhandled.
  EXPECT_FALSE(window_->performKeyEquivalent(PermissionsWindow::kReturnKeyCode));
  window_->show();
  advance(10ms);
  EXPECT_TRUE(window_->window()->isVisible());
  EXPECT_TRUE(has("done"));
  // Another key is not taken and does not close the window: the Return that follows is still
  // handled, which needs a visible window.
  EXPECT_FALSE(window_->performKeyEquivalent(53));
  EXPECT_TRUE(window_->performKeyEquivalent(PermissionsWindow::kReturnKeyCode));
  EXPECT_FALSE(window_->window()->isVisible());
}

TEST_F(PermissionsWindowTest, ItsTitleBarCloseButtonAndDefaultDoneButtonAreDrawn) {
  boot(R"({"accessibility": false, "screenRecording": true})");
  window_->show();
  advance(10ms);
  ui::Window& w = *window_->window();
  // At scale 1 a pixel is a point, so layout distances can be used as pixel offsets.
  const ui::Bitmap picture = ui::renderWindow(w, 1);
  const base::Rect frame = w.frame();
  // Window space (y up) to the picture's pixels (y down).
  auto at = [&](base::Point p) {
    return picture.pixel(static_cast<int>(p.x), static_cast<int>(frame.height() - p.y));
  };
  // Accessible elements give their frames in screen space, so the window's origin is taken off
  // before the flip in at().
  auto onScreen = [&](base::Point p) { return at({p.x - frame.minX(), p.y - frame.minY()}); };
  // The close button is red; the title's letters are dark in the bar's middle.
  const ui::Color close = at(w.closeButtonFrame()->mid());
  EXPECT_GT(close.r, 0.9);
  // The limit on green tells red from white or light grey, whose red is high as well.
  EXPECT_LT(close.g, 0.5);
  int ink = 0;
  // The 80 columns lie around x = 240, the middle of the 480-point window; rows count down from
  // the top edge.
  for (int x = 200; x < 280; ++x)
    for (int y = 6; y < 22; ++y) ink += picture.pixel(x, y).r < 0.5;
  EXPECT_GT(ink, 20);
  // "Done" sits on the accent colour; "Allow…" on a white bezel, lighter
  // than the window around it.
  const auto done = w.findAccessible("done");
  ASSERT_TRUE(done);
  // Three points in from the left edge at mid height hits the bezel alone: the label starts
  // further in, and the rounded corners are above and below.
  const ui::Color doneBezel = onScreen({done->screenFrame.minX() + 3, done->screenFrame.midY()});
  EXPECT_LT(doneBezel.r, 0.2);
  EXPECT_GT(doneBezel.b, 0.9);
  const auto allow = w.findAccessible("allow.Accessibility");
  ASSERT_TRUE(allow);
  const ui::Color allowBezel = onScreen({allow->screenFrame.minX() + 3, allow->screenFrame.midY()});
  EXPECT_GT(allowBezel.r, 0.97);
  // Six points left of the button is the gap before it in the row, where the window's body shows.
  EXPECT_LT(onScreen({allow->screenFrame.minX() - 6, allow->screenFrame.midY()}).r, 0.95);
}

TEST_F(PermissionsWindowTest, ItsBodyTitleBarAndTextsFollowTheAppearance) {
  boot(R"({"accessibility": false, "screenRecording": true})");
  window_->show();
  advance(10ms);
  ui::Window& w = *window_->window();
  // Filled by position, and the pairs run opposite ways: the body's upper limit comes first, but
  // the letters' lower one. So {1, 0.85, 0, 0.4} means a body from 0.85 to 1 and letters from 0 to
  // 0.4.
  struct Look {
    double bodyAtMost, bodyAtLeast;  // the window's body, a grey
    double inkAtLeast, inkAtMost;    // the title's and heading's letters
  };
  // Light: a light body under dark letters; dark: a dark one under light letters.
  const std::pair<const char*, Look> cases[] = {
      {"light", {1, 0.85, 0, 0.4}},
      {"dark", {0.3, 0, 0.6, 1}},
  };
  // One open window goes through both cases, so the second starts from the light look left by the
  // first.
  for (const auto& [appearance, look] : cases) {
    SCOPED_TRACE(appearance);
    // Switched while it is shown: the window draws itself again in the new appearance.
    sim::TimelineAction a;
    a.action = "setAppearance";
    a.fields = {{"do", a.action}, {"appearance", appearance}};
    a.place = "timeline[0]";
    mac_->perform(a);
    advance(10ms);
    const ui::Bitmap picture = ui::renderWindow(w, 1);
    const double height = w.frame().height();
    // The body near the bottom left corner, the title bar right of its title.
    for (const ui::Color c :
         {picture.pixel(4, static_cast<int>(height) - 4), picture.pixel(440, 14)}) {
      EXPECT_LE(c.r, look.bodyAtMost);
      EXPECT_GE(c.r, look.bodyAtLeast);
    }
    // The title "Strandle" in the bar's middle and the heading below it.
    const auto letters = [&](int x0, int x1, int y0, int y1) {
      int n = 0;
      for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y) {
          const double r = picture.pixel(x, y).r;
          n += r >= look.inkAtLeast && r <= look.inkAtMost;
        }
      return n;
    };
    EXPECT_GT(letters(200, 280, 6, 22), 20);
    // The heading starts at the 24-point margin and is 259 points wide, so these columns take in
    // nearly all of it.
    EXPECT_GT(letters(24, 280, 55, 71), 40);
    // "Allow…" stands on a bezel lighter than the window around it.
    const auto allow = w.findAccessible("allow.Accessibility");
    ASSERT_TRUE(allow);
    const base::Rect f = allow->screenFrame;
    // Moves and flips in one step: with a window top at y = 400, a screen point at y = 390 is in
    // pixel row 10.
    const auto onScreen = [&](double x, double y) {
      return picture.pixel(static_cast<int>(x - w.frame().minX()),
                           static_cast<int>(w.frame().maxY() - y));
    };
    // Compared with its surroundings rather than a fixed shade, so that one check serves both
    // appearances.
    EXPECT_GT(onScreen(f.minX() + 3, f.midY()).r, onScreen(f.minX() - 6, f.midY()).r + 0.05);
  }
}

TEST_F(PermissionsWindowTest, TheCloseButtonOrdersTheWindowOutAndShowBringsItBack) {
  boot(R"({"accessibility": true, "screenRecording": true})");
  window_->show();
  advance(10ms);
  // The reference is used after the window closes, which relies on closing to hide the window and
  // not to destroy it.
  ui::Window& w = *window_->window();
  // A click in the title bar beside the button leaves the window be.
  const base::Point button = w.convertRectToScreen(*w.closeButtonFrame()).mid();
  // click() takes screen points, hence the conversion of the button's frame above. The same
  // height, 200 points to the right, is still title bar.
  w.click({button.x + 200, button.y}, true);
  EXPECT_TRUE(w.isVisible());
  w.click(button, true);
  advance(10ms);
  EXPECT_FALSE(w.isVisible());
  window_->show();
  advance(10ms);
  EXPECT_TRUE(w.isVisible());
  EXPECT_TRUE(has("done"));
}

TEST_F(PermissionsWindowTest, AllowForAccessibilityPromptsAndOpensItsPrivacyPage) {
  boot(R"({"accessibility": false, "screenRecording": true})");
  window_->show();
  advance(10ms);
  press("allow.Accessibility");
  // The whole list is compared, so exactly one page was opened; the two adjacent literals form a
  // single address.
  EXPECT_EQ(opened(),
            std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?"
                                     "Privacy_Accessibility"});
}

TEST_F(PermissionsWindowTest, AllowForScreenRecordingOpensSettingsOnlyWhenNotGrantedAtOnce) {
  boot(R"({"accessibility": true, "screenRecording": false})");
  window_->show();
  advance(10ms);
  press("allow.Screen Recording");
  // The system was asked once, before the page is taken as the fallback.
  EXPECT_EQ(static_cast<sim::SimWindowServer&>(mac_->windowServer()).captureRequests, 1);
  EXPECT_EQ(opened(),
            std::vector<std::string>{"x-apple.systempreferences:com.apple.preference.security?"
                                     "Privacy_ScreenCapture"});
  // Granted at once: no page.
  mac_->setPermission(std::nullopt, true, std::nullopt);
  // Called directly, since the row's button goes away once a recheck sees the permission.
  PermissionsWindow::grantScreenRecording();
  // Still the one page from the earlier press.
  EXPECT_EQ(opened().size(), 1u);
}

// The numbers add up across a row: the Accessibility detail ends at 53 + 280 = 333, then come a
// gap of 12, a spacer of 35, another gap of 12 and the button at 392, which ends at 456, the right
// margin. Without a button the detail grows to 371 and only a 20-point spacer follows. Downwards,
// the five children and four gaps of 18 make 241.75, the height used in the first test.
TEST_F(PermissionsWindowTest, DetailTextsTakeTheRowsWidthUpToTheButton) {
  boot(R"({"accessibility": false, "screenRecording": true})");
  window_->show();
  advance(10ms);
  const std::string text = dump();
  // The detail stops where the "Allow…" push button begins; "Done" is the
  // default button, in the accent colour.
  EXPECT_EQ(
      ui::dumpSubtree(text, "VStack [24, 24, 432, 241.75] spacing=18"),
      "VStack [24, 24, 432, 241.75] spacing=18\n"
      "  Text [24, 24, 259, 20.75] \"Strandle needs two permissions\" font=17 semibold "
      "color=#000000D9\n"
      "  HStack [24, 62.75, 432, 49] spacing=12\n"
      "    Symbol [24, 62.75, 17, 17] \"exclamationmark.circle.fill\" font=17\n"
      "    VStack [53, 62.75, 280, 49] spacing=4\n"
      "      Text [53, 62.75, 84, 15.75] \"Accessibility\" font=13 bold color=#000000D9\n"
      "      Text [53, 82.5, 280, 29.25] \"To list, hide and show other apps' windows, and to "
      "read badges from the Dock.\" font=12 color=#00000080\n"
      "    Spacer [345, 62.75, 35, 0]\n"
      "    Button [392, 62.75, 64, 21.75] id=\"allow.Accessibility\"\n"
      "      Background [392, 62.75, 64, 21.75]\n"
      "        ZStack [392, 62.75, 64, 21.75]\n"
      "          RoundedRectangle [392, 62.75, 64, 21.75] shadow=#00000038/1 r=5 continuous "
      "fill=#FFFFFF\n"
      "          RoundedRectangle [392, 62.75, 64, 21.75] r=5 continuous strokeBorder=#00000024 "
      "width=0.5\n"
      "        Frame [392, 62.75, 64, 21.75] minWidth=64\n"
      "          Padding [392, 62.75, 64, 21.75] top=3 leading=10 bottom=3 trailing=10\n"
      "            Text [402, 65.75, 44, 15.75] \"Allow…\" font=13 color=#000000D9 lines=1\n"
      "  HStack [24, 129.75, 432, 49] spacing=12\n"
      "    Symbol [24, 129.75, 17, 17] \"checkmark.circle.fill\" font=17\n"
      "    VStack [53, 129.75, 371, 49] spacing=4\n"
      "      Text [53, 129.75, 114, 15.75] \"Screen Recording\" font=13 bold color=#000000D9\n"
      "      Text [53, 149.5, 371, 29.25] \"For window previews and the animation when an app "
      "hides into its icon.\" font=12 color=#00000080\n"
      "    Spacer [436, 129.75, 20, 0]\n"
      "  Text [24, 196.75, 429, 29.25] \"If a permission still shows as missing after you allow "
      "it, quit Strandle and open it again.\" font=12 color=#00000080\n"
      "  HStack [24, 244, 432, 21.75] spacing=8\n"
      "    Spacer [24, 254.88, 360, 0]\n"
      "    Button [392, 244, 64, 21.75] id=\"done\"\n"
      "      Background [392, 244, 64, 21.75]\n"
      "        ZStack [392, 244, 64, 21.75]\n"
      "          RoundedRectangle [392, 244, 64, 21.75] shadow=#00000038/1 r=5 continuous "
      "fill=#007AFF\n"
      "          RoundedRectangle [392, 244, 64, 21.75] r=5 continuous strokeBorder=#00000014 "
      "width=0.5\n"
      "        Frame [392, 244, 64, 21.75] minWidth=64\n"
      "          Padding [397.5, 244, 53, 21.75] top=3 leading=10 bottom=3 trailing=10\n"
      "            Text [407.5, 247, 33, 15.75] \"Done\" font=13 color=#FFFFFF lines=1\n");
}

}  // namespace
}  // namespace strandle
