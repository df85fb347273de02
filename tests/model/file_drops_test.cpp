// Files dropped on the bar: apps pinned at the place of the drop, files
// opened with the tile's app, files on the bar's own area made favourites;
// and a drop of apps writes the pinned list it makes, changed or not.

#include <gtest/gtest.h>

#include "base/dispatch.h"
#include "base/task.h"
#include "dock/dock_preferences.h"
#include "model/model_fixture.h"
#include "platform/item_provider.h"
#include "sim/services.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;
using Ids = std::vector<std::string>;

// Drives the store's file-drop entry point with lists of URLs, an optional target tile and a flag
// for whether pinning is allowed, then checks which of three results follows: a new pinned list,
// files opened with an app, or new favourites. The fixture starts the bar on the small desk below,
// whose list of two pinned apps is the baseline of nearly every check. Pinned edits show in the
// store at once but reach the Dock's preferences only when the virtual clock is advanced. The last
// test leaves the store's drops aside and checks how URLs are collected from item providers.
constexpr const char* kFileDropsDesk = R"({
  "dock": {"persistent-apps": ["com.apple.Safari", "com.apple.mail"]},
  "apps": [
    {"bundle": "com.apple.Safari", "name": "Safari", "path": "/Applications/Safari.app"},
    {"bundle": "com.apple.mail", "name": "Mail", "path": "/Applications/Mail.app", "running": false},
    {"bundle": "com.example.Editor", "name": "Editor", "path": "/Applications/Editor.app", "running": false},
    {"bundle": "com.example.Notes", "name": "Notes", "path": "/Applications/Notes.app", "running": false}
  ],
  "files": {"Documents/report.txt": {"size": 10}}
})";

class FileDropTest : public ModelTest {
 protected:
  void SetUp() override {
    boot(kFileDropsDesk);
    start();
    advance(0.6s);
  }
  static FileURL url(const std::string& path) { return FileURL::fromPath(path); }
  FileURL document() { return url(mac().homePath("Documents/report.txt")); }
  // Returns a copy, so a test may alter the tile without touching the store. An unknown id fails
  // the test but lets it run on with an empty item. The Finder's tile is found here too, although
  // its id is not in pinnedIDs.
  DockItem pinned(const std::string& id) {
    for (const DockItem& i : *store().pinnedItems)
      if (i.id == id) return i;
    ADD_FAILURE() << "no pinned tile " << id;
    return {};
  }
  // The downcast holds because boot installed the simulated Mac as the current platform.
  sim::SimWorkspace& workspace() {
    return static_cast<sim::SimWorkspace&>(platform::Platform::current().workspace());
  }
  int restarts() const { return mac_->dockState().restarts; }
};

TEST_F(FileDropTest, AppsDroppedWherePinningIsAllowedArePinnedAtThePlaceOfTheDrop) {
  const FileURL editor = url("/Applications/Editor.app");
  const FileURL notes = url("/Applications/Notes.app");
  const FileURL mail = url("/Applications/Mail.app");
  const FileURL finder = url("/System/Library/CoreServices/Finder.app");
  struct Row {
    const char* name;
    std::vector<FileURL> urls;
    // None stands for a drop on the bar's own area rather than on a tile.
    std::optional<std::string> target;
    Ids pinned;
  };
  // An app already pinned is taken out of its old place first: Mail dropped on Safari turns
  // Safari, Mail into Mail, Safari. When the target is itself among the dropped apps it marks the
  // place: Editor and Mail on Mail give Safari, Editor, Mail.
  const Row rows[] = {
      {"two apps before a pinned tile",
       {editor, notes},
       "com.apple.mail",
       {"com.apple.Safari", "com.example.Editor", "com.example.Notes", "com.apple.mail"}},
      {"a pinned app moves instead of repeating",
       {mail},
       "com.apple.Safari",
       {"com.apple.mail", "com.apple.Safari"}},
      {"on the Finder tile: to the front in drop order",
       {editor, notes},
       "com.apple.finder",
       {"com.example.Editor", "com.example.Notes", "com.apple.Safari", "com.apple.mail"}},
      {"on its own tile it stays, the others go before it",
       {editor, mail},
       "com.apple.mail",
       {"com.apple.Safari", "com.example.Editor", "com.apple.mail"}},
      {"the Finder is never pinned",
       {finder},
       "com.apple.Safari",
       {"com.apple.Safari", "com.apple.mail"}},
      {"on the bar's own area: at the end",
       {notes, editor},
       std::nullopt,
       {"com.apple.Safari", "com.apple.mail", "com.example.Notes", "com.example.Editor"}},
      {"capitals do not make an app",
       {url("/Applications/Editor.APP")},
       "com.apple.Safari",
       {"com.apple.Safari", "com.apple.mail"}},
  };
  const Ids start = store().pinnedIDs;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row changes the list, so the next must begin from the same one. The clock stands still
    // in this loop, so only the list held by the store is checked, not what is written.
    store().setPinnedIDs(start);
    // Looked up after the reset, because the tile is searched for among the pinned tiles the store
    // shows now.
    const std::optional<DockItem> target =
        row.target ? std::optional(pinned(*row.target)) : std::nullopt;
    store().dropFiles(row.urls, target, true);
    EXPECT_EQ(store().pinnedIDs, row.pinned);
  }
}

TEST_F(FileDropTest, FilesDroppedOnATileOpenWithItsApp) {
  const FileURL editor = url("/Applications/Editor.app");
  struct Row {
    const char* name;
    std::vector<FileURL> urls;
    // Pinning needs both this flag and a drop of nothing but apps. The first row fails the second
    // condition, the next row the first, so both open their files instead.
    bool pins;
    std::size_t opened;
  };
  const Row rows[] = {
      {"an app and a document on a pinned tile", {editor, document()}, true, 2},
      {"only apps on a running app's tile", {editor}, false, 1},
      {"nothing dropped", {}, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The simulated workspace keeps adding to this list, so entries of the row before would spoil
    // the count.
    workspace().opened.clear();
    store().dropFiles(row.urls, pinned("com.apple.Safari"), row.pins);
    // The app that opens the files is recorded after them, hence one more entry: two files on
    // Safari give three. An empty drop must not even open the app, so it gives zero.
    EXPECT_EQ(workspace().opened.size(), row.urls.empty() ? 0 : row.opened + 1);
    if (!row.urls.empty()) {
      EXPECT_EQ(workspace().opened.back(), "/Applications/Safari.app");
    }
    EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.apple.mail"}));
  }
}

TEST_F(FileDropTest, ATileWithoutBundleOpensNothingButStillPinsApps) {
  DockItem bare = pinned("com.apple.mail");
  // Without a URL there is no app to open files with, but the tile keeps its id, which is enough
  // to find the place for a pin.
  bare.url.reset();
  store().dropFiles({document()}, bare, true);
  EXPECT_TRUE(workspace().opened.empty());
  store().dropFiles({url("/Applications/Editor.app")}, bare, true);
  EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.example.Editor", "com.apple.mail"}));
}

TEST_F(FileDropTest, AnAppAndADocumentOnTheBarsAreaBecomeFavouritesAtTheEnd) {
  const std::size_t before = store().favorites->size();
  store().dropFiles({url("/Applications/Editor.app"), document()}, std::nullopt, true);
  // Stops the test here on a wrong count, since the next line reads the tile at the old size, the
  // first one added.
  ASSERT_EQ(store().favorites->size(), before + 2);
  EXPECT_EQ(store().favorites->at(before).items.front().id(), "/Applications/Editor.app");
  EXPECT_EQ(store().favorites->back().items.front().id(), document().path());
  EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.apple.mail"}));
}

TEST_F(FileDropTest, AFolderDroppedOnTheBarsAreaTwiceOverIsOneFavouriteKeepingItsSettings) {
  const std::string downloads = mac().homePath("Downloads");
  // Set before the drop, so that the check at the end can tell whether the folder's existing
  // settings survived.
  store().updateStacks(FileURL::fromPath(downloads, true),
                       [](StackItem& s) { s.arrangement = StackArrangement::kind; });
  // The first two URLs spell the same folder differently, so they match only once the path is
  // normalised. The document after them must still be added.
  store().dropFiles({FileURL::fromPath(mac().homePath("Documents/../Downloads"), true),
                     FileURL::fromPath(downloads, true), document()},
                    std::nullopt, true);
  // Searches the items of every tile, so a second copy would be found wherever it was put.
  std::vector<FavoriteItem> found;
  for (const FavoriteTile& tile : *store().favorites)
    for (const FavoriteItem& item : tile.items)
      if (item.id() == downloads) found.push_back(item);
  ASSERT_EQ(found.size(), 1u);
  ASSERT_TRUE(found[0].stack());
  EXPECT_EQ(found[0].stack()->arrangement, StackArrangement::kind);
  EXPECT_EQ(store().favorites->back().items.front().id(), document().path());
}

// A drop of apps only where pinning is allowed applies the list it makes,
// also when that list is the one the bar holds: the Dock's list is written
// again a second later and the Dock restarts once.
TEST_F(FileDropTest, ADropThatLeavesThePinnedListAsItWasStillRewritesItOnce) {
  struct Row {
    const char* name;
    FileURL app;
    const char* target;
  };
  // Three ways to end with the same list: the app already stands at its target, no app of the desk
  // lies at the path, or the app is the Finder, which is not added.
  const Row rows[] = {
      {"an app on its own pinned tile", url("/Applications/Mail.app"), "com.apple.mail"},
      {"an app whose bundle cannot be read", url("/Applications/Gone.app"), "com.apple.Safari"},
      {"the Finder's bundle", url("/System/Library/CoreServices/Finder.app"), "com.apple.mail"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Taken anew for each row, because the restart count runs on through the loop.
    const int before = restarts();
    markStale();
    store().dropFiles({row.app}, pinned(row.target), true);
    EXPECT_TRUE(wasRebuilt());
    EXPECT_TRUE(store().pinnedWrite);
    advance(0.9s);
    EXPECT_EQ(restarts(), before);
    // Now 1.1 s after the drop, past the one-second delay. The stored list reads the same before
    // and after, so only the cleared pending write and the later restart show that a write took
    // place.
    advance(0.2s);
    EXPECT_FALSE(store().pinnedWrite);
    EXPECT_EQ(DockPreferences::pinnedApps(), (Ids{"com.apple.Safari", "com.apple.mail"}));
    // Leaves time for the restart and for the regular re-read of the Dock's list, which must not
    // alter the pinned apps.
    advance(3s);
    EXPECT_EQ(restarts(), before + 1);
    EXPECT_EQ(store().pinnedIDs, (Ids{"com.apple.Safari", "com.apple.mail"}));
  }
}

TEST_F(FileDropTest, AChangedListIsWrittenOnceASecondAfterTheDrop) {
  const int before = restarts();
  store().dropFiles({url("/Applications/Editor.app")}, std::nullopt, true);
  // Just short of the delay: the store already holds the new list, while the preferences still
  // give the old one.
  advance(0.9s);
  EXPECT_EQ(DockPreferences::pinnedApps(), (Ids{"com.apple.Safari", "com.apple.mail"}));
  advance(0.2s);
  EXPECT_EQ(DockPreferences::pinnedApps(),
            (Ids{"com.apple.Safari", "com.apple.mail", "com.example.Editor"}));
  advance(3s);
  EXPECT_EQ(restarts(), before + 1);
}

// The providers of a drop are asked one after another, each once the one
// before has answered; those without data, or with data that is no file
// URL, are left out.
TEST_F(FileDropTest, ProvidersAreAskedInTurnAndOnlyTheirFileURLsAreTaken) {
  struct Row {
    const char* name;
    const char* type;
    std::optional<std::string> data;  // none: the load fails
  };
  const Row rows[] = {
      {"a file URL", "public.file-url", "file:///Users/me/a%20b.txt"},
      {"a failed load", "public.file-url", std::nullopt},
      {"another type only", "public.utf8-plain-text", "file:///x"},
      {"data that is no URL", "public.file-url", "not a url"},
      {"a URL of no file", "public.file-url", "https://example.com/x"},
      {"another file URL", "public.file-url", "file:///Users/me/c.txt"},
  };
  // Asking times are measured from here, so the first provider is expected at zero.
  const auto start = base::Scheduler::current().now().sinceBoot;
  std::vector<std::pair<std::string, double>> asked;
  std::vector<platform::ItemProvider> providers;
  for (const Row& row : rows) {
    platform::ItemProvider provider;
    // The loader is registered under the row's own type, so the plain-text provider does have
    // data, but its loader must never run.
    provider.registerDataRepresentation(
        row.type, [&asked, start, name = std::string(row.name),
                   data = row.data](platform::ItemProvider::Completion answer) {
          const auto now = base::Scheduler::current().now().sinceBoot;
          asked.emplace_back(name, base::Seconds(now - start).count());
          // Answering 0.1 s late tells asking in turn from asking all at once, where every time
          // noted would be zero.
          base::DispatchQueue::global().asyncAfter(base::Seconds(0.1),
                                                   [answer, data] { answer(data); });
        });
    providers.push_back(std::move(provider));
  }
  const auto urls = base::runOnMain(DockStore::fileURLs(providers));
  // Five loads of 0.1 s, one after another, end at 0.5 s. The clock stops just before that, then
  // just after; the plain-text provider adds no wait.
  advance(0.49s);
  EXPECT_FALSE(urls.isFinished());
  advance(0.02s);
  ASSERT_TRUE(urls.isFinished());
  ASSERT_EQ(asked.size(), 5u);
  const char* order[] = {"a file URL", "a failed load", "data that is no URL", "a URL of no file",
                         "another file URL"};
  for (std::size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(asked[i].first, order[i]);
    // The times expected are 0, 0.1, 0.2, 0.3 and 0.4 s. A failed load holds its turn until it
    // answers, just like a good one.
    EXPECT_NEAR(asked[i].second, 0.1 * static_cast<double>(i), 1e-9) << order[i];
  }
  const std::vector<FileURL>& taken = *urls.result();
  ASSERT_EQ(taken.size(), 2u);
  // The path comes out decoded, with %20 turned into a space.
  EXPECT_EQ(taken[0].path(), "/Users/me/a b.txt");
  EXPECT_EQ(taken[1].path(), "/Users/me/c.txt");
}

}  // namespace
}  // namespace strandle
