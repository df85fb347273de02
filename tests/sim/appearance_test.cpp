// The Mac's light or dark appearance: as the scenario sets it, as the
// timeline switches it, and as the program's views hear it.

#include <gtest/gtest.h>

#include "platform/all.h"
#include "sim/sim_fixture.h"
#include "ui/hosting_view.h"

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

}  // namespace
}  // namespace sim
