// Window pictures on the simulated Mac: captured at the window's pixel size,
// cached with their dates and trimmed by bytes, cut down to small copies,
// and the screen-recording check asked of the system at most once a second.

#include "system/thumbnail_service.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "pictures_fixture.h"
#include "platform/private_functions.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

// Checks how window pictures are taken, kept and shrunk, on a Mac with one visible window and one
// on another Space. A request goes through the permission check, then a listing and a capture, or
// through the window server when the window is on another Space. The picture lands in a cache with
// its date, and a small copy and a ready-to-draw bitmap are made from it later, when the main
// queue runs. Tests therefore advance the clock between storing and looking. The two tests at the
// end build their own scheduler and Mac, to control the order in which everything is destroyed.
constexpr const char* kThumbnailServiceDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "scale": 2,
                "spaces": [{"id": 1}, {"id": 2}], "current": 1}],
  "apps": [{"bundle": "com.example.Editor", "name": "Editor", "icon": "#FF8000",
            "windows": [{"title": "Notes", "frame": [100, 100, 600, 400], "space": 1},
                        {"title": "Away", "frame": [100, 100, 300, 200], "space": 2}]}]
})";

class ThumbnailServiceTest : public PicturesTest {
 protected:
  void SetUp() override { load(kThumbnailServiceDesk); }
  std::uint32_t notes() { return window("com.example.Editor", "Notes"); }
  std::uint32_t away() { return window("com.example.Editor", "Away"); }
};

TEST_F(ThumbnailServiceTest, CapturesAWindowAtItsPixelSizeWithoutCursorOrShadow) {
  ThumbnailService service;
  const auto picture = run(service.image(notes(), false));
  // Two checks in one: the optional holds a value, and the picture pointer in it is not null.
  ASSERT_TRUE(picture && *picture);
  // The window is 600 × 400 points on a display of scale 2, hence 1200 × 800 pixels.
  EXPECT_EQ((*picture)->width, 1200);
  EXPECT_EQ((*picture)->height, 800);
  // The body below the title bar: a window's white tinted with 18 % of the app's orange.
  EXPECT_EQ((*picture)->pixels[static_cast<std::size_t>(600) * 1200 + 600], 0xFFF9E2CBu);
  const auto& configuration = *capture().lastConfiguration;
  EXPECT_EQ(configuration.captureResolution, 1);
  EXPECT_FALSE(configuration.showsCursor);
  EXPECT_TRUE(configuration.ignoreShadowsSingleWindow);
  // Compares pointers: the cache holds the very picture the caller received.
  EXPECT_EQ(service.cache().at(notes()).image, *picture);
}

TEST_F(ThumbnailServiceTest, CachedImageCountsAnAgeEqualToTheMaximumAsFresh) {
  ThumbnailService service;
  EXPECT_FALSE(service.cachedImage(notes(), 100));
  const auto picture = platform::Image::filled(10, 10, 0xFF000000);
  service.store(picture, notes());
  // An age of 0 with a maximum of 0 still counts as fresh, so the limit is inclusive.
  EXPECT_EQ(service.cachedImage(notes(), 0), picture);
  advance(3s);
  // The picture is 3 s old: too old for 2.5, fine for 3.5, and infinity takes it whatever its age.
  EXPECT_FALSE(service.cachedImage(notes(), 2.5));
  EXPECT_EQ(service.cachedImage(notes(), 3.5), picture);
  EXPECT_EQ(service.cachedImage(notes(), std::numeric_limits<double>::infinity()), picture);
}

TEST_F(ThumbnailServiceTest, WithoutScreenRecordingNothingIsCapturedAndTheOldPictureComesBack) {
  int windowServerCaptures = 0;
  // Counts captures by the window server, so that the check below covers this route as well. It
  // must be in place before the function is first looked up.
  mac().symbols().provide(
      platform::sym::CGSHWCaptureWindowList,
      std::function<std::optional<std::vector<platform::ImageRef>>(
          platform::CGSConnectionID, const std::uint32_t*, std::uint32_t, std::uint32_t)>(
          [&](platform::CGSConnectionID, const std::uint32_t*, std::uint32_t, std::uint32_t) {
            ++windowServerCaptures;
            return std::optional<std::vector<platform::ImageRef>>();
          }));
  ThumbnailService service;
  const auto old = platform::Image::filled(4, 4, 0xFF112233);
  service.store(old, notes());
  mac().setPermission(std::nullopt, false, std::nullopt);
  // A permission answer is kept for up to a second; two seconds make sure the refusal is seen.
  advance(2s);

  EXPECT_EQ(run(service.image(notes(), false)), old);
  EXPECT_EQ(run(service.image(notes(), true)), old);
  // "Away" was never stored, so there is no old picture to fall back on.
  EXPECT_EQ(run(service.image(away(), true)), std::nullopt);
  // Neither route was tried: no listing, no capture, and no call to the window server.
  EXPECT_EQ(capture().contentFetches, 0);
  EXPECT_EQ(capture().captures, 0);
  EXPECT_EQ(windowServerCaptures, 0);
}

TEST_F(ThumbnailServiceTest, AWindowOnAnotherSpaceIsTakenThroughTheWindowServer) {
  ThumbnailService service;
  // The second argument says that the window is on another Space, which sends the request past the
  // ordinary capture; its counter stays at 0 below.
  const auto picture = run(service.image(away(), true));
  ASSERT_TRUE(picture && *picture);
  // 300 points at scale 2.
  EXPECT_EQ((*picture)->width, 600);
  EXPECT_EQ(capture().captures, 0);
  EXPECT_TRUE(service.cachedImage(away(), 2));
}

TEST_F(ThumbnailServiceTest, ACaptureOfAnUnchangedWindowCopiesWhatTheWindowServerComposited) {
  struct Case {
    const char* name;
    bool isOnOtherSpace;
    std::function<void()> change;
    bool samePicture;
  };
  // What matters is whether the window's content or size changed. The move keeps 600 × 400 and so
  // keeps the picture, while a width of 640 instead of 600 calls for a new one. Both capture
  // routes must behave alike.
  const std::vector<Case> cases = {
      {"Unchanged", false, [] {}, true},
      {"UnchangedOnAnotherSpace", true, [] {}, true},
      {"MovedWithoutResizing", false,
       [this] {
         mac().moveWindow(notes(), base::Rect{300, 200, 600, 400}, std::nullopt);
       },
       true},
      {"Resized", false,
       [this] {
         mac().moveWindow(notes(), base::Rect{100, 100, 640, 400}, std::nullopt);
       },
       false},
      {"Redrawn", false, [this] { mac().redrawWindow(notes()); }, false},
      {"RedrawnOnAnotherSpace", true, [this] { mac().redrawWindow(away()); }, false},
  };
  for (const Case& c : cases) {
    // Each case starts on a fresh desk. The changes look their window up when they run, so they
    // act on the desk loaded here and not on the one before.
    load(kThumbnailServiceDesk);
    const std::uint32_t window = c.isOnOtherSpace ? away() : notes();
    ThumbnailService service;
    const auto first = run(service.image(window, c.isOnOtherSpace));
    ASSERT_TRUE(first && *first) << c.name;
    advance(3s);
    c.change();
    // The older picture is judged by its age alone, however the window changed.
    EXPECT_FALSE(service.cachedImage(window, 0.5)) << c.name;
    const auto second = run(service.image(window, c.isOnOtherSpace));
    ASSERT_TRUE(second && *second) << c.name;
    // Pointer comparison: an unchanged window gives back the same picture object, not merely equal
    // pixels.
    EXPECT_EQ(*second == *first, c.samePicture) << c.name;
    // Even when the picture is the same one, the second capture gives it a new date, so it passes
    // a limit of 1 s although the first was taken over 3 s ago.
    EXPECT_EQ(service.cachedImage(window, 1), *second) << c.name;
  }
}

TEST_F(ThumbnailServiceTest, AForgottenWindowLeavesNoPictureBehind) {
  ThumbnailService service;
  ASSERT_TRUE(run(service.image(notes(), false)));
  // The small copy must exist before forgetting, or its absence afterwards would prove nothing.
  ASSERT_TRUE(service.small().count(notes()));
  service.forget(notes());
  EXPECT_FALSE(service.cache().count(notes()));
  EXPECT_FALSE(service.small().count(notes()));
  EXPECT_FALSE(service.cachedImage(notes(), 100));
}

TEST_F(ThumbnailServiceTest, PermissionIsAskedOfTheSystemAtMostOnceASecond) {
  // Asks the system at 0 s. The call at 0.5 s uses the kept answer, as does the one at 0.9 s
  // although permission has gone by then; at 1.5 s the answer is over a second old and the system
  // is asked again, which makes two questions.
  ThumbnailService::canCapture();
  advance(500ms);
  EXPECT_TRUE(ThumbnailService::canCapture());
  EXPECT_EQ(windowServer().preflights, 1);
  // The kept answer stands until more than a second has passed.
  mac().setPermission(std::nullopt, false, std::nullopt);
  advance(400ms);
  EXPECT_TRUE(ThumbnailService::canCapture());
  advance(600ms);
  EXPECT_FALSE(ThumbnailService::canCapture());
  EXPECT_EQ(windowServer().preflights, 2);
}

TEST_F(ThumbnailServiceTest, TrimmingRemovesTheOldestPicturesAndTheirSmallCopies) {
  // Pictures of 4 × 4 pixels are 64 bytes each.
  ThumbnailService service(150);
  for (std::uint32_t w : {1u, 2u, 3u}) {
    service.store(platform::Image::filled(4, 4, 0xFF000000), w);
    // Gives each picture a date of its own, which decides who is oldest, and lets its small copy
    // be made.
    advance(100ms);
  }
  EXPECT_FALSE(service.cache().count(1));
  EXPECT_FALSE(service.small().count(1));
  EXPECT_TRUE(service.cache().count(2));
  EXPECT_TRUE(service.small().count(2));
  EXPECT_TRUE(service.cache().count(3));

  // A single picture above the limit stays.
  ThumbnailService tiny(10);
  tiny.store(platform::Image::filled(4, 4, 0xFF000000), 7);
  EXPECT_TRUE(tiny.cache().count(7));
}

TEST_F(ThumbnailServiceTest, AWindowOfOnePointOrLessIsNotCaptured) {
  ThumbnailService service;
  const auto old = platform::Image::filled(4, 4, 0xFF112233);
  service.store(old, notes());
  // The listing reports one point by one point, whatever the window's real frame is. The request
  // then falls back on the stored picture instead of capturing.
  capture().reportedFrames[notes()] = base::Rect{100, 100, 1, 1};
  EXPECT_EQ(run(service.image(notes(), false)), old);
  EXPECT_EQ(capture().captures, 0);
}

TEST_F(ThumbnailServiceTest, AMissFromFreshContentFetchesNothingUntilItIsAQuarterSecondOld) {
  ThumbnailService service;
  ASSERT_TRUE(run(service.image(notes(), false), 100ms));
  EXPECT_EQ(capture().contentFetches, 1);
  // Opened after the listing was fetched, so the kept content does not know this window.
  const std::uint32_t later = mac().openWindow(
      "com.example.Editor", sim::ScenarioWindow{"Later", {50, 50, 200, 100}, 1, false});

  // The content is still younger than 250 ms, so the miss is final for now: no picture and no
  // second fetch.
  EXPECT_EQ(run(service.image(later, false), 100ms), std::nullopt);
  EXPECT_EQ(capture().contentFetches, 1);
  // Carries the content past 250 ms; the next miss may fetch again and then finds the window.
  advance(200ms);
  EXPECT_TRUE(run(service.image(later, false), 100ms));
  EXPECT_EQ(capture().contentFetches, 2);
}

TEST_F(ThumbnailServiceTest, RequestsWhileAFetchRunsWaitForItAndShareIt) {
  ThumbnailService service;
  auto first = base::runOnMain(service.image(notes(), false));
  // Long enough for the first request to start its listing, too short for the listing to end, so
  // the second request arrives in between.
  advance(1ms);
  EXPECT_TRUE(service.isListing());
  auto second = base::runOnMain(service.image(notes(), false));
  advance(1s);
  EXPECT_TRUE(*first.result() && *second.result());
  EXPECT_EQ(capture().contentFetches, 1);
  // Only the listing is shared; each request still makes its own capture.
  EXPECT_EQ(capture().captures, 2);
}

TEST_F(ThumbnailServiceTest, SmallCopiesFitTheBoxAndAreNeverEnlarged) {
  const struct {
    int width, height, expectedWidth, expectedHeight;
  } cases[] = {{1000, 500, 416, 208},
               {200, 100, 200, 100},
               {3000, 10, 416, 1},
               {416, 260, 416, 260},
               {100, 2000, 13, 260}};
  for (const auto& c : cases) {
    const auto copy = ThumbnailService::makeSmallCopy(
        *platform::Image::filled(c.width, c.height, 0xFF336699), 416, 260);
    ASSERT_TRUE(copy) << c.width << "×" << c.height;
    EXPECT_EQ((*copy)->width, c.expectedWidth) << c.width << "×" << c.height;
    EXPECT_EQ((*copy)->height, c.expectedHeight) << c.width << "×" << c.height;
    // Averaging a single colour must return exactly that colour, without rounding drift.
    EXPECT_EQ((*copy)->pixels.front(), 0xFF336699u);
  }
}

TEST_F(ThumbnailServiceTest, ASmallCopyAveragesThePixelsItCovers) {
  platform::Image picture;
  picture.width = 4;
  picture.height = 2;
  // Halved to 2 × 1, so each new pixel covers a block of 2 × 2. The left block has two red and two
  // blue pixels, so red and blue are (2 × 255 + 2) / 4 = 128, or 0x80; the right block is half
  // black and half white and gives 0x80 in each colour.
  picture.pixels = {0xFFFF0000, 0xFF0000FF, 0xFF000000, 0xFF000000,
                    0xFFFF0000, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF};
  const auto copy = ThumbnailService::makeSmallCopy(picture, 2, 2);
  ASSERT_TRUE(copy);
  ASSERT_EQ((*copy)->width, 2);
  ASSERT_EQ((*copy)->height, 1);
  EXPECT_EQ((*copy)->pixels[0], 0xFF800080u);
  EXPECT_EQ((*copy)->pixels[1], 0xFF808080u);
}

// A picture whose pixel at (x, y) is `at(x, y)`.
platform::Image pictureOf(int width, int height, const std::function<std::uint32_t(int, int)>& at) {
  platform::Image picture;
  picture.width = width;
  picture.height = height;
  // Row by row from the top, so the pixel at (x, y) lands at index y * width + x, the order the
  // pictures use.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels.push_back(at(x, y));
  return picture;
}

TEST_F(ThumbnailServiceTest, ASmallCopyIsTheExpectedScaledPicture) {
  // Premultiplied, some translucent: each channel at most its alpha.
  const std::vector<std::uint32_t> pattern = {0xFFFF0000, 0x80402010, 0x00000000,
                                              0xFF00FF00, 0xC0C0C0C0, 0x400000FF};
  auto gray = [](int v) {
    const auto c = static_cast<std::uint32_t>(v);
    return 0xFF000000u | c << 16 | c << 8 | c;
  };
  const struct {
    const char* name;
    platform::Image picture;
    int maxWidth, maxHeight;
    platform::Image expected;
  } cases[] = {
      {"a 3 × 2 pattern enlarged 7 times comes back",
       pictureOf(21, 14, [&](int x, int y) { return pattern[(y / 7) * 3 + x / 7]; }), 3, 3,
       pictureOf(3, 2, [&](int x, int y) { return pattern[y * 3 + x]; })},
      // Ten columns into four: the new pixels cover 2, 3, 2 and 3 of them.
      {"uneven spans", pictureOf(10, 2, [&](int x, int) { return gray(20 * x); }), 4, 4,
       pictureOf(4, 1,
                 [&](int x, int) {
                   // The columns hold 0, 20, 40 up to 180 and are cut at 0, 2, 5, 7 and 10. The
                   // averages are (0 + 20) / 2 = 10, (40 + 60 + 80) / 3 = 60, (100 + 120) / 2 =
                   // 110 and (140 + 160 + 180) / 3 = 160.
                   const int averages[] = {10, 60, 110, 160};
                   return gray(averages[x]);
                 })},
      // 600 rows into one, black and white by turns: the sums outgrow 16 bits.
      {"a tall span", pictureOf(2, 600, [&](int, int y) { return gray(y % 2 ? 255 : 0); }), 1, 1,
       pictureOf(1, 1, [&](int, int) { return gray(128); })},
  };
  // In the tall case 600 of the 1200 pixels are white: 600 × 255 = 153000, and 153000 / 1200 =
  // 127.5 rounds up to 128. A sum kept in 16 bits would wrap at 65536.
  for (const auto& c : cases) {
    const auto copy = ThumbnailService::makeSmallCopy(c.picture, c.maxWidth, c.maxHeight);
    ASSERT_TRUE(copy) << c.name;
    EXPECT_EQ((*copy)->width, c.expected.width) << c.name;
    EXPECT_EQ((*copy)->height, c.expected.height) << c.name;
    EXPECT_EQ((*copy)->pixels, c.expected.pixels) << c.name;
  }
}

TEST_F(ThumbnailServiceTest, ASmallCopyOfNoisyPixelsIsTheRoundedAverageOfEachSpan) {
  // Spans of uneven width both ways, and every channel value: each new pixel
  // is the average of what it covers, rounded half up.
  std::mt19937 random(7);
  // The fixed seed makes the noise the same on every run, so a mismatch can be repeated. Alpha is
  // random too, so the colours may exceed it here.
  const platform::Image picture =
      pictureOf(293, 187, [&](int, int) { return static_cast<std::uint32_t>(random()); });
  const auto copy = ThumbnailService::makeSmallCopy(picture, 41, 41);
  ASSERT_TRUE(copy);
  const platform::Image& small = **copy;
  ASSERT_EQ(small.width, 41);
  // 187 × 41 / 293 = 26.17, cut to 26.
  ASSERT_EQ(small.height, 26);
  // The end of one span is the start of the next, so no source pixel is missed or counted twice.
  // For 293 columns into 41, column 0 covers 0 to 6 and column 6 covers 42 to 49, so widths of 7
  // and 8 mix.
  auto span = [](int i, int from, int to) { return std::pair{i * from / to, (i + 1) * from / to}; };
  for (int y = 0; y < small.height; ++y)
    for (int x = 0; x < small.width; ++x) {
      const auto [top, bottom] = span(y, picture.height, small.height);
      const auto [left, right] = span(x, picture.width, small.width);
      const auto count = static_cast<std::uint32_t>((bottom - top) * (right - left));
      std::uint32_t expected = 0;
      // Takes the four channels one at a time, from the lowest byte up to alpha.
      for (int shift = 0; shift < 32; shift += 8) {
        std::uint32_t sum = 0;
        for (int sy = top; sy < bottom; ++sy)
          for (int sx = left; sx < right; ++sx)
            sum +=
                picture.pixels[static_cast<std::size_t>(sy * picture.width + sx)] >> shift & 0xFF;
        // Adding half the count before the whole-number division rounds halves up; the division
        // happens before the shift puts the channel back in its place.
        expected |= (sum + count / 2) / count << shift;
      }
      ASSERT_EQ(small.pixels[static_cast<std::size_t>(y * small.width + x)], expected)
          << x << ", " << y;
    }
}

TEST_F(ThumbnailServiceTest, AStoredPictureGetsOneSmallCopySharedByEveryCaller) {
  ThumbnailService service;
  std::vector<std::uint32_t> told;
  service.setOnSmallCopy([&](std::uint32_t window, platform::ImageRef) { told.push_back(window); });
  service.store(platform::Image::filled(1000, 500, 0xFF000000), notes());
  // Both requests are made before the clock moves, so the copy is not drawn yet and the two have
  // to share one drawing.
  auto a = base::runOnMain(service.smallCopy(notes()));
  auto b = base::runOnMain(service.smallCopy(notes()));
  advance(100ms);
  ASSERT_TRUE(a.isFinished() && b.isFinished());
  ASSERT_TRUE(*a.result());
  EXPECT_EQ(*a.result(), *b.result());
  EXPECT_EQ(service.smallCopiesDrawn(), 1);
  EXPECT_EQ(told, std::vector<std::uint32_t>{notes()});
  // The copy carries the date of the picture it came from, not the time it was drawn; that is how
  // the two are matched.
  EXPECT_EQ(service.small().at(notes()).date, service.cache().at(notes()).date);
  // Asked again, the stored copy answers.
  EXPECT_EQ(run(service.smallCopy(notes())), *a.result());
  EXPECT_EQ(service.smallCopiesDrawn(), 1);
}

TEST_F(ThumbnailServiceTest, AStoredPictureIsMadeReadyToDrawOnceAndLetGoWhenReplaced) {
  ThumbnailService service;
  auto first = platform::Image::filled(400, 300, 0xFF336699);
  // A weak pointer watches the picture without keeping it alive.
  const std::weak_ptr<const platform::Image> firstKept = first;
  service.store(first, notes());
  // Not ready yet: a kit picture made on the spot each time.
  EXPECT_NE(service.drawable(first), service.drawable(first));
  // Runs the work already due without moving the time; the bitmap is made ready in it.
  advance(0s);
  // Locks the weak pointer afresh on each call, so that the helper itself does not hold the
  // picture.
  const auto ready = [&] { return service.drawable(firstKept.lock()); };
  EXPECT_EQ(ready(), ready());
  // Its halvings are kept with it, down to the smallest.
  EXPECT_EQ(ready().reduced(0.01), ready().reduced(0.01));
  EXPECT_EQ(ready().reduced(0.01).pixelWidth(), 4);

  // Replaced by a newer picture, the old one is no longer kept.
  service.store(platform::Image::filled(400, 300, 0xFF000000), notes());
  // Drops the test's own hold. From here only something kept by the service could keep the old
  // picture alive.
  first.reset();
  advance(0s);
  EXPECT_TRUE(firstKept.expired());
}

TEST_F(ThumbnailServiceTest, TheVeryPictureStoredAgainKeepsWhatWasMadeFromItUnderItsNewDate) {
  ThumbnailService service;
  std::vector<platform::ImageRef> told;
  service.setOnSmallCopy([&](std::uint32_t, platform::ImageRef copy) { told.push_back(copy); });
  const auto picture = platform::Image::filled(1000, 500, 0xFF336699);
  service.store(picture, notes());
  // Lets the first copy be drawn and told, so that the second store has something to reuse.
  advance(1s);
  ASSERT_EQ(told.size(), 1u);
  const ui::Bitmap ready = service.drawable(picture);
  ASSERT_EQ(service.drawable(picture), ready);

  // The same picture again: a new date, the same copy told and stored, the
  // same picture ready to draw; nothing is drawn anew.
  service.store(picture, notes());
  advance(0s);
  EXPECT_EQ(service.smallCopiesDrawn(), 1);
  ASSERT_EQ(told.size(), 2u);
  // The listener is told again, but with the same copy object, which goes with a drawing count
  // still at 1.
  EXPECT_EQ(told[1], told[0]);
  EXPECT_EQ(service.small().at(notes()).image, told[0]);
  EXPECT_EQ(service.small().at(notes()).date, service.cache().at(notes()).date);
  EXPECT_EQ(service.drawable(picture), ready);

  // Another picture of the same pixels is a new source: its copy is drawn.
  advance(1s);
  service.store(platform::Image::filled(1000, 500, 0xFF336699), notes());
  // Equal pixels do not help: the picture is recognised by its object, so the count rises to 2.
  advance(0s);
  EXPECT_EQ(service.smallCopiesDrawn(), 2);
  EXPECT_EQ(service.small().at(notes()).date, service.cache().at(notes()).date);
}

// The whole program's end in small: the service goes while a listing and a
// small copy still run, then the platform and the clock go without running
// them. Nothing the service kept may outlive it.
TEST(ThumbnailServiceEnd, APictureIsFreedWhenTheServiceGoesWhileAListingRuns) {
  // Declared outside the block, so that it can be checked after the platform and the scheduler are
  // gone.
  std::weak_ptr<const platform::Image> kept;
  {
    // Locals go in reverse order: the platform is uninstalled before the Mac it points to, and the
    // scheduler goes last. Work still queued at that point is dropped, not run.
    base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
    sim::SimulatedMac mac{sim::Scenario::parse(kThumbnailServiceDesk)};
    platform::ScopedPlatform installed{mac};
    auto service = std::make_unique<ThumbnailService>();
    const auto picture = platform::Image::filled(1000, 500, 0xFF000000);
    kept = picture;
    const std::uint32_t notes = *mac.findWindow("com.example.Editor", "Notes");
    service->store(picture, notes);
    auto taking = base::runOnMain(service->image(notes, false));
    // One millisecond starts the listing and leaves it unfinished, which the assertion below
    // confirms.
    scheduler.advanceBy(base::Seconds(0.001));
    ASSERT_TRUE(service->isListing());
    // The service has to go first, while the platform it uses is still installed. The local
    // picture lives until the end of the block, so the check has to wait until after it.
    service.reset();
  }
  EXPECT_TRUE(kept.expired());
}

// A preview's capture waits on a picture's task, which waits on the listing.
// The service goes first, dropping the listing's waiters uncalled: the
// picture's task can never end, and neither it nor the capture waiting on it
// may be kept.
TEST(ThumbnailServiceEnd, ACaptureWaitingOnAPictureIsFreedWhenTheServiceGoesWhileAListingRuns) {
  std::weak_ptr<int> waiting;
  {
    base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
    sim::SimulatedMac mac{sim::Scenario::parse(kThumbnailServiceDesk)};
    platform::ScopedPlatform installed{mac};
    auto service = std::make_unique<ThumbnailService>();
    const std::uint32_t notes = *mac.findWindow("com.example.Editor", "Notes");
    // Moved into the coroutine below, so the coroutine's frame becomes its only owner: the witness
    // lives exactly as long as the frame does.
    auto witness = std::make_shared<int>(0);
    waiting = witness;
    // What runOnMain returns is dropped, so the test itself does not keep the coroutine. The
    // lambda captures nothing and takes its values as parameters, which are stored in the frame
    // and outlast the lambda object.
    base::runOnMain([](ThumbnailService& service, std::uint32_t window,
                       std::shared_ptr<int>) -> base::Task<void> {
      const auto picture = base::runOnMain(service.image(window, false));
      // Stays suspended here, since the picture's task is still waiting for the listing.
      co_await picture.value();
    }(*service, notes, std::move(witness)));
    scheduler.advanceBy(base::Seconds(0.001));
    ASSERT_TRUE(service->isListing());
    // The frame must still be alive before the service goes, or the check after the reset would
    // show nothing.
    ASSERT_FALSE(waiting.expired());
    service.reset();
    // Checked inside the block on purpose: the frame must be freed by the service's end itself,
    // not later when the scheduler is destroyed.
    EXPECT_TRUE(waiting.expired());
  }
  EXPECT_TRUE(waiting.expired());
}

}  // namespace
}  // namespace strandle
