// Every entry point and closure that the platform or the view kit calls is
// the main thread's: the application's settings scene, the bars, the permissions window, the switch
// log, the pointer watcher, the tools row, the floating panels' mask, the menu items, the
// favourites' stored form and edits, the stack's listing order, the favourites row's closures and
// the stack panel's file buttons and outside-click monitor. Run anywhere else, each says so once in
// the log and goes on.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "app/permissions_window.h"
#include "bar/bar_controller.h"
#include "bar/bar_panel.h"
#include "barview/bar_services.h"
#include "barview/bar_view.h"
#include "barview/favorites_view.h"
#include "barview/symbol_button.h"
#include "base/scheduler.h"
#include "files/stack_contents.h"
#include "model/dock_store.h"
#include "off_main_thread.h"
#include "panelkit/floating_panel.h"
#include "panelkit/menu_action.h"
#include "platform/events.h"
#include "platform/platform.h"
#include "platform/screens.h"
#include "program_fixture.h"
#include "sim/services.h"
#include "stacks/stack_controller.h"
#include "stores/bar_settings.h"
#include "system/space_switch_log.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

// Two displays, so that the pointer watcher keeps its monitors.
constexpr const char* kTwoDisplays = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [1512, 0, 1920, 1080]}],
  "pointer": [700, 500]
})";

class MainThreadChecksTest : public ProgramTest {
 protected:
  StackController& stacks() { return controller().stacks(); }
  DockStore& store() { return controller().store(); }

  // Opens the Downloads stack holding "notes.txt" and gives the centre of
  // that file's button on screen.
  base::Point openStackWithAFile() {
    const std::string folder = mac_->home() + "/Downloads";
    fs::create_directories(folder);
    std::ofstream(folder + "/notes.txt") << "abc";
    if (!stacks().model.stack.get())
      stacks().toggle(
          StackItem{FileURL::fromPath(folder, true), StackArrangement::name, StackLayout::list},
          {600, 0, 60, 60});
    advance(0.5);
    FloatingPanel& panel = *stacks().panel();
    const std::string dump = panel.hosting().layoutDump();
    const auto at = dump.find("label=\"notes.txt\"");
    if (at == std::string::npos) {
      ADD_FAILURE() << dump;
      return {};
    }
    double x = 0, y = 0, w = 0, h = 0;
    std::sscanf(dump.c_str() + dump.rfind('[', at), "[%lf, %lf, %lf, %lf]", &x, &y, &w, &h);
    const base::Rect window = panel.frame();
    return {window.minX() + x + w / 2, window.maxY() - y - h / 2};
  }
};

TEST_F(MainThreadChecksTest, EachEntryPointReportsOnceWhenItRunsOffTheMainThread) {
  boot(kTwoDisplays);
  BarController& bars = controller().bars();
  ASSERT_EQ(bars.bars.size(), 2u);
  const platform::Screen screen = platform::Platform::current().screens().screens().front();
  const BarView view(controller().store(), controller().barServices(),
                     bars.bars.front().panel->frame(), std::nullopt, bars.bars.front().bouncer);
  const FavoriteItem item = FavoriteItem::fromURL(FileURL::fromPath(mac_->home() + "/Documents"));
  FavoritesView row;
  row.store = &store();
  row.app = &controller().barServices();
  // The stack's monitor of clicks elsewhere listens only while the stack is open.
  const auto openStack = [&] { openStackWithAFile(); };
  struct Row {
    const char* name;
    std::function<void()> run;
    // What must stand before each call.
    std::function<void()> prepare = [] {};
  };
  const Row rows[] = {
      {"BarController.makeBar",
       [&] { bars.makeBar(screen, bars.barFrame(screen.frame), std::nullopt); }},
      {"BarController.moveBar", [&] { bars.moveBar(bars.bars.front(), screen, std::nullopt); }},
      {"BarController.keepBarsInOwnSpace", [&] { bars.keepBarsInOwnSpace(); }},
      {"BarController.dockWarning", [&] { bars.dockWarning(); }},
      {"BarController.label", [&] { bars.label(screen.frame); }},
      {"BarController.barStates", [&] { bars.barStates(); }},
      {"MorvaneApp.body", [&] { app_->body().content(); }},
      {"PermissionsView.body", [] { PermissionsView{}.body(); }},
      {"SpaceSwitchLog.frameDrawn", [] { SpaceSwitchLog::shared().frameDrawn(); }},
      {"PointerWatcher.globalMonitor",
       [&] {
         mac().movePointer({800, 500});
       }},
      {"PointerWatcher.localMonitor",
       [&] {
         // A drag that a window of the program took goes to its local monitors.
         mac().setPressedButtons(1);
         mac().movePointer({810, 500}, 0);
         mac().setPressedButtons(0);
       }},
      {"BarView.toolCell", [&] { view.toolCell(BarTool::screenshot); }},
      {"BarView.toolButton", [&] { view.toolButton(BarTool::widgets); }},
      {"BarView.keepAwakeButton", [&] { view.keepAwakeButton(); }},
      {"BarView.settingsButton", [&] { view.settingsButton(); }},
      {"BarView.recordToolsFrame",
       [&] {
         view.recordToolsFrame({10, 10, 60, 60});
       }},
      {"BarView.screenshotMenu", [&] { view.screenshotMenu(); }},
      {"SymbolButton.body",
       [] {
         SymbolButton button;
         button.symbol = "hammer";
         button.side = 31;
         button.body();
       }},
      {"roundedMask", [] { roundedMask(12); }},
      {"MenuAction.run", [] { MenuAction::item("Open", [] {}).action(); }},
      {"BarSettings.favoritesShelf", [] { BarSettings::favoritesShelf(); }},
      {"BarSettings.setFavoritesShelf",
       [&] { BarSettings::setFavoritesShelf(*store().favorites); }},
      {"BarSettings.legacyStacks", [] { BarSettings::legacyStacks(); }},
      {"BarSettings.setFolderStacks",
       [] { BarSettings::setFolderStacks(BarSettings::folderStacks()); }},
      {"DockStore.updateFavorites", [&] { store().updateFavorites([](auto&) {}); }},
      {"DockStore.insertFavorites", [&] { store().insertFavorites({}, FavoriteTarget::gap(0)); }},
      {"DockStore.removeFavorite", [&] { store().removeFavorite("/nowhere/at/all"); }},
      {"DockStore.saveFolderStacks", [&] { store().saveFolderStacks(); }},
      {"areInIncreasingOrder",
       [] { areInIncreasingOrder(StackArrangement::name, StackFile{}, StackFile{}); }},
      {"sortStackFiles",
       [] {
         std::vector<StackFile> none;
         sortStackFiles(StackArrangement::kind, none);
       }},
      {"FavoritesView.drag", [&] { row.dragProvider(item); }},
      {"FavoritesView.land", [&] { row.land(std::nullopt, item, 32); }},
      {"FileButton.action",
       [&] {
         const base::Point file = openStackWithAFile();
         EXPECT_TRUE(stacks().panel()->click(file, true));
       }},
      {"stack click monitor",
       [&] {
         // A click in another application, while the stack is open.
         platform::Event down;
         down.type = platform::EventType::leftMouseDown;
         down.locationInScreen = {20, 700};
         static_cast<sim::SimEvents&>(mac().events()).dispatch(down, false);
       },
       openStack},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac().logEntries(), r.name);
    };
    r.prepare();
    // Counted from here: an earlier row may have run this one's code too.
    const auto before = said();
    r.run();       // on the main thread: nothing to say
    advance(0.5);  // what the call queued for the main thread runs there
    EXPECT_EQ(said(), before);
    r.prepare();
    scheduler_.runAs(worker, r.run);
    advance(0.5);
    EXPECT_EQ(said(), before + 1);
  }
}

}  // namespace
}  // namespace strandle
