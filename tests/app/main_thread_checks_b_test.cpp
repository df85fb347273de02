// The main-thread checks of the floating panels' mask, the menu items, the
// favourites' stored form and edits, the stack's listing order, the
// favourites row's closures and the stack panel's file buttons and
// outside-click monitor: each says in the log when it runs off the main
// thread, and goes on.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "barview/favorites_view.h"
#include "files/stack_contents.h"
#include "model/dock_store.h"
#include "off_main_thread.h"
#include "panelkit/floating_panel.h"
#include "panelkit/menu_action.h"
#include "platform/events.h"
#include "program_fixture.h"
#include "sim/services.h"
#include "stacks/stack_controller.h"
#include "stores/bar_settings.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

class MainThreadChecksTest : public ProgramTest {
 protected:
  void SetUp() override { boot("{}"); }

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

TEST_F(MainThreadChecksTest, EveryEntryPointBuiltHereReportsRunningOffTheMainThread) {
  const FavoriteItem item = FavoriteItem::fromURL(FileURL::fromPath(mac_->home() + "/Documents"));
  FavoritesView row;
  row.store = &store();
  row.app = &controller().barServices();
  const struct {
    const char* name;
    std::function<void()> run;
  } rows[] = {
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
       }},
  };
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac_->logEntries(), row.name);
    };
    // The monitor only listens while the stack is open.
    if (std::string(row.name) == "stack click monitor") openStackWithAFile();
    const auto before = said();
    row.run();
    advance(0.5);
    EXPECT_EQ(said(), before);
    if (std::string(row.name) == "stack click monitor") openStackWithAFile();
    scheduler_.runAs(worker, row.run);
    advance(0.5);
    EXPECT_EQ(said(), before + 1);
  }
}

}  // namespace
}  // namespace strandle
