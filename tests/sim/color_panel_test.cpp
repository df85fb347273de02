// The colour panel as the user reaches it: a window of the program's
// process while open, listed at its level by the window server, in which a
// scenario picks a colour or which it closes.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/all.h"
#include "sim/desktop.h"
#include "sim/sim_fixture.h"

namespace sim {
namespace {

class ColorPanelTest : public SimTest {
 protected:
  void SetUp() override { load("{}"); }
  // The panel's entry in the on-screen window list: its level and owner.
  std::optional<std::pair<std::int64_t, std::int64_t>> listed() {
    const auto list = platform::Platform::current().windowServer().copyWindowInfo(
        platform::windowlist::kOptionOnScreenOnly, 0);
    for (const auto& e : *list)
      if (*e.find(platform::windowkey::kNumber)->integer() == SimColorPanel::kWindowNumber)
        return std::pair{*e.find(platform::windowkey::kLayer)->integer(),
                         *e.find(platform::windowkey::kOwnerPID)->integer()};
    return std::nullopt;
  }
  std::optional<base::Rect> listedBounds() {
    const auto list = platform::Platform::current().windowServer().copyWindowInfo(
        platform::windowlist::kOptionOnScreenOnly, 0);
    for (const auto& e : *list)
      if (*e.find(platform::windowkey::kNumber)->integer() == SimColorPanel::kWindowNumber)
        return platform::rectFromDictionary(*e.find(platform::windowkey::kBounds));
    return std::nullopt;
  }
};

TEST_F(ColorPanelTest, AScenarioPicksAColourInTheOpenPanelAndClosesIt) {
  auto& panel = *platform::Platform::current().colorPanel();
  std::vector<platform::PanelColor> picked;
  int closes = 0;
  EXPECT_THROW(perform(R"({"do": "pickColor", "color": "#FF0000"})"), ScenarioError);
  panel.configure(
      {0, 0, 1, 1}, 3, [&](platform::PanelColor c) { picked.push_back(c); }, [&] { ++closes; });
  EXPECT_FALSE(listed()) << "configured, not yet shown";
  panel.makeKeyAndOrderFront();
  EXPECT_EQ(listed(), (std::pair<std::int64_t, std::int64_t>{
                          3, platform::Platform::current().processes().currentPid()}));

  perform(R"({"do": "pickColor", "color": "#FF000080"})");
  ASSERT_EQ(picked.size(), 1u);
  EXPECT_EQ(picked[0].red, 1);
  EXPECT_NEAR(picked[0].alpha, 128.0 / 255, 1e-9);
  EXPECT_EQ(mac_->dump()["colorPanel"], nlohmann::json::parse(R"(
      {"visible": true, "number": 4, "frame": [40, 80, 232, 354], "level": 3,
       "color": "#FF000080"})"));
  // The dump's frame is measured from the bottom left like every window's
  // frame; the window list measures the same place from the top left.
  EXPECT_EQ(listedBounds(), base::flipped(SimColorPanel::kFrame, mac_->mainHeight()));
  EXPECT_THROW(perform(R"({"do": "pickColor", "color": "red"})"), ScenarioError);

  perform(R"({"do": "closeColorPanel"})");
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(listed());
  EXPECT_THROW(perform(R"({"do": "closeColorPanel"})"), ScenarioError);
}

}  // namespace
}  // namespace sim
