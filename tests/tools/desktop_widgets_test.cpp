// The rules that turn the window list and Accessibility into desktop
// widgets: app identifiers, frame matching, the removal item, block scales.

#include "tools/desktop_widgets.h"

#include <gtest/gtest.h>

namespace strandle::desktop_widgets {
namespace {

TEST(DesktopWidgetsTest, TheAppIsTheSecondNonEmptyPiece) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"x::y", "y"},        {"x:y:z", "y"},     {"x", std::nullopt},
      {"x:", std::nullopt}, {"", std::nullopt}, {":x:y", "y"}};
  for (const auto& [identifier, app] : cases) EXPECT_EQ(appID(identifier), app) << identifier;
}

TEST(DesktopWidgetsTest, FramesMatchOnceIntegral) {
  EXPECT_TRUE(sameWindow({10.2, 20.7, 100.1, 50}, {10, 20, 100.5, 50.2}));
  EXPECT_FALSE(sameWindow({10, 20, 100, 50}, {11, 20, 100, 50}));
}

TEST(DesktopWidgetsTest, RemovalPressesTheNextToLastUsableItem) {
  // A, a separator, a disabled B, C, D: C.
  const std::vector<MenuItem> menu = {
      {"A", true}, {std::nullopt, true}, {"B", false}, {"C", true}, {"D", true}};
  EXPECT_EQ(removalItem(menu), 3u);
  // An empty title does not count; a single usable item gives none.
  EXPECT_EQ(removalItem({{"A", true}, {"", true}, {"D", true}}), 0u);
  EXPECT_EQ(removalItem({{"A", true}, {"", true}}), std::nullopt);
  EXPECT_EQ(removalItem({{"A", std::nullopt}, {"B", true}}), std::nullopt);
}

TEST(DesktopWidgetsTest, BlocksFitWithoutEnlarging) {
  EXPECT_DOUBLE_EQ(blockScale({0, 0, 2000, 400}), 0.5);
  EXPECT_DOUBLE_EQ(blockScale({0, 0, 800, 1120}), 0.5);
  EXPECT_DOUBLE_EQ(blockScale({0, 0, 300, 200}), 1.0);
}

}  // namespace
}  // namespace strandle::desktop_widgets
