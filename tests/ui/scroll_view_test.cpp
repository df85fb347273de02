// Scroll views: the wheel moves the content within its ends with a pass over
// the scroll view alone, scrolled-out content takes no clicks, and a view
// found by its label is brought into sight.

#include <gtest/gtest.h>

#include "base/scheduler.h"
#include "ui/hosting_view.h"
#include "ui/scroll_view.h"
#include "ui/window.h"

namespace ui {
namespace {

class ScrollViewTest : public testing::Test {
 protected:
  // A 100 × 100 window whose top 20 points are a header button and the rest
  // a scroll view of ten 40-point rows (400 points of content in 80).
  void SetUp() override {
    std::vector<View> rows;
    for (int i = 0; i < 10; ++i) {
      const std::string name = "row " + std::to_string(i);
      rows.push_back(Button([this, name] { log_.push_back(name); }, ColorView(Color::gray()))
                         .frame(100, 40)
                         .accessibilityLabel(name));
    }
    View header =
        Button([this] { log_.push_back("header"); }, ColorView(Color::blue())).frame(100, 20);
    host_ = std::make_shared<HostingView>(VStack(
        {.spacing = 0},
        {header,
         ScrollView(Axis::vertical, VStack({.spacing = 0}, std::move(rows))).frame(100, 80)}));
    window_.setFrame({0, 0, 100, 100});
    window_.setContentView(host_);
    window_.orderFrontRegardless();
    host_->update();
  }
  // A point in the hosted view's space (y down) as a screen point.
  base::Point screen(double x, double y) const { return {x, 100 - y}; }
  // The wheel as the Mac reports it: negative deltaY shows what lies below.
  void wheel(double deltaY, double y = 60) {
    window_.scrollWheel(screen(50, y), 0, deltaY);
    scheduler_.runDue();
  }
  std::string rowFrame(int i) {
    const auto found = window_.findAccessible("row " + std::to_string(i));
    if (!found) return "none";
    return std::to_string(static_cast<int>(100 - found->screenFrame.maxY()));
  }

  base::Scheduler scheduler_;
  Window window_{"test"};
  std::shared_ptr<HostingView> host_;
  std::vector<std::string> log_;
};

TEST_F(ScrollViewTest, TheWheelMovesTheContentWithinItsEnds) {
  struct Case {
    double deltaY;
    std::string row0Top;  // where row 0's top edge lies after the turn
  };
  // Each case follows the last: down 50, down past the end (320 is all
  // there is), up 100, up past the top.
  const std::vector<Case> cases = {{-50, "-30"}, {-1000, "-300"}, {100, "-200"}, {1000, "20"}};
  for (const Case& c : cases) {
    wheel(c.deltaY);
    EXPECT_EQ(rowFrame(0), c.row0Top) << c.deltaY;
  }
}

TEST_F(ScrollViewTest, AWheelTurnLaysOutOnlyTheScrollView) {
  const auto passes = host_->passCount();
  const auto scoped = host_->scopedPassCount();
  wheel(-40);
  EXPECT_EQ(host_->passCount(), passes);
  EXPECT_EQ(host_->scopedPassCount(), scoped + 1);
  EXPECT_NE(host_->layoutDump().find("ScrollView [0, 20, 100, 80] vertical offset=40"),
            std::string::npos)
      << host_->layoutDump();
  // A turn that cannot move anything lays out nothing.
  wheel(1000);
  const auto afterTop = host_->scopedPassCount();
  wheel(10);
  EXPECT_EQ(host_->scopedPassCount(), afterTop);
}

TEST_F(ScrollViewTest, AWheelOutsideTheScrollViewMovesNothing) {
  wheel(-50, 10);
  EXPECT_EQ(rowFrame(0), "20");
}

TEST_F(ScrollViewTest, ContentScrolledUnderTheHeaderTakesNoClick) {
  wheel(-30);  // row 0 now spans y -10 … 30, its top half under the header
  window_.click(screen(50, 10), true);
  window_.click(screen(50, 25), true);
  EXPECT_EQ(log_, (std::vector<std::string>{"header", "row 0"}));
}

TEST_F(ScrollViewTest, AViewFoundByItsLabelIsScrolledIntoSight) {
  EXPECT_EQ(scrollIntoView({&window_}, "row 6"), true);
  // Its bottom edge comes to the scroll view's bottom edge.
  EXPECT_EQ(rowFrame(6), "60");
  window_.click(window_.findAccessible("row 6")->center(), true);
  EXPECT_EQ(log_, (std::vector<std::string>{"row 6"}));
  // Back up: its top edge comes to the scroll view's top edge.
  EXPECT_EQ(scrollIntoView({&window_}, "row 1"), true);
  EXPECT_EQ(rowFrame(1), "20");
  // A view in sight moves nothing; an unknown one is not found.
  EXPECT_EQ(scrollIntoView({&window_}, "row 2"), true);
  EXPECT_EQ(rowFrame(1), "20");
  EXPECT_EQ(scrollIntoView({&window_}, "nothing"), std::nullopt);
}

TEST_F(ScrollViewTest, AViewWhoseEdgesMissByARoundingIsInSight) {
  // Ten rows of 35.36 points add up to a hair over the 353.6 of the content
  // that holds them: the last row lies wholly in a scroll view that cannot move.
  std::vector<View> rows;
  for (int i = 0; i < 10; ++i)
    rows.push_back(
        ColorView(Color::gray()).frame(100, 35.36).accessibilityLabel("card " + std::to_string(i)));
  host_->setRootView(VStack(
      {.spacing = 0},
      {ColorView(Color::blue()).frame(100, 20),
       ScrollView(Axis::vertical,
                  VStack({.spacing = 0}, std::move(rows)).frame(100, 353.6, Alignment::top()))
           .frame(100, 353.6)}));
  window_.setFrame({0, 0, 100, 373.6});
  host_->update();
  EXPECT_EQ(scrollIntoView({&window_}, "card 9"), true);
}

TEST_F(ScrollViewTest, ShrinkingContentTakesTheOffsetBack) {
  wheel(-1000);
  host_->setRootView(
      VStack({.spacing = 0},
             {ColorView(Color::blue()).frame(100, 20),
              ScrollView(Axis::vertical,
                         ColorView(Color::gray()).frame(100, 120).accessibilityLabel("short"))
                  .frame(100, 80)}));
  host_->update();
  // 120 points of content in 80 can move 40 at most.
  const auto found = window_.findAccessible("short");
  ASSERT_TRUE(found);
  EXPECT_EQ(100 - found->screenFrame.maxY(), -20);
}

}  // namespace
}  // namespace ui
