// The downloads into the favourites: statuses summed per watched path, the
// landing after a finished transfer, and the subscriptions that follow the
// favourites.

#include <filesystem>
#include <fstream>

#include "files/favorites_fixture.h"
#include "files/file_progress.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

// Drives the download tracker through a simulated Mac and reads back its two results, `statuses`
// and `landings`. A test publishes transfers with `download`, changes or unpublishes them through
// the pointer it got, and moves the virtual clock before it looks at the outcome. Both folders are
// watched from `SetUp` on, so a test calls `watch` itself only to change that list.
class FileProgressTest : public FavoritesFilesTest {
 protected:
  void SetUp() override {
    // Has to come first: `mac()` dereferences a pointer that is null until the base class has
    // built the simulated Mac.
    FavoritesFilesTest::SetUp();
    downloads_ = mac().home() + "/Downloads";
    documents_ = mac().home() + "/Documents";
    fs::create_directories(downloads_);
    fs::create_directories(documents_);
    progress_.watch({FileURL::fromPath(downloads_, true), FileURL::fromPath(documents_, true)});
  }
  // A download into a folder: `total` units (below 0: unknown), `done` of them.
  std::shared_ptr<sim::SimProgress> download(const std::string& path, std::int64_t total,
                                             std::int64_t done) {
    auto p = mac().simFileProgress().download(path);
    p->total_ = total;
    p->completed_ = done;
    // The caller shares this object with the simulation, so later writes to `completed_` or
    // `cancelled_` are how a test moves the transfer on.
    return p;
  }
  // An empty result means the path has no entry at all, which differs from an entry whose fraction
  // is empty because no size is known.
  std::optional<FileProgress::Status> status(const std::string& path) {
    const auto it = progress_.statuses->find(path);
    return it == progress_.statuses->end() ? std::nullopt : std::optional(it->second);
  }

  std::string downloads_, documents_;
  FileProgress progress_;
};

// The units are added before dividing: (50 + 150) / (100 + 300) gives 0.5 for two transfers. The
// Desktop file must not create a third entry.
TEST_F(FileProgressTest, StatusesAreSummedPerFavourite) {
  download(downloads_ + "/a.zip", 100, 50);
  download(downloads_ + "/b.zip", 300, 150);
  download(documents_ + "/c.pdf", 10, 9);
  download(mac().home() + "/Desktop/d.txt", 10, 1);  // not a favourite
  advance(0.01);
  EXPECT_EQ(status(downloads_), (FileProgress::Status{0.5, 2}));
  EXPECT_EQ(status(documents_), (FileProgress::Status{0.9, 1}));
  EXPECT_EQ(progress_.statuses->size(), 2u);
}

TEST_F(FileProgressTest, SizesThatAreNotKnownCountButAddNothing) {
  struct Case {
    std::vector<std::pair<std::int64_t, std::int64_t>> downloads;  // total, done
    std::optional<double> fraction;
  } cases[] = {
      {{{-1, 0}}, std::nullopt},
      {{{0, 0}, {-1, 0}}, std::nullopt},
      {{{100, 250}}, 1.0},  // more done than its total adds no more than the total
      {{{100, 25}, {-1, 0}, {0, 0}}, 0.25},
  };
  // In the last case only the first transfer has a usable total, so the fraction is 25 / 100 while
  // the count is still 3.
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<sim::SimProgress>> started;
    for (std::size_t i = 0; i < c.downloads.size(); ++i)
      started.push_back(download(downloads_ + "/f" + std::to_string(i), c.downloads[i].first,
                                 c.downloads[i].second));
    advance(0.01);
    progress_.tick();
    EXPECT_EQ(status(downloads_),
              (FileProgress::Status{c.fraction, static_cast<std::int64_t>(c.downloads.size())}));
    for (auto& p : started) {
      // Cancelling before unpublishing makes the entry vanish at once. A transfer that merely
      // ended would be held as complete for a while and leak into the next case's count.
      p->cancelled_ = true;
      mac().simFileProgress().unpublish(p);
    }
    advance(0.01);
    EXPECT_EQ(status(downloads_), std::nullopt);
  }
}

TEST_F(FileProgressTest, AFinishedDownloadShowsCompleteThenLandsWithItsFilesIcon) {
  auto p = download(downloads_ + "/report.pdf.crdownload", 200, 100);
  advance(0.01);
  EXPECT_EQ(status(downloads_), (FileProgress::Status{0.5, 1}));
  // The finished file must exist under its name without ".crdownload", because the landing takes
  // its icon from that path.
  std::ofstream(downloads_ + "/report.pdf") << "done";
  p->completed_ = 200;
  mac().simFileProgress().unpublish(p);
  advance(0.01);
  EXPECT_EQ(status(downloads_), (FileProgress::Status{1.0, 1}));
  advance(0.33);  // 0.34 s after the end
  EXPECT_EQ(status(downloads_), (FileProgress::Status{1.0, 1}));
  EXPECT_TRUE(progress_.landings->empty());
  // Now 0.56 s after the end: the hold is over, and the status gives way to the landing.
  advance(0.22);
  EXPECT_EQ(status(downloads_), std::nullopt);
  ASSERT_EQ(progress_.landings->count(downloads_), 1u);
  EXPECT_EQ(progress_.landings->at(downloads_).icon.source, downloads_ + "/report.pdf");
  // Nothing tracked: the timer stopped at that tick.
  EXPECT_FALSE(progress_.isTicking());
}

TEST_F(FileProgressTest, CancelledOrMissingDownloadsNeverLand) {
  auto cancelled = download(downloads_ + "/a.zip", 10, 5);
  auto missing = download(downloads_ + "/gone.zip", 10, 10);
  advance(0.01);
  cancelled->cancelled_ = true;
  mac().simFileProgress().unpublish(cancelled);
  mac().simFileProgress().unpublish(missing);
  advance(0.01);
  // Only the missing file's transfer is still counted: with the cancelled one included, the count
  // would be 2. It shows complete like any ended transfer, but no file was ever written at its
  // path, so nothing lands when the hold runs out.
  EXPECT_EQ(status(downloads_), (FileProgress::Status{1.0, 1}));
  advance(1);
  EXPECT_EQ(status(downloads_), std::nullopt);
  EXPECT_TRUE(progress_.landings->empty());
}

TEST_F(FileProgressTest, WatchingFollowsTheFavouritesAndDropsAnUnwatchedStatus) {
  download(documents_ + "/c.pdf", 10, 5);
  advance(0.01);
  ASSERT_TRUE(status(documents_));
  // The same list twice, a path twice: one subscription each.
  progress_.watch({FileURL::fromPath(downloads_, true), FileURL::fromPath(downloads_, true)});
  progress_.watch({FileURL::fromPath(downloads_, true)});
  EXPECT_EQ(mac().simFileProgress().subscribedPaths(), std::vector<std::string>{downloads_});
  // The clock has not moved since `watch`, and the transfer was never unpublished, so it is the
  // change of the list itself that removes the status.
  EXPECT_EQ(status(documents_), std::nullopt);
  EXPECT_EQ(progress_.subscribedPaths(), std::vector<std::string>{downloads_});
}

}  // namespace
}  // namespace strandle
