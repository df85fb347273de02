// The favourites' icons: rendered once when first watched, again 0.2 s after
// the last change of the file, forgotten when the path is no longer listed.

#include <filesystem>
#include <fstream>

#include "files/favorites_fixture.h"
#include "files/finder_icons.h"
#include "platform/platform.h"
#include "platform/workspace.h"

namespace strandle {
namespace {

namespace fs = std::filesystem;

class FinderIconsTest : public FavoritesFilesTest {
 protected:
  void SetUp() override {
    FavoritesFilesTest::SetUp();
    file_ = mac().home() + "/Documents/notes.txt";
    fs::create_directories(mac().home() + "/Documents");
    std::ofstream(file_) << "a";
  }
  int renders() const { return mac_->simQuickLook().requests; }
  platform::ImageRef image() const {
    const auto it = icons_.images->find(file_);
    return it == icons_.images->end() ? nullptr : it->second;
  }

  std::string file_;
  FinderIcons icons_;
};

TEST_F(FinderIconsTest, UnwatchedPathGetsTheWorkspaceIconAndRendersNothing) {
  const platform::Icon icon = icons_.icon(FileURL::fromPath(file_));
  EXPECT_EQ(icon.image, platform::Platform::current().workspace().iconForFile(file_).image);
  EXPECT_EQ(icon.source, file_);
  EXPECT_EQ(renders(), 0);
}

TEST_F(FinderIconsTest, WatchedPathIsRenderedOnceAndShowsItsRenderedIcon) {
  const auto url = FileURL::fromPath(file_);
  icons_.watch({url, url});
  icons_.watch({url});
  advance(0.1);
  EXPECT_EQ(renders(), 1);
  ASSERT_TRUE(image());
  EXPECT_EQ(image()->width, 128);
  EXPECT_EQ(icons_.icon(url).image, image());
}

TEST_F(FinderIconsTest, ABurstOfWritesRendersOnce0_2sAfterTheLast) {
  icons_.watch({FileURL::fromPath(file_)});
  advance(0.1);
  const auto first = image();
  for (int i = 0; i < 10; ++i) {
    std::ofstream(file_, std::ios::app) << std::string(20, 'x');
    advance(0.06);  // the simulated vnode source notices within 0.05 s
  }
  // The last write (at 0.64 s) is noticed at 0.65 s: the render waits until 0.85 s.
  EXPECT_EQ(renders(), 1);
  advance(0.14);
  EXPECT_EQ(renders(), 1);
  advance(0.02);
  EXPECT_EQ(renders(), 2);
  advance(0.1);
  EXPECT_NE(image(), first);  // the larger file shows more lines
}

TEST_F(FinderIconsTest, AFileReplacedUnderItsPathStaysWatched) {
  icons_.watch({FileURL::fromPath(file_)});
  advance(0.1);
  std::ofstream(file_ + ".new") << "replaced";
  fs::rename(file_ + ".new", file_);
  advance(0.6);
  EXPECT_EQ(renders(), 2);
  EXPECT_EQ(icons_.watchedPaths(), std::vector<std::string>{file_});
  std::ofstream(file_, std::ios::app) << "more";
  advance(0.6);
  EXPECT_EQ(renders(), 3);
}

TEST_F(FinderIconsTest, ADeletedFileLosesItsSourceAndKeepsItsLastIcon) {
  icons_.watch({FileURL::fromPath(file_)});
  advance(0.1);
  fs::remove(file_);
  advance(0.6);
  EXPECT_TRUE(icons_.watchedPaths().empty());
  EXPECT_TRUE(image());
}

TEST_F(FinderIconsTest, WatchingNothingForgetsEverything) {
  icons_.watch({FileURL::fromPath(file_)});
  icons_.watch({});  // before the render finished: it is cancelled
  advance(0.5);
  EXPECT_TRUE(icons_.watchedPaths().empty());
  EXPECT_TRUE(icons_.images->empty());
  EXPECT_TRUE(mac().simFileEvents().watchedPaths().empty());
}

// Every path that leaves the list tells the views that read icons, also
// one that had no icon yet.
TEST_F(FinderIconsTest, EachForgottenPathTellsTheIconReadersAlsoWithoutAnIcon) {
  const std::string other = mac().home() + "/Documents/other.txt";
  std::ofstream(other) << "b";
  icons_.watch({FileURL::fromPath(file_)});
  advance(0.1);
  ASSERT_TRUE(image());
  icons_.watch({FileURL::fromPath(file_), FileURL::fromPath(other)});  // other: no icon yet
  int told = 0;
  const base::Subscription watching = icons_.images.observe([&](const auto&) { ++told; });
  icons_.watch({});
  EXPECT_EQ(told, 2);
  EXPECT_TRUE(icons_.images->empty());
}

}  // namespace
}  // namespace strandle
