// Drags over a whole bar, as the system runs them: an app icon dragged
// into the pinned section reorders it live and is written once a second
// after the drop; dragged onto another desktop it moves the app's windows
// there, a full-screen desktop refusing it; the empty desktops appear as
// slots that take it, standing on clear glass on macOS 26; and the Trash
// takes only what it can act on.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "barview/bar_view.h"
#include "barview/barview_fixture.h"
#include "barview/drop_delegates.h"
#include "barview/favorites_drop_delegate.h"
#include "base/dispatch.h"
#include "base/task.h"
#include "dock/dock_preferences.h"
#include "files/favorites_drag.h"
#include "off_main_thread.h"
#include "platform/item_provider.h"
#include "sim/services.h"
#include "ui/drag_session.h"

namespace strandle {
namespace {

using Ids = std::vector<std::string>;

// Desktops 1, 2 and 4 and Movie's full-screen Space 3. Mail and Safari are
// on the first desktop, Notes on the second; Sketch is pinned.
constexpr const char* kDropsDesk = R"({
  "permissions": {"accessibility": true, "screenRecording": true},
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982],
                "spaces": [{"id": 1}, {"id": 2}, {"id": 3, "fullScreen": "com.example.Movie"},
                           {"id": 4}], "current": 1}],
  "dock": {"persistent-apps": ["com.apple.Safari", "com.example.Sketch"]},
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app",
     "windows": [{"title": "Start", "frame": [100, 100, 800, 600], "space": 1}]},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app",
     "windows": [{"title": "Inbox", "frame": [200, 200, 800, 500], "space": 1}]},
    {"bundle": "com.apple.Notes", "name": "Notes", "path": "/Applications/Notes.app",
     "windows": [{"title": "List", "frame": [300, 200, 600, 500], "space": 2}]},
    {"bundle": "com.example.Movie", "name": "Movie", "path": "/Applications/Movie.app",
     "windows": [{"title": "Film", "frame": [0, 0, 1512, 982], "space": 3}]},
    {"bundle": "com.example.Sketch", "name": "Sketch", "path": "/Applications/Sketch.app",
     "running": false}
  ],
  "pointer": [700, 500]
})";

class DropsTest : public BarViewTest {
 protected:
  void SetUp() override {
    boot(kDropsDesk);
    dump();
  }
  ui::Window& window() { return *bar().panel; }
  // Starts dragging the tile labelled `label` as the system does.
  std::unique_ptr<ui::DragSession> drag(const std::string& label) {
    const base::Point from = centre(label);
    mac().movePointer(from);
    auto session = ui::DragSession::beginFrom(window(), from);
    EXPECT_TRUE(session) << label;
    return session;
  }
  void moveTo(ui::DragSession& session, base::Point p) {
    mac().movePointer(p);
    session.moveTo(p, &window());
    advance(0.3);
    dump();
  }
  unsigned drop(ui::DragSession& session, base::Point p) {
    mac().movePointer(p);
    return session.drop(p, &window());
  }
  std::uint64_t spaceOf(const std::string& bundle, const std::string& title) {
    const auto& spaces = mac().windows().at(*mac().findWindow(bundle, title)).spaces;
    return spaces.size() == 1 ? *spaces.begin() : 0;
  }
  // The dump of the desktop place labelled `label`: its lines up to the
  // first tile or the next place.
  std::string place(const std::string& label) {
    const std::string text = dump();
    const std::size_t at = text.find("label=\"" + label + "\"");
    if (at == std::string::npos) return {};
    const std::size_t end = text.find("Button [", at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
  }
  // A point on the bar right of every desktop group.
  base::Point rightOfGroups() {
    base::Rect last = bar().panel->findAccessible("Mail")->screenFrame;
    for (const char* label : {"Notes", "Movie"})
      if (const auto found = bar().panel->findAccessible(label);
          found && found->screenFrame.maxX() > last.maxX())
        last = found->screenFrame;
    return {last.maxX() + 40, last.midY()};
  }
};

// The drops desk with windows of Notes and Safari on Movie's full-screen
// Space too.
std::string sharedFullScreenDesk() {
  std::string desk = kDropsDesk;
  const auto add = [&desk](const std::string& after, const std::string& window) {
    const std::size_t at = desk.find(after);
    desk.insert(at + after.size(), ", " + window);
  };
  add(R"("title": "List", "frame": [300, 200, 600, 500], "space": 2})",
      R"({"title": "Sheet", "frame": [0, 0, 1512, 982], "space": 3})");
  add(R"("title": "Start", "frame": [100, 100, 800, 600], "space": 1})",
      R"({"title": "Video", "frame": [0, 0, 1512, 982], "space": 3})");
  return desk;
}

class FullScreenHintTest : public DropsTest {
 protected:
  void SetUp() override {
    boot(sharedFullScreenDesk());
    dump();
  }
};

// The hint over a full-screen desktop names its apps as the system's list
// formatter joins them in the Mac's locale (US English).
TEST_F(FullScreenHintTest, TheHintNamesTheAppsOfTheFullScreenDesktopAsOneList) {
  auto session = drag("Mail");
  moveTo(*session, centre("Movie"));
  ASSERT_TRUE(store().spaceDropRefused.get());
  EXPECT_EQ(previews().model().title(),
            "Safari, Notes, and Movie is in full screen, so there is no room here");
  drop(*session, centre("Movie"));
}

TEST_F(DropsTest, AnIconDraggedIntoThePinnedSectionReordersItLiveAndIsWrittenOnce) {
  const int restarts = mac().dockState().restarts;
  const Ids before = DockPreferences::pinnedApps();
  auto session = drag("Mail");
  moveTo(*session, centre("Sketch"));
  EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.apple.mail", "com.example.Sketch"}));
  EXPECT_NE(drop(*session, centre("Sketch")), ui::DragOperation::none);
  EXPECT_FALSE(store().draggedFrom.get());

  advance(0.6);  // 0.9 s after the edit, counting the move's 0.3 s
  EXPECT_EQ(DockPreferences::pinnedApps(), before);
  advance(0.2);
  Ids written = before;
  written.insert(std::find(written.begin(), written.end(), "com.example.Sketch"), "com.apple.mail");
  EXPECT_EQ(DockPreferences::pinnedApps(), written);
  advance(3);
  EXPECT_EQ(mac().dockState().restarts, restarts + 1);
}

TEST_F(DropsTest, AnIconDroppedOnAnotherDesktopMovesTheAppsWindowsThere) {
  // At rest another desktop's group has its box, outlined, without border.
  const std::string ring = place("Desktop 2");
  EXPECT_NE(ring.find("stroke=#FFFFFF4D width=1"), std::string::npos) << ring;
  EXPECT_EQ(ring.find("strokeBorder="), std::string::npos) << ring;
  auto session = drag("Mail");
  moveTo(*session, centre("Notes"));
  ASSERT_TRUE(store().spaceDropTarget.get());
  EXPECT_EQ(store().spaceDropTarget.get()->space, 2u);
  EXPECT_NE(drop(*session, centre("Notes")), ui::DragOperation::none);
  EXPECT_EQ(spaceOf("com.apple.mail", "Inbox"), 2u);
  EXPECT_EQ(spaceOf("com.apple.Safari", "Start"), 1u);
  EXPECT_FALSE(store().spaceDropTarget.get());
}

TEST_F(DropsTest, AFullScreenDesktopRefusesTheIconWithItsBadgeAndTheIconFliesBack) {
  auto session = drag("Mail");
  moveTo(*session, centre("Movie"));
  EXPECT_FALSE(store().spaceDropTarget.get());
  ASSERT_TRUE(store().spaceDropRefused.get());
  EXPECT_EQ(store().spaceDropRefused.get()->space, 3u);
  // A red border, and the badge: the white symbol on a red circle.
  const std::string text = dump();
  EXPECT_NE(text.find("strokeBorder=#FF3B3099 width=2"), std::string::npos);
  EXPECT_NE(text.find("\"rectangle.inset.filled\""), std::string::npos);
  EXPECT_NE(text.find("Circle"), std::string::npos);
  EXPECT_NE(text.find("fill=#FF3B3099"), std::string::npos);
  EXPECT_EQ(drop(*session, centre("Movie")), ui::DragOperation::none);
  EXPECT_EQ(spaceOf("com.apple.mail", "Inbox"), 1u);
  EXPECT_FALSE(store().spaceDropRefused.get());
  EXPECT_EQ(dump().find("rectangle.inset.filled"), std::string::npos);
}

TEST_F(DropsTest, EmptyDesktopsShowAsSlotsThatTakeTheIcon) {
  EXPECT_FALSE(bar().panel->findAccessible("Desktop 3"));
  auto session = drag("Mail");
  moveTo(*session, rightOfGroups());
  EXPECT_TRUE(store().showsEmptyDesktops.get());
  // Desktop 4 is the third desktop (the full-screen Space has no number).
  const auto slot = bar().panel->findAccessible("Desktop 3");
  ASSERT_TRUE(slot);
  moveTo(*session, slot->center());
  ASSERT_TRUE(store().spaceDropTarget.get());
  EXPECT_EQ(store().spaceDropTarget.get()->space, 4u);
  // The target's box: the ultra-thin material with the white outline, and a
  // 2 pt border.
  const std::string box = place("Desktop 3");
  EXPECT_NE(box.find("ultraThin"), std::string::npos) << box;
  EXPECT_NE(box.find("stroke=#FFFFFF4D width=1"), std::string::npos) << box;
  EXPECT_NE(box.find("strokeBorder="), std::string::npos) << box;
  EXPECT_NE(box.find("width=2"), std::string::npos) << box;
  EXPECT_NE(drop(*session, slot->center()), ui::DragOperation::none);
  EXPECT_EQ(spaceOf("com.apple.mail", "Inbox"), 4u);
  EXPECT_FALSE(store().showsEmptyDesktops.get());
  bool inGroup = false;
  for (const auto& g : store().sections().groups)
    if (g.space == 4u) inGroup = g.apps == Ids{"com.apple.mail"};
  EXPECT_TRUE(inGroup);
}

// The same desk on macOS 26.
class DropsOnGlassTest : public DropsTest {
 protected:
  void SetUp() override {
    boot(R"({"system": {"version": "26.0"}, )" + std::string(kDropsDesk).substr(1));
    dump();
  }
  // The lines of the bar window's layout dump that name a glass.
  std::vector<std::string> glassLines() {
    std::vector<std::string> lines;
    std::istringstream text(bar().panel->layoutDump());
    for (std::string l; std::getline(text, l);)
      if (l.find("NSGlassEffectView") != std::string::npos) lines.push_back(l);
    return lines;
  }
};

TEST_F(DropsOnGlassTest, TheBoxesOfGroupsAndSlotsStandOnClearGlass) {
  // At rest: the boxes of the groups on other desktops (Notes, Movie).
  ASSERT_EQ(glassLines().size(), 2u);
  auto session = drag("Mail");
  moveTo(*session, rightOfGroups());
  const auto slot = bar().panel->findAccessible("Desktop 3");
  ASSERT_TRUE(slot);
  moveTo(*session, slot->center());
  // The target slot's box and the boxes of the two groups: each of them
  // the clear glass, none the regular.
  const std::vector<std::string> lines = glassLines();
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& l : lines) EXPECT_NE(l.find(" style=clear"), std::string::npos) << l;
  // Without the material of older systems.
  EXPECT_EQ(dump().find("ultraThin"), std::string::npos);
  EXPECT_NE(drop(*session, slot->center()), ui::DragOperation::none);
}

TEST_F(DropsTest, TheDesktopBoxAndTheBadgeSayWhenTheyAreBuiltOffTheMainThread) {
  const BarView view(store(), controller().barServices(), bar().panel->frame(), std::nullopt,
                     bar().bouncer);
  struct Row {
    const char* name;
    std::function<void()> build;
  };
  const Row rows[] = {
      {"BarView.desktopBox", [&] { view.desktopBox(true, false); }},
      {"BarView.refusedBadge", [&] { view.refusedBadge(true); }},
  };
  auto offMain = [](std::function<void()> build) -> base::Task<void> {
    build();
    co_return;
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const auto said = [&] {
      return testing_support::offMainThreadReports(mac().logEntries(), row.name);
    };
    row.build();  // on the main thread: nothing to say
    EXPECT_EQ(said(), 0);
    const auto handle = base::detached(base::QoS::userInitiated, offMain(row.build));
    advance(0.1);
    ASSERT_TRUE(handle.isFinished());
    EXPECT_EQ(said(), 1);
  }
}

// An app tile takes every kind of drag: a picture from another app lights
// the tile under it and is refused there; elsewhere on the bar nothing takes it.
TEST_F(DropsTest, ADragOfAnyKindReachesAnAppTileWhichRefusesOneWithoutFiles) {
  const ui::DragItem picture{{{"public.png", "a picture"}}};
  ui::DragSession::fromOutside(picture, {0, 0, 10, 10});  // onto the drag pasteboard
  // The scale the Mail tile is drawn at.
  const auto mailScale = [this] {
    const std::string text = dump(true);
    const std::size_t at = text.find(" scale=", text.find("label=\"Mail\""));
    return at == std::string::npos
               ? std::string()
               : text.substr(at + 7, text.find_first_of(" \n", at + 7) - at - 7);
  };
  const base::Point mail = centre("Mail");
  mac().movePointer(mail);
  EXPECT_EQ(window().draggingUpdated(mail, picture), ui::DropOperation::cancel);
  advance(1.0);  // the spring has settled
  EXPECT_EQ(mailScale(), "1.1");
  const base::Point empty = rightOfGroups();
  mac().movePointer(empty);
  EXPECT_EQ(window().draggingUpdated(empty, picture), std::nullopt);
  advance(1.0);
  EXPECT_EQ(mailScale(), "1");
  window().draggingExited(picture);
}

TEST_F(DropsTest, TheTrashTakesOnlyWhatItCanActOn) {
  auto& files = static_cast<sim::SimFileSystem&>(platform::Platform::current().fileSystem());
  files.volumes.insert("/Volumes/Backup");
  const std::string home = mac().home();
  std::filesystem::create_directories(home + "/Documents");
  std::ofstream(home + "/Documents/old.txt") << "old";
  auto url = [](const std::string& path) { return FileURL::fromPath(path).absoluteString; };
  auto icon = [](const std::string& text) {
    return ui::DragItem{{{"public.utf8-plain-text", text}, {"com.tarnell.morvane.icon", text}}};
  };
  struct Row {
    const char* name;
    ui::DragItem item;
    bool taken;
    bool done;
  };
  const Row rows[] = {
      {"plain text from another app", {{{"public.utf8-plain-text", "hello"}}}, false, false},
      {"a running app that is not pinned", icon("com.apple.mail\n1:1"), false, false},
      {"the Finder", icon("com.apple.finder\n"), false, false},
      {"a file that is not there",
       {{{"public.file-url", url(home + "/Documents/gone.txt")}}},
       false,
       false},
      {"a pinned app", icon("com.example.Sketch\n"), true, true},
      {"a file", {{{"public.file-url", url(home + "/Documents/old.txt")}}}, true, true},
      {"a volume", {{{"public.file-url", url("/Volumes/Backup")}}}, true, true},
      {"an app the Trash cannot take",
       {{{"public.file-url", url("/Applications/Safari.app")}}},
       true,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool targeted = false;
    const ui::DropDelegate trash =
        TrashDropDelegate{&store(), {[&] { return targeted; }, [&](bool on) { targeted = on; }}}
            .delegate();
    ui::DragSession::fromOutside(row.item, {0, 0, 10, 10});  // onto the drag pasteboard
    const ui::DropInfo info{{0, 0}, row.item};
    trash.dropEntered(info);
    EXPECT_EQ(targeted, row.taken);
    EXPECT_EQ(trash.dropUpdated(info),
              row.taken ? ui::DropOperation::move : ui::DropOperation::cancel);
    if (row.taken) {
      EXPECT_EQ(trash.performDrop(info), row.done);
    }
    EXPECT_FALSE(targeted);
  }
  EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari"}));
  EXPECT_TRUE(std::filesystem::exists(home + "/.Trash/old.txt"));
  EXPECT_EQ(static_cast<sim::SimWorkspace&>(platform::Platform::current().workspace()).ejected,
            (Ids{"/Volumes/Backup"}));
  ASSERT_EQ(mac().alertsShown().size(), 1u);
  advance(0.6);
  EXPECT_FALSE(store().isTrashEmpty.get());
}

TEST_F(DropsTest, AnIconThatCannotBePinnedIsRefusedOnAPinnedTileAndFliesBack) {
  auto icon = [](const std::string& text) {
    return ui::DragItem{{{"public.utf8-plain-text", text}, {"com.tarnell.morvane.icon", text}}};
  };
  const struct Row {
    const char* name;
    ui::DragItem item;
    bool taken;
  } rows[] = {
      {"an app without a bundle identifier", icon("pid:512\n1:1"), false},
      {"the Finder", icon("com.apple.finder\n"), false},
      {"a running app", icon("com.apple.mail\n1:1"), true},
  };
  const Ids before = store().pinnedIDs;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<std::string> target;
    const ui::DropDelegate sketch =
        AppDropDelegate{DockItem{"com.example.Sketch", "Sketch", {}, {}, true, {}},
                        &store(),
                        true,
                        "pinned",
                        {[&] { return target; }, [&](std::optional<std::string> t) { target = t; }}}
            .delegate();
    ui::DragSession::fromOutside(row.item, {0, 0, 10, 10});  // onto the drag pasteboard
    const ui::DropInfo info{{0, 0}, row.item};
    sketch.dropEntered(info);
    EXPECT_EQ(sketch.dropUpdated(info),
              row.taken ? ui::DropOperation::move : ui::DropOperation::cancel);
    EXPECT_EQ(sketch.performDrop(info), row.taken);
    EXPECT_EQ(store().pinnedIDs != before, row.taken);
  }
}

TEST_F(DropsTest, AFavouriteDroppedOnTheTrashLeavesTheBarButNotTheDisk) {
  const std::string path = mac().home() + "/Documents/keep.txt";
  std::filesystem::create_directories(mac().home() + "/Documents");
  std::ofstream(path) << "keep";
  store().insertFavorites({FavoriteItem::fromURL(FileURL::fromPath(path))}, FavoriteTarget::gap(0));
  store().draggingFavoriteID = path;
  const ui::DragItem item{
      {{"com.tarnell.morvane.favorite", path}, {"public.utf8-plain-text", path}}};
  ui::DragSession::fromOutside(item, {0, 0, 10, 10});
  bool targeted = false;
  const ui::DropDelegate trash =
      TrashDropDelegate{&store(), {[&] { return targeted; }, [&](bool on) { targeted = on; }}}
          .delegate();
  trash.dropEntered({{0, 0}, item});
  EXPECT_TRUE(targeted);
  EXPECT_TRUE(trash.performDrop({{0, 0}, item}));
  for (const FavoriteTile& tile : *store().favorites)
    for (const FavoriteItem& favourite : tile.items) EXPECT_NE(favourite.id(), path);
  EXPECT_FALSE(store().draggingFavoriteID);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A file drop on an app tile, on the bar's own area or on the favourites row
// (files not known while they passed) is taken at once; what it does waits
// for the drag's providers, which answer half a second after being asked.
TEST_F(DropsTest, AFileDropIsTakenAtOnceAndActedOnWhenTheProvidersAnswer) {
  const std::string home = mac().home();
  std::filesystem::create_directories(home + "/Documents");
  const std::string report = home + "/Documents/report.txt";
  const std::string kept = home + "/Documents/kept.txt";
  std::ofstream(report) << "report";
  std::ofstream(kept) << "kept";
  store().insertFavorites({FavoriteItem::fromURL(FileURL::fromPath(kept))}, FavoriteTarget::gap(0));
  auto tile = [&](const std::string& id) {
    for (const DockItem& i : *store().pinnedItems)
      if (i.id == id) return i;
    for (const DisplayGroup& g : *store().windowAppGroups)
      for (const DockItem& i : g.items)
        if (i.id == id) return i;
    ADD_FAILURE() << "no tile " << id;
    return DockItem{};
  };
  std::optional<std::string> target;
  const Binding<std::optional<std::string>> highlight{
      [&] { return target; }, [&](std::optional<std::string> t) { target = t; }};
  auto& opened = static_cast<sim::SimWorkspace&>(platform::Platform::current().workspace()).opened;
  auto isFavourite = [&](const std::string& path) {
    for (const FavoriteTile& t : *store().favorites)
      for (const FavoriteItem& i : t.items)
        if (i.id() == path) return true;
    return false;
  };
  const auto drag = std::make_shared<FavoritesDrag>();
  struct Row {
    const char* name;
    ui::DropDelegate delegate;
    std::vector<std::string> files;
    std::function<bool()> done;
  };
  const Row rows[] = {
      {"apps on a pinned tile: pinned before it",
       AppDropDelegate{tile("com.example.Sketch"), &store(), true, "pinned:Sketch", highlight}
           .delegate(),
       {"/Applications/Notes.app", "/Applications/Mail.app"},
       [&] {
         return store().pinnedIDs ==
                Ids{"com.apple.Safari", "com.apple.Notes", "com.apple.mail", "com.example.Sketch"};
       }},
      {"a document on a running app's tile: opened with it",
       AppDropDelegate{tile("com.apple.mail"), &store(), false, "running:Mail", highlight}
           .delegate(),
       {report},
       [&] { return !opened.empty() && opened.back() == "/Applications/Mail.app"; }},
      {"a document on the bar's own area: a favourite",
       SpaceDropDelegate{&store(), true}.delegate(),
       {report},
       [&] { return isFavourite(report); }},
      {"a document on the favourites row: put in at the place noted",
       FavoritesDropDelegate{&store(), drag}.delegate(),
       {report},
       [&] { return store().favorites->front().items.front().id() == report; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    store().removeFavorite(report);
    store().setPinnedIDs({"com.apple.Safari", "com.example.Sketch"});
    opened.clear();
    ui::DragItem item;
    for (const std::string& file : row.files) {
      const std::string url = FileURL::fromPath(file).absoluteString;
      item.representations.emplace_back("public.file-url", url);
      platform::ItemProvider provider;
      provider.registerDataRepresentation(
          "public.file-url", [url](platform::ItemProvider::Completion answer) {
            base::DispatchQueue::global().asyncAfter(base::Seconds(0.25),
                                                     [answer, url] { answer(url); });
          });
      item.itemProviders.push_back(std::move(provider));
    }
    ui::DragSession::fromOutside(item, {0, 0, 10, 10});  // onto the drag pasteboard
    // Noted while the drag passed: the gap before the first tile.
    drag->target.set(FavoriteTarget::gap(0));
    const ui::DropInfo info{{0, 0}, item};
    EXPECT_TRUE(row.delegate.performDrop(info));
    EXPECT_FALSE(row.done());
    // Each provider is asked once the one before has answered.
    advance(0.25 * static_cast<double>(row.files.size()) - 0.01);
    EXPECT_FALSE(row.done());
    advance(0.02);
    EXPECT_TRUE(row.done());
  }
}

// The files of a drag of which nothing was known while it passed the
// favourites row go in when their providers answer, without the row's
// spring; the place shown is cleared at the drop, inside it.
TEST_F(DropsTest, FilesReadAfterTheDropOnTheFavouritesRowGoInOutsideItsSpring) {
  const std::string home = mac().home();
  std::filesystem::create_directories(home + "/Documents");
  const std::string report = home + "/Documents/report.txt";
  std::ofstream(report) << "report";
  const auto drag = std::make_shared<FavoritesDrag>();
  const ui::DropDelegate row = FavoritesDropDelegate{&store(), drag}.delegate();
  const ui::DragItem item =
      ui::DragItem::withData({{"public.file-url", FileURL::fromPath(report).absoluteString}});
  ui::DragSession::fromOutside(item, {0, 0, 10, 10});
  drag->target.set(FavoriteTarget::gap(0));
  std::vector<std::optional<ui::Animation>> favouritesChanged;
  const auto watch =
      store().favorites.observe([&] { favouritesChanged.push_back(ui::currentAnimation()); });
  std::vector<std::optional<ui::Animation>> targetChanged;
  const auto watchTarget =
      drag->target.observe([&](const auto&) { targetChanged.push_back(ui::currentAnimation()); });
  EXPECT_TRUE(row.performDrop({{0, 0}, item}));
  EXPECT_TRUE(favouritesChanged.empty());
  ASSERT_EQ(targetChanged.size(), 1u);
  EXPECT_EQ(targetChanged[0], FavoritesDrag::targetAnimation());
  advance(0.01);
  ASSERT_EQ(favouritesChanged.size(), 1u);
  EXPECT_FALSE(favouritesChanged[0]);
  EXPECT_EQ(store().favorites->front().items.front().id(), report);
}

// The favourites row tells a favourite drag by the favourite still being
// on the bar, and an app-icon drag by the icon it names, not by the types
// alone: a favourite that left the bar meanwhile is no favourite drag, and a
// drag that carries a file is a file drag whatever else it carries.
TEST_F(DropsTest, TheFavouritesRowTakesAFavouriteStillOnTheBarAndFilesButNoIcon) {
  const std::string home = mac().home();
  std::filesystem::create_directories(home + "/Documents");
  const std::string kept = home + "/Documents/kept.txt";
  const std::string gone = home + "/Documents/gone.txt";
  std::ofstream(kept) << "kept";
  std::ofstream(gone) << "gone";
  store().insertFavorites({FavoriteItem::fromURL(FileURL::fromPath(kept))}, FavoriteTarget::gap(0));
  const auto url = [](const std::string& path) { return FileURL::fromPath(path).absoluteString; };
  const auto favourite = [](const std::string& path) {
    return ui::DragItem{{{"com.tarnell.morvane.favorite", path}, {"public.utf8-plain-text", path}}};
  };
  const auto icon = [](const std::string& text) {
    return ui::DragItem{{{"public.utf8-plain-text", text}, {"com.tarnell.morvane.icon", text}}};
  };
  const struct Row {
    const char* name;
    std::optional<std::string> draggingFavorite;
    ui::DragItem item;
    bool taken;
  } rows[] = {
      {"a favourite on the bar", kept, favourite(kept), true},
      {"a favourite that left the bar", gone, favourite(gone), false},
      {"the favourite type with no favourite dragged", std::nullopt, favourite(kept), false},
      {"an app icon", std::nullopt, icon("com.apple.mail\n1:1"), false},
      {"an app icon's type beside a file",
       std::nullopt,
       {{{"com.tarnell.morvane.icon", "com.apple.mail\n1:1"}, {"public.file-url", url(kept)}}},
       true},
      {"a file", std::nullopt, {{{"public.file-url", url(kept)}}}, true},
      {"plain text", std::nullopt, {{{"public.utf8-plain-text", "hello"}}}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    store().draggingFavoriteID = row.draggingFavorite;
    ui::DragSession::fromOutside(row.item, {0, 0, 10, 10});  // onto the drag pasteboard
    const ui::DropDelegate favourites =
        FavoritesDropDelegate{&store(), std::make_shared<FavoritesDrag>()}.delegate();
    EXPECT_EQ(favourites.validateDrop({{0, 0}, row.item}), row.taken);
  }
}

}  // namespace
}  // namespace strandle
