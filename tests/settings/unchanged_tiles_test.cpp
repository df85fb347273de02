// The panes that show the bar's tiles (the General pane's counts, the
// Appearance pane's live preview and glass pictures) hear of every build of
// the sections, one that changes no tile too: the pane is built again and
// nothing in the window is drawn again.

#include <gtest/gtest.h>

#include "app/app_controller.h"
#include "model/dock_store.h"
#include "settings/settings_fixture.h"
#include "ui/backing_store.h"
#include "ui/hosting_view.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

class UnchangedTilesTest : public SettingsTest, public testing::WithParamInterface<const char*> {};

TEST_P(UnchangedTilesTest, ABuildThatChangesNoTileDrawsNothingAgain) {
  start();
  open();
  clickOn(GetParam());
  advance(base::Seconds(1));
  ui::renderWindow(panel(), 2);
  const std::string before = dump();
  const auto bodies = panel().hosting().bodyCount();
  controller().store().rebuildGroups();
  settle();
  EXPECT_GT(panel().hosting().bodyCount(), bodies);
  EXPECT_EQ(dump(), before);
  ui::renderWindow(panel(), 2);
  EXPECT_EQ(panel().backingStore().lastDamagedPixels(), 0);
}

INSTANTIATE_TEST_SUITE_P(Panes, UnchangedTilesTest, testing::Values("General", "Appearance"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace strandle
