// The Mac's light or dark appearance: as the scenario sets it, as the
// timeline switches it, and as the program's views hear it (the system's
// glass taking its own blur back).

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"
#include "ui/effect_views.h"
#include "ui/hosting_view.h"
#include "ui/window.h"

namespace sim {
namespace {

using platform::Appearance;

class AppearanceTest : public SimTest {
 protected:
  platform::Application& application() { return platform::Platform::current().application(); }
};

TEST_F(AppearanceTest, TheScenarioSetsTheAppearanceTheMacStartsIn) {
  struct Case {
    const char* scenario;
    Appearance expected;
  };
  for (const Case& c : {Case{"{}", Appearance::aqua},
                        Case{R"({"system": {"appearance": "light"}})", Appearance::aqua},
                        Case{R"({"system": {"appearance": "dark"}})", Appearance::darkAqua}}) {
    load(c.scenario);
    EXPECT_EQ(application().effectiveAppearance(), c.expected) << c.scenario;
  }
  EXPECT_THROW(load(R"({"system": {"appearance": "Dark"}})"), ScenarioError);
}

TEST_F(AppearanceTest, ObserversHearASwitchOnlyWhenTheAppearanceChanged) {
  load("{}");
  int heard = 0;
  const base::Subscription watch = application().observeEffectiveAppearance([&] { ++heard; });
  perform(R"({"do": "setAppearance", "appearance": "dark"})");
  EXPECT_EQ(application().effectiveAppearance(), Appearance::darkAqua);
  perform(R"({"do": "setAppearance", "appearance": "dark"})");
  EXPECT_EQ(heard, 1);
  perform(R"({"do": "setAppearance", "appearance": "light"})");
  EXPECT_EQ(heard, 2);
  EXPECT_THROW(perform(R"({"do": "setAppearance", "appearance": "dim"})"), ScenarioError);
  EXPECT_EQ(application().effectiveAppearance(), Appearance::aqua);
}

TEST_F(AppearanceTest, AHostedViewIsDrawnAgainInTheNewAppearance) {
  load("{}");
  const ui::DynamicColor paper{ui::Color::white(), ui::Color::black()};
  auto host = std::make_shared<ui::HostingView>(ui::ColorView(paper).frame(10, 10));
  host->setFrame({0, 0, 10, 10});
  host->update();
  EXPECT_EQ(host->effectiveColorScheme(), ui::ColorScheme::light);
  EXPECT_NE(host->layoutDump().find(ui::Color::white().hexString()), std::string::npos);
  perform(R"({"do": "setAppearance", "appearance": "dark"})");
  EXPECT_TRUE(host->needsUpdate());
  host->update();
  EXPECT_NE(host->layoutDump().find(ui::Color::black().hexString()), std::string::npos)
      << host->layoutDump();
}

// Every view of a window hears a switch at once, and a glass whose blur the
// program changed has the system's again, with no layout pass in between.
TEST_F(AppearanceTest, ASwitchTellsTheViewsOfAWindowAndGivesGlassItsOwnBlurBack) {
  load("{}");
  struct Listening : ui::NativeView {
    int heard = 0;
    void viewDidChangeEffectiveAppearance() override { ++heard; }
  };
  ui::Window window("test");
  auto root = std::make_shared<Listening>();
  auto glass = std::make_shared<ui::GlassEffectView>(base::Rect{0, 0, 100, 40});
  auto onGlass = std::make_shared<Listening>();
  glass->setContentView(onGlass);
  root->addSubview(glass);
  window.setContentView(root);
  Listening outside;  // in no window
  const auto backdrop = glass->layer()->sublayers().front();
  ASSERT_EQ(backdrop->name, "CABackdropLayer");
  constexpr double kOwn = ui::GlassEffectView::kSystemBlurRadius;
  struct Step {
    const char* appearance;
    int heard;
    double radius;  // a switch to the same appearance changes nothing
  };
  for (const Step& step : {Step{"dark", 1, kOwn}, Step{"dark", 1, 3}, Step{"light", 2, kOwn}}) {
    SCOPED_TRACE(step.appearance);
    backdrop->setValue("filters.glassBackground.inputBlurRadius", 3.0);
    perform(std::string(R"({"do": "setAppearance", "appearance": ")") + step.appearance + "\"}");
    EXPECT_EQ(root->heard, step.heard);
    EXPECT_EQ(onGlass->heard, step.heard);
    EXPECT_EQ(glass->backdropRadius(), step.radius);
  }
  EXPECT_EQ(outside.heard, 0);
}

}  // namespace
}  // namespace sim
