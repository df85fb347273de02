// The cleaner's panel on a simulated Mac: the click monitors, the two-click
// "Clean All" on the virtual clock, the list's height and total line, what a
// row opens or shows in the Finder, its context menu, and home-folder paths
// as rows show them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "buildfolders/derived_data_fixture.h"
#include "buildfolders/derived_data_view.h"
#include "buildfolders/folder_row.h"
#include "buildfolders/xcode_panel.h"
#include "off_main_thread.h"
#include "panelkit/floating_panel.h"
#include "platform/events.h"
#include "sim/services.h"
#include "ui/kit_internal.h"
#include "ui/renderer.h"

namespace strandle {
namespace {

class CleanerPanelTest : public DerivedDataFixture {
 protected:
  CleanerPanelTest()
      : DerivedDataFixture(R"({"apps": [{"bundle": "com.apple.dt.Xcode", "name": "Xcode"}]})") {}

  sim::SimWorkspace& workspace() { return dynamic_cast<sim::SimWorkspace&>(mac_.workspace()); }

  // `count` projects' folders, forty by default: more than the list shows
  // (it scrolls from eight on); the panel is open once every size has arrived.
  std::vector<fs::path> openWithSizedFolders(XcodePanel& panel, int count = 40) {
    std::vector<fs::path> folders;
    for (int i = 0; i < count; ++i) {
      const std::string name = "App" + std::to_string(100 + i);
      folders.push_back(makeFolder(name + "-1", makeProject("P/" + name + ".xcodeproj")));
    }
    open(panel);
    DerivedData& model = panel.derivedData();
    for (int i = 0; i < 100 && model.sizes()->size() < folders.size(); ++i) settle();
    return folders;
  }
  // Opens the panel and lets the load and the view settle.
  void open(XcodePanel& panel) {
    panel.toggle({400, 40, 40, 40});
    settle();
    settle();
  }
  void click(XcodePanel& panel, const std::string& label) {
    settle();
    const auto found = panel.panel().findAccessible(label);
    ASSERT_TRUE(found) << label;
    panel.panel().click(found->center(), true);
  }
};

TEST_F(CleanerPanelTest, OpeningAddsTheTwoMonitorsOnceAndClosingDropsThem) {
  XcodePanel panel;
  panel.close();  // closed: nothing to do
  open(panel);
  EXPECT_TRUE(panel.panel().isVisible());
  EXPECT_EQ(panel.monitorCount(), 2u);
  panel.close();
  EXPECT_FALSE(panel.panel().isVisible());
  EXPECT_EQ(panel.monitorCount(), 0u);
  open(panel);
  EXPECT_EQ(panel.monitorCount(), 2u);
}

TEST_F(CleanerPanelTest, OnlyClicksOutsideThePanelAndItsMenusCloseIt) {
  XcodePanel panel;
  open(panel);
  ui::Window menu("menu");
  menu.setLevel(platform::WindowLevel::popUpMenu);
  menu.setFrame({0, 0, 50, 50});
  menu.orderFrontRegardless();
  ui::Window other("bar");
  other.setFrame({0, 0, 50, 50});
  other.orderFrontRegardless();

  platform::Event event;
  event.type = platform::EventType::leftMouseDown;
  const std::vector<std::pair<std::optional<int>, bool>> cases = {
      {panel.panel().windowNumber(), false},
      {menu.windowNumber(), false},
      {other.windowNumber(), true},
      {std::nullopt, true},
  };
  for (const auto& [window, closes] : cases) {
    event.windowNumber = window;
    EXPECT_EQ(panel.closesOnLocalMouseDown(event), closes) << window.value_or(-1);
  }
}

TEST_F(CleanerPanelTest, CleanAllDeletesEverythingOnlyOnASecondClickWithinThreeSeconds) {
  const fs::path foo = makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  const fs::path bar = makeFolder("Bar-1", makeProject("P/Bar.xcodeproj"));
  XcodePanel panel;
  open(panel);
  ASSERT_EQ(panel.derivedData().folders()->size(), 2u);

  // Armed, then disarmed by itself just after 3 s: the next click arms again.
  click(panel, "Clean All");
  scheduler_.advanceBy(base::Seconds(3.01));
  click(panel, "Clean All");
  EXPECT_EQ(panel.derivedData().folders()->size(), 2u);

  // The second click just before the 3 s are over acts.
  scheduler_.advanceBy(base::Seconds(2.98));
  click(panel, "Clean All");
  EXPECT_TRUE(panel.derivedData().folders()->empty());
  settle();
  EXPECT_FALSE(fs::exists(foo));
  EXPECT_FALSE(fs::exists(bar));
  EXPECT_TRUE(panel.isOpen.get());
  // The pill went with the last folder.
  settle();
  EXPECT_FALSE(panel.panel().findAccessible("Clean All"));
}

// The header's pills are buttons named by their titles, "Clean All" also
// while it asks for the second click.
TEST_F(CleanerPanelTest, TheHeaderPillsAreButtonsNamedByTheirTitles) {
  makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  XcodePanel panel;
  open(panel);
  for (const char* title : {"Finder", "Clean All"}) {
    const auto found = panel.panel().findAccessible(title);
    ASSERT_TRUE(found) << title;
    EXPECT_EQ(found->label, title);
    EXPECT_TRUE(found->traits.isButton) << title;
    EXPECT_FALSE(found->traits.isToggle) << title;
  }
  click(panel, "Clean All");
  settle();
  const auto armed = panel.panel().findAccessible("Clean All");
  ASSERT_TRUE(armed);
  EXPECT_TRUE(armed->traits.isButton);
  EXPECT_FALSE(panel.panel().findAccessible("Clean All?"));
  EXPECT_EQ(panel.derivedData().folders()->size(), 1u);
}

// The clean-up switch is one element, a toggle named by its title: a click
// on it by that name flips the setting.
TEST_F(CleanerPanelTest, TheCleanUpSwitchIsAToggleReachedByItsTitle) {
  XcodePanel panel;
  open(panel);
  const bool before = panel.derivedData().cleansLeftovers().get();
  const auto found = panel.panel().findAccessible("Clean up after removed projects");
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->traits.isToggle);
  click(panel, "Clean up after removed projects");
  settle();
  EXPECT_EQ(panel.derivedData().cleansLeftovers().get(), !before);
}

TEST_F(CleanerPanelTest, ThePanelTakesTheListsHeight) {
  const std::vector<std::pair<std::size_t, double>> cases = {
      {0, 0}, {1, 44}, {7, 308}, {8, 330}, {20, 330}};
  for (const auto& [count, height] : cases) EXPECT_EQ(DerivedDataView::listHeight(count), height);

  makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  makeFolder("Bar-1", makeProject("P/Bar.xcodeproj"));
  XcodePanel panel;
  open(panel);
  const double tall = panel.panel().frame().height();
  panel.derivedData().deleteFolders({panel.derivedData().folders()->front()});
  settle();
  EXPECT_DOUBLE_EQ(panel.panel().frame().height(), tall - 44);
}

TEST_F(CleanerPanelTest, TheTotalSaysSoFarWhileAListedFolderHasNoSize) {
  const std::vector<DerivedDataFolder> folders = {{"/D/A", "/p/A.xcodeproj", "A", false},
                                                  {"/D/B", "/p/B.xcodeproj", "B", false}};
  EXPECT_EQ(DerivedDataView::totalLine({}, {}, 0), "Zero KB");
  EXPECT_EQ(DerivedDataView::totalLine(folders, {{"/D/A", 4000}}, 4000), "4 KB so far\u2026");
  EXPECT_EQ(DerivedDataView::totalLine(folders, {{"/D/A", 4000}, {"/D/B", 2'500'000}}, 2'504'000),
            "2.5 MB");
}

TEST_F(CleanerPanelTest, TheTotalRollsItsChangedDigitsWhenASizeArrives) {
  makeFolder("Foo-1", makeProject("P/Foo.xcodeproj"));
  XcodePanel panel;
  open(panel);
  DerivedData& model = panel.derivedData();
  for (int i = 0; i < 100 && model.sizes()->empty(); ++i) settle();
  ASSERT_EQ(model.sizes()->size(), 1u);
  ui::HostingView& host = panel.panel().hosting();
  auto totalLine = [&] {
    host.layoutSubtreeIfNeeded();
    const std::string d = host.layoutDump(true);
    const std::size_t at = d.find("font=11 monospacedDigits");
    if (at == std::string::npos) return d;
    const std::size_t start = d.rfind('\n', at) + 1;
    return d.substr(start, d.find('\n', at) - start);
  };
  const std::string before = totalLine();
  const std::string shown = before.substr(
      before.find('"'), before.find('"', before.find('"') + 1) - before.find('"') + 1);
  DerivedData::Sizes sizes = model.sizes().get();
  sizes.begin()->second += 1'000'000;
  model.sizes().set(sizes);
  settle();
  EXPECT_NE(totalLine().find("rolling=" + shown), std::string::npos) << before << "\n"
                                                                     << totalLine();
  scheduler_.advanceBy(base::Seconds(3));
  EXPECT_EQ(totalLine().find("rolling="), std::string::npos) << totalLine();
}

TEST_F(CleanerPanelTest, SizesReadAsTheFileManagerShowsThem) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {
      {0, "Zero KB"},          {1, "1 byte"},         {999, "999 bytes"},
      {1000, "1 KB"},          {1499, "1 KB"},        {999'600, "1 MB"},
      {1'260'000, "1.3 MB"},   {12'000'000, "12 MB"}, {1'230'000'000, "1.23 GB"},
      {2'000'000'000, "2 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatFileSize(bytes), text) << bytes;
}

TEST_F(CleanerPanelTest, OnlyTheHomeFolderAsLeadingComponentBecomesATilde) {
  const std::string home = "/Users/me";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Users/me/P/App.xcodeproj", "~/P/App.xcodeproj"},
      {"/Users/me", "~"},
      {"/Users/meg/P/App.xcodeproj", "/Users/meg/P/App.xcodeproj"},
      {"/Volumes/Backup/Users/me/P/App.xcodeproj", "/Volumes/Backup/Users/me/P/App.xcodeproj"},
      {"/Users/me/Users/me/App.xcodeproj", "~/Users/me/App.xcodeproj"},
      {"/Projects/App.xcodeproj", "/Projects/App.xcodeproj"},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(abbreviatingHome(path, home), shown) << path;
  EXPECT_EQ(abbreviatingHome("/Users/me/P", "/Users/me/"), "~/P");
  EXPECT_EQ(abbreviatingHome("/P", "/"), "/P");
}

TEST_F(CleanerPanelTest, ARowOpensOnlyProjectsInTheBuildToolAndRevealsAnythingElse) {
  const std::string project = makeProject("P/App.xcodeproj");
  const std::string script = (home() / "P/run.command").string();
  writeText(script, "#!/bin/sh\n");
  XcodePanel panel;
  const std::string xcode = *mac_.workspace().urlForApplication("com.apple.dt.Xcode");
  const FolderActions actions{&panel.derivedData(), {}};

  actions.openProject({root() / "App-1", project, "App", false});
  EXPECT_EQ(workspace().opened, (std::vector<std::string>{project, xcode}));
  EXPECT_TRUE(workspace().revealed.empty());

  // Whatever else the info file names is shown, never opened.
  workspace().opened.clear();
  actions.openProject({root() / "Run-1", script, "run", false});
  EXPECT_EQ(workspace().revealed, (std::vector<std::vector<std::string>>{{script}}));
  EXPECT_EQ(workspace().opened, (std::vector<std::string>{script}));  // the reveal's record

  // Nothing for a leftover or the module cache.
  workspace().opened.clear();
  actions.openProject({root() / "Gone-1", home().string() + "/Gone.xcodeproj", "Gone", true});
  actions.openProject({root() / "ModuleCache.noindex", std::nullopt, "Module Cache", false});
  EXPECT_TRUE(workspace().opened.empty());
}

TEST_F(CleanerPanelTest, TheContextMenuOffersWhatTheFolderAllows) {
  XcodePanel panel;
  const FolderActions actions{&panel.derivedData(), {}};
  const std::vector<std::pair<DerivedDataFolder, std::vector<std::string>>> cases = {
      {{"/D/App-1", makeProject("P/App.xcodeproj"), "App", false},
       {"Open in Xcode", "Show Project in Finder", "Show DerivedData in Finder", "-",
        "Delete DerivedData"}},
      {{"/D/Gone-1", "/nowhere/Gone.xcodeproj", "Gone", true},
       {"Show DerivedData in Finder", "-", "Delete DerivedData"}},
      {{"/D/ModuleCache.noindex", std::nullopt, "Module Cache", false},
       {"Show DerivedData in Finder", "-", "Delete DerivedData"}},
  };
  for (const auto& [folder, titles] : cases)
    EXPECT_EQ(actions.contextMenu(folder).titles(), titles) << folder.name;
}

// An item chosen off the main thread is reported there and does its work on the main thread.
TEST_F(CleanerPanelTest, AMenuItemChosenOffTheMainThreadIsReportedAndRunsOnIt) {
  XcodePanel panel;
  const FolderActions actions{&panel.derivedData(), {}};
  const platform::Menu menu =
      actions.contextMenu({"/D/ModuleCache.noindex", std::nullopt, "Module Cache", false});
  ASSERT_EQ(menu.items.front().title, "Show DerivedData in Finder");
  const base::ThreadId worker = scheduler_.createThread("worker", base::ThreadKind::worker);
  scheduler_.runAs(worker, [&] { menu.items.front().action(); });
  EXPECT_EQ(testing_support::offMainThreadReports(mac_.logEntries(), "MenuAction.run"), 1);
  EXPECT_TRUE(workspace().revealed.empty()) << "not on the worker";
  settle();
  EXPECT_EQ(workspace().revealed,
            (std::vector<std::vector<std::string>>{{"/D/ModuleCache.noindex"}}));
}

TEST_F(CleanerPanelTest, ARightClickOnARowOpensItsMenu) {
  const std::string project = makeProject("P/App.xcodeproj");
  const fs::path folder = makeFolder("App-1", project);
  XcodePanel panel;
  open(panel);
  // The row's frame in the panel, as its layout dump gives it (origin top left).
  const std::string dump = panel.panel().hosting().layoutDump();
  const auto at = dump.find("help=\"Open in Xcode\"");
  ASSERT_NE(at, std::string::npos) << dump;
  double x = 0, y = 0, w = 0, h = 0;
  const auto open = dump.rfind('[', at);
  ASSERT_EQ(std::sscanf(dump.c_str() + open, "[%lf, %lf, %lf, %lf]", &x, &y, &w, &h), 4);
  const base::Rect window = panel.panel().frame();
  const base::Point row{window.minX() + x + w / 2, window.maxY() - y - h / 2};
  // The menu's top-left corner: its bottom 4 pt above the row, its left edge
  // 12 pt left of the row's centre (screen coordinates, y up).
  const FolderActions actions{&panel.derivedData(), {}};
  const double menuHeight =
      mac_.menus().size(actions.contextMenu({folder, project, "App", false})).height;
  const base::Point corner{row.x - 12, window.maxY() - y + menuHeight + 4};

  // A right click and a Control-click, each with the pointer where a menu
  // placed at the pointer would show.
  const auto clicksShowMenuAboveRow = [&] {
    for (const bool withControl : {false, true}) {
      SCOPED_TRACE(withControl ? "Control-click" : "right click");
      mac_.movePointer({row.x + 30, row.y - 5});
      const std::size_t shown = mac_.menuLocations().size();
      if (withControl)
        panel.panel().click(row, true, platform::modifier::kControl);
      else
        ASSERT_TRUE(panel.panel().rightClick(row, true));
      ASSERT_EQ(mac_.menuLocations().size(), shown + 1);
      EXPECT_EQ(
          mac_.menusShown().back(),
          (std::vector<std::string>{"Open in Xcode", "Show Project in Finder",
                                    "Show DerivedData in Finder", "-", "Delete DerivedData"}));
      EXPECT_DOUBLE_EQ(mac_.menuLocations().back().x, corner.x);
      EXPECT_DOUBLE_EQ(mac_.menuLocations().back().y, corner.y);
      EXPECT_TRUE(workspace().opened.empty());  // the click did not open the project
      EXPECT_TRUE(panel.panel().isVisible());   // the menu leaves the panel open
    }
  };
  clicksShowMenuAboveRow();
  // A new size builds the row again in the same place.
  panel.derivedData().sizes().set({{folder, 123'456'789}});
  settle();
  ASSERT_NE(panel.panel().hosting().layoutDump().find("123.5 MB"), std::string::npos);
  clicksShowMenuAboveRow();
}

TEST_F(CleanerPanelTest, ARowStillBeingMeasuredShowsASpinnerGoingRoundOnceASecond) {
  FloatingPanel host(
      "row",
      FolderRow{{"/D/App-1", std::nullopt, "App", false}, std::nullopt, std::nullopt, {}}.body());
  host.present({400, 40, 40, 40});
  settle();
  const auto spinner = host.findAccessible("spinner");
  ASSERT_TRUE(spinner);
  // It turns on the clock: its pixels differ a quarter of a second later.
  const auto picture = [&] {
    const ui::Bitmap window = ui::renderWindow(host);
    const base::Rect f = spinner->screenFrame;
    const base::Rect frame = host.frame();
    std::vector<std::uint32_t> pixels;
    for (double y = frame.maxY() - f.maxY(); y < frame.maxY() - f.minY(); y += 0.5)
      for (double x = f.minX() - frame.minX(); x < f.maxX() - frame.minX(); x += 0.5)
        pixels.push_back(window.rawPixel(static_cast<int>(x * 2), static_cast<int>(y * 2)));
    return pixels;
  };
  const auto first = picture();
  scheduler_.advanceBy(base::Seconds(0.25));
  EXPECT_NE(picture(), first);
  const std::vector<std::pair<double, int>> cases = {
      {0, 0}, {1.0 / 12, 1}, {0.5, 6}, {0.99, 11}, {12.25, 3}};
  for (const auto& [seconds, spoke] : cases) EXPECT_EQ(Spinner::leadingSpoke(seconds), spoke);
}

// The nodes of `n`'s subtree made after `serial`.
int madeAfter(const ui::Node& n, std::uint64_t serial) {
  int made = n.serial > serial ? 1 : 0;
  for (const ui::Node& c : n.children) made += madeAfter(c, serial);
  return made;
}
std::uint64_t newestSerial(const ui::Node& n) {
  std::uint64_t newest = n.serial;
  for (const ui::Node& c : n.children) newest = std::max(newest, newestSerial(c));
  return newest;
}
// The built rows' content nodes (under each row's identity and its kept view), by folder.
void collectRows(const ui::Node& n, std::map<std::string, const ui::Node*>& out) {
  if (const auto at = n.id.rfind("/#"); at != std::string::npos) {
    const std::string key = n.id.substr(at + 2);
    if (key.find("DerivedData/") != std::string::npos && n.children.size() == 1 &&
        n.children[0].children.size() == 1) {
      out[key] = &n.children[0].children[0];
      return;
    }
  }
  for (const ui::Node& c : n.children) collectRows(c, out);
}

TEST_F(CleanerPanelTest, EveryRowIsBuiltAndASizeThatArrivesBuildsItsRowAlone) {
  XcodePanel panel;
  const std::vector<fs::path> folders = openWithSizedFolders(panel, 60);
  DerivedData& model = panel.derivedData();
  ASSERT_EQ(model.sizes()->size(), folders.size());
  ui::HostingView& host = panel.panel().hosting();
  host.layoutSubtreeIfNeeded();

  // 330 points show; all sixty rows stand in the layout, 44 points apart.
  std::map<std::string, const ui::Node*> rows;
  collectRows(*host.rootNode(), rows);
  ASSERT_EQ(rows.size(), folders.size());
  const double top = rows.at(folders.front().string())->frame.minY();
  for (std::size_t i = 0; i < folders.size(); ++i)
    EXPECT_DOUBLE_EQ(rows.at(folders[i].string())->frame.minY(),
                     top + 44.0 * static_cast<double>(i))
        << i;

  const std::uint64_t before = newestSerial(*host.rootNode());
  const fs::path changed = folders[50];
  DerivedData::Sizes sizes = model.sizes().get();
  sizes[changed] += 1'000'000;
  model.sizes().set(sizes);
  settle();
  host.layoutSubtreeIfNeeded();
  rows.clear();
  collectRows(*host.rootNode(), rows);
  ASSERT_EQ(rows.size(), folders.size());
  for (const auto& [key, row] : rows)
    EXPECT_EQ(madeAfter(*row, before) > 0, key == changed.string()) << key;
}

TEST_F(CleanerPanelTest, AnArrivingSizeIsAScopedPassOverItsRowAndTheTotalAlone) {
  // More rows than the list shows: a row out of view is a pass over it too.
  XcodePanel panel;
  const std::vector<fs::path> folders = openWithSizedFolders(panel);
  DerivedData& model = panel.derivedData();
  ASSERT_EQ(model.sizes()->size(), folders.size());
  ui::HostingView& host = panel.panel().hosting();
  // The views evaluated: the total's scope and the row's own views (its
  // scope, its kept view, its hover state...); never the panel's or another
  // row's.
  struct Case {
    const char* name;
    std::size_t row;
    std::uint64_t bodies;
  };
  for (const Case& c : {Case{"in view", 3, 5}, Case{"out of view", 30, 5}}) {
    SCOPED_TRACE(c.name);
    host.layoutSubtreeIfNeeded();
    const std::uint64_t whole = host.passCount(), scoped = host.scopedPassCount(),
                        bodies = host.bodyCount();
    DerivedData::Sizes sizes = model.sizes().get();
    sizes[folders[c.row]] += 1'000'000;
    model.sizes().set(sizes);
    host.layoutSubtreeIfNeeded();
    EXPECT_EQ(host.passCount() - whole, 0u);
    EXPECT_EQ(host.scopedPassCount() - scoped, 1u);
    EXPECT_EQ(host.bodyCount() - bodies, c.bodies);
    // A pass over the whole panel agrees with the scoped one.
    const std::string scopedDump = host.layoutDump();
    host.invalidate();
    host.layoutSubtreeIfNeeded();
    EXPECT_EQ(host.layoutDump(), scopedDump);
  }
}

// Many small folders add up without changing the rounded total: a size that
// leaves the total line and its row's text as they were makes no pass.
TEST_F(CleanerPanelTest, ASizeThatLeavesTheTotalLineAsItWasMakesNoPass) {
  XcodePanel panel;
  const std::vector<fs::path> folders = openWithSizedFolders(panel);
  DerivedData& model = panel.derivedData();
  ui::HostingView& host = panel.panel().hosting();
  host.layoutSubtreeIfNeeded();
  const std::string line =
      DerivedDataView::totalLine(model.folders().get(), model.sizes().get(), model.totalSize());
  const std::uint64_t passes = host.passCount() + host.scopedPassCount();
  DerivedData::Sizes sizes = model.sizes().get();
  sizes[folders[30]] += 1;
  model.sizes().set(sizes);
  host.layoutSubtreeIfNeeded();
  ASSERT_EQ(
      DerivedDataView::totalLine(model.folders().get(), model.sizes().get(), model.totalSize()),
      line);
  const std::int64_t size = model.sizes()->at(folders[30]);
  ASSERT_EQ(formatFileSize(size), formatFileSize(size - 1));
  EXPECT_EQ(host.passCount() + host.scopedPassCount(), passes);
}

}  // namespace
}  // namespace strandle
