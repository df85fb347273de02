// The context menu of an app tile on the simulated Mac: its layout for the
// cases a tile meets, what each item does, Control clicks, an app that does
// not answer Accessibility (the read waits the process-wide time-out), and
// items chosen after their window closed or their app quit.

#include <algorithm>

#include "barview/app_menu.h"
#include "barview_fixture.h"
#include "model/dock_store.h"
#include "platform/accessibility.h"
#include "platform/events.h"
#include "sim/services.h"

namespace strandle {
namespace {

using Titles = std::vector<std::string>;

class AppMenuTest : public BarViewTest {
 protected:
  void SetUp() override { boot(desk(72)); }
  // The tile item of an app: its window-app tile, else its pinned one.
  DockItem item(const std::string& id) {
    for (const DisplayGroup& g : *store().windowAppGroups)
      for (const DockItem& i : g.items)
        if (i.id == id) return i;
    for (const DockItem& i : *store().pinnedItems)
      if (i.id == id) return i;
    ADD_FAILURE() << id;
    return {};
  }
  platform::Menu menu(const std::string& id) { return AppMenu::show(item(id), store()); }
  static const platform::MenuItem* find(const platform::Menu& menu, const std::string& title) {
    const auto it = std::find_if(menu.items.begin(), menu.items.end(),
                                 [&](const platform::MenuItem& i) { return i.title == title; });
    return it == menu.items.end() ? nullptr : &*it;
  }
  static void choose(const platform::Menu& menu, const std::string& title) {
    const platform::MenuItem* found = find(menu, title);
    ASSERT_TRUE(found && found->action) << title;
    found->action();
  }
  std::string front() { return mac().frontmostBundle().value_or("(Strandle)"); }
};

TEST_F(AppMenuTest, LayoutsOfTheTilesCases) {
  // An untitled window and a minimised one for Mail.
  mac().openWindow("com.apple.mail", {"", {300, 300, 500, 400}, 1, false});
  mac().openWindow("com.apple.mail", {"Draft", {320, 320, 500, 400}, 1, true});
  advance(0.6);
  struct Case {
    const char* name;
    std::string id;
    Titles titles;
  };
  const Case cases[] = {
      {"windows of the shown Space, newest first, untitled under the app's name",
       "com.apple.mail",
       {"Draft", "Mail", "Inbox", "-", "Options", "-", "Hide", "Quit", "Force Quit"}},
      {"a window on another Space",
       "com.apple.Notes",
       {"List", "-", "Options", "-", "Hide", "Quit", "Force Quit"}},
      {"pinned, not running", "com.example.Sketch", {"Options", "-", "Open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(menu(c.id).titles(), c.titles) << c.name;

  const platform::Menu mail = menu("com.apple.mail");
  EXPECT_EQ(mail.items[0].state, platform::MenuItem::State::on);
  EXPECT_EQ(mail.items[0].onStateSymbolName, "diamond.fill");
  EXPECT_EQ(mail.items[0].onStateDescription, "Minimized");
  EXPECT_EQ(mail.items[1].state, platform::MenuItem::State::off);
  EXPECT_TRUE(mail.items[1].onStateSymbolName.empty());
  const platform::MenuItem& force = mail.items.back();
  EXPECT_TRUE(force.isAlternate);
  EXPECT_EQ(force.keyEquivalentModifierMask, platform::modifier::kOption);

  const platform::Menu sketch = menu("com.example.Sketch");
  ASSERT_TRUE(sketch.items[0].submenu);
  EXPECT_EQ(sketch.items[0].submenu->titles(), (Titles{"Keep in Dock", "-", "Show in Finder"}));
  EXPECT_EQ(sketch.items[0].submenu->items[0].state, platform::MenuItem::State::on);
  EXPECT_EQ(menu("com.apple.mail").items[4].submenu->items[0].state,
            platform::MenuItem::State::off);

  mac().launch("com.example.Sketch");  // an app without windows
  advance(0.6);
  EXPECT_EQ(menu("com.example.Sketch").titles(),
            (Titles{"Options", "-", "Hide", "Quit", "Force Quit"}));

  DockItem noBundle = item("com.apple.mail");
  noBundle.url.reset();
  EXPECT_EQ(AppMenu::show(noBundle, store()).items[4].submenu->titles(), Titles{"Keep in Dock"});
}

TEST_F(AppMenuTest, AHiddenAppListsEachWindowOnce) {
  // Hidden, Notes answers with its window on the other Space too, which the
  // model also knows as a window of a Space not shown.
  mac().openWindow("com.apple.Notes", {"Start", {320, 320, 500, 400}, 1, false});
  mac().app("com.apple.Notes")->object->hide();
  advance(0.6);
  const Titles titles = menu("com.apple.Notes").titles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "List"), 1)
      << ::testing::PrintToString(titles);
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "Start"), 1)
      << ::testing::PrintToString(titles);
}

TEST_F(AppMenuTest, RightAndControlClicksOpenTheMenuAPlainClickDoesNot) {
  const std::string before = front();
  ASSERT_NE(before, "com.apple.mail");
  bar().panel->rightClick(centre("Mail"), true);
  ASSERT_EQ(mac().menusShown().size(), 1u);
  EXPECT_EQ(mac().menusShown().back(),
            (Titles{"Inbox", "-", "Options", "-", "Hide", "Quit", "Force Quit"}));
  bar().panel->click(centre("Mail"), true, platform::modifier::kControl);
  EXPECT_EQ(mac().menusShown().size(), 2u);
  advance(0.3);
  EXPECT_EQ(front(), before) << "a Control click is no click on the tile";
  bar().panel->click(centre("Mail"), true);
  EXPECT_EQ(mac().menusShown().size(), 2u);
  EXPECT_EQ(front(), "com.apple.mail");
}

TEST_F(AppMenuTest, TheMenuOpensAboveTheTileAlsoAfterItsWindowsChanged) {
  const auto corner = [&] {
    const auto tile = bar().panel->findAccessible("Mail");
    EXPECT_TRUE(tile);
    const double height = mac().menus().size(menu("com.apple.mail")).height;
    return base::Point{tile->screenFrame.midX() - 12, tile->screenFrame.maxY() + height + 4};
  };
  // Away from the tile, where a menu at the pointer would show.
  mac().movePointer({40, 400});
  bar().panel->rightClick(centre("Mail"), true);
  ASSERT_EQ(mac().menuLocations().size(), 1u);
  EXPECT_EQ(mac().menuLocations().back(), corner());
  // A new window: the tile stays where it stands, its menu grows.
  mac().openWindow("com.apple.mail", {"Draft", {320, 320, 500, 400}, std::nullopt, false});
  advance(0.6);
  mac().movePointer({40, 400});
  bar().panel->rightClick(centre("Mail"), true);
  ASSERT_EQ(mac().menuLocations().size(), 2u);
  EXPECT_EQ(mac().menuLocations().back(), corner());
}

TEST_F(AppMenuTest, ItemsDoWhatTheySay) {
  const platform::Menu mail = menu("com.apple.mail");
  choose(mail, "Hide");
  EXPECT_TRUE(mac().app("com.apple.mail")->hidden);
  choose(mail, "Hide");  // looks again: the app hides now, so it is shown
  EXPECT_FALSE(mac().app("com.apple.mail")->hidden);

  mac().activate("com.apple.Safari");
  choose(mail, "Inbox");
  EXPECT_EQ(front(), "com.apple.mail");

  choose(*mail.items[2].submenu, "Keep in Dock");
  EXPECT_TRUE(std::count(store().pinnedIDs.begin(), store().pinnedIDs.end(), "com.apple.mail"));
  choose(*mail.items[2].submenu, "Show in Finder");
  EXPECT_EQ(dynamic_cast<sim::SimWorkspace&>(mac().workspace()).revealed.back(),
            Titles{"/Applications/Mail.app"});

  choose(menu("com.example.Sketch"), "Open");
  EXPECT_TRUE(store().launchingIDs->count("com.example.Sketch"));
  advance(0.5);
  EXPECT_TRUE(mac().app("com.example.Sketch")->running);

  choose(mail, "Quit");
  advance(0.2);
  EXPECT_FALSE(mac().app("com.apple.mail")->running);
  choose(menu("com.apple.Notes"), "Force Quit");
  EXPECT_FALSE(mac().app("com.apple.Notes")->running);
}

// The menu asks the app for its windows under the process-wide messaging
// time-out, with none of its own: the program's 0.5 s, or whatever another
// setting of it made.
TEST_F(AppMenuTest, AppThatDoesNotAnswerHoldsTheMenuForTheProcessWideTimeOut) {
  const struct {
    const char* name;
    std::optional<float> processWide;  // none: as the program set it at launch
    double waits;
  } rows[] = {{"AsTheProgramSetIt", std::nullopt, 0.5}, {"TwoSeconds", 2.0f, 2.0}};
  // Notes stops answering; its window on the other Space is known from the last read.
  mac().app("com.apple.Notes")->answerDelay = sim::kNeverAnswers;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& ax = platform::Platform::current().accessibility();
    if (row.processWide) ax.setMessagingTimeout(ax.createSystemWide(), *row.processWide);
    const base::Instant before = base::continuousNow();
    const platform::Menu notes = menu("com.apple.Notes");
    const base::Seconds waited = base::continuousNow() - before;
    EXPECT_LE(waited.count(), row.waits + 0.01);
    EXPECT_GE(waited.count(), row.waits - 0.01);
    EXPECT_EQ(notes.titles(), (Titles{"List", "-", "Options", "-", "Hide", "Quit", "Force Quit"}));
  }
}

// A window item acts on the window and app it was built for: a window that
// closed meanwhile still brings its app forward.
TEST_F(AppMenuTest, TheItemOfAWindowThatClosedBringsItsAppForward) {
  const platform::Menu mail = menu("com.apple.mail");
  mac().closeWindow(*mac().findWindow("com.apple.mail", "Inbox"));
  mac().activate("com.apple.Safari");
  choose(mail, "Inbox");
  EXPECT_EQ(front(), "com.apple.mail");
}

TEST_F(AppMenuTest, ItemsOfAnAppThatQuitDoNothing) {
  const platform::Menu mail = menu("com.apple.mail");
  // Quit and run again: the items built for the old process leave the new one alone.
  mac().terminate("com.apple.mail");
  mac().launch("com.apple.mail");
  advance(0.5);
  mac().activate("com.apple.Safari");
  for (const char* title : {"Inbox", "Hide", "Quit", "Force Quit"}) choose(mail, title);
  advance(0.2);
  EXPECT_TRUE(mac().app("com.apple.mail")->running);
  EXPECT_FALSE(mac().app("com.apple.mail")->hidden);
  EXPECT_EQ(front(), "com.apple.Safari");
}

}  // namespace
}  // namespace strandle
