// The widgets panel's controller on the virtual clock: passes once a second
// only while open, the list reused for 3 s, and optimistic removal that
// shows the widget again when the removal fails or does not take effect.

#include "tools/widget_controller.h"

#include "tools/keep_awake_fixture.h"

namespace strandle {
namespace {

class WidgetControllerTest : public KeepAwakeFixture {
 protected:
  WidgetSource source() {
    return {[this] {
              ++lists_;
              return desk_;
            },
            [](const WidgetEntry&) { return std::optional<ui::Bitmap>{}; },
            [this](const DesktopWidget& w) {
              removed_.push_back(w.id);
              if (accepts_ && takesEffect_)
                std::erase_if(desk_, [&](const WidgetEntry& e) { return e.windowID == w.id; });
              return accepts_;
            }};
  }
  std::vector<std::uint32_t> shown(const WidgetController& c) const {
    std::vector<std::uint32_t> ids;
    for (const auto& w : c.model.widgets) ids.push_back(w.id);
    return ids;
  }

  std::vector<WidgetEntry> desk_ = {{7, {10, 10, 170, 170}, "Clock", "com.apple.clock"},
                                    {9, {200, 10, 170, 170}, "Weather", std::nullopt}};
  int lists_ = 0;
  bool accepts_ = true;
  bool takesEffect_ = true;
  std::vector<std::uint32_t> removed_;
};

TEST_F(WidgetControllerTest, PassesRunOnceASecondOnlyWhileOpen) {
  WidgetController c(source());
  advance(5);
  EXPECT_EQ(c.passes(), 0);
  c.toggle({0, 0, 40, 60});
  EXPECT_EQ(c.passes(), 1);  // the first at once
  EXPECT_TRUE(c.model.hasLooked);
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
  advance(0.99);
  EXPECT_EQ(c.passes(), 1);
  advance(0.02);
  EXPECT_EQ(c.passes(), 2);
  advance(3);
  EXPECT_EQ(c.passes(), 5);
  EXPECT_EQ(lists_, 2);  // the list is reused for 3 s
  c.close();
  advance(10);
  EXPECT_EQ(c.passes(), 5);
}

TEST_F(WidgetControllerTest, AFailedRemovalShowsTheWidgetAgain) {
  accepts_ = false;
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  c.remove(c.model.widgets[0]);
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{9});  // at once
  advance(0.1);
  EXPECT_EQ(removed_, std::vector<std::uint32_t>{7});
  EXPECT_FALSE(c.isRemoving(7));
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
}

TEST_F(WidgetControllerTest, ARemovalThatSaidItWorkedButDidNotShowsTheWidgetAfterAWhile) {
  takesEffect_ = false;
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  c.remove(c.model.widgets[0]);
  advance(0.1);
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{9});
  advance(4.8);  // still within the wait: hidden
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{9});
  advance(4);  // the next listing after the wait
  EXPECT_FALSE(c.isRemoving(7));
  EXPECT_EQ(shown(c), (std::vector<std::uint32_t>{7, 9}));
}

TEST_F(WidgetControllerTest, ARemovalThatWorkedIsForgottenOnceTheWindowGoes) {
  WidgetController c(source());
  c.toggle({0, 0, 40, 60});
  c.remove(c.model.widgets[1]);
  advance(0.1);
  EXPECT_FALSE(c.isRemoving(9));
  EXPECT_EQ(shown(c), std::vector<std::uint32_t>{7});
}

}  // namespace
}  // namespace strandle
