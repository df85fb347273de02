// Each use of window pictures takes them by their age alone, also pictures
// the service took of windows that have not changed since: a hide up to
// 3.0 s old, a rise up to 2.0 s, a hold up to 10.0 s, and the preparation
// on a tile takes again what is older than 2.0 s. One row on each side of
// each limit.

#include <ostream>

#include "flights_fixture.h"

namespace strandle {
namespace {

using namespace std::chrono_literals;

enum class Use { hide, rise, hold, prepare };

struct AgeCase {
  const char* name;
  Use use;
  double age;   // of Safari's pictures when they are used
  bool serves;  // the pictures are used as they are
};

void PrintTo(const AgeCase& c, std::ostream* os) {
  *os << c.name;
}

class PictureAgeTest : public FlightsTest, public testing::WithParamInterface<AgeCase> {};

TEST_P(PictureAgeTest, APictureServesItsUseWhileYoungEnoughThoughItsWindowDidNotChange) {
  const AgeCase& c = GetParam();
  const std::string safari = "com.apple.Safari";
  const std::uint32_t news = window(safari, "News");
  takePictures(safari);
  advance(base::Seconds(c.age - pictureAge(news)));
  switch (c.use) {
    case Use::hide:
      animator().hide(app(safari), kTile);
      EXPECT_EQ(animator().flights.count(pid(safari)) == 1, c.serves);
      EXPECT_EQ(animator().pendingHides.count(pid(safari)) == 1, !c.serves);
      EXPECT_EQ(isHidden(safari), c.serves);
      break;
    case Use::rise:
      EXPECT_EQ(animator().riseInPlace(pid(safari), animator().windows(pid(safari))), c.serves);
      EXPECT_EQ(pictures().size(), c.serves ? 2u : 0u);
      break;
    case Use::hold:
      animator().windows(pid(safari));
      animator().holdInPlace(pid(safari));
      EXPECT_EQ(pictures().size(), c.serves ? 2u : 0u);
      break;
    case Use::prepare:
      animator().prepare(app(safari));
      advance(0.5s);
      // Taken again, the picture is younger than the wait.
      EXPECT_EQ(pictureAge(news) > 0.5, c.serves);
      break;
  }
}

// The preparation on a tile judges each window when its turn comes: a
// picture taken meanwhile (by the cards of a preview, say) is not taken again.
TEST_F(FlightsTest, PreparationOnATileSkipsAPictureTakenWhileItWaitedForAnEarlierOne) {
  const std::string safari = "com.apple.Safari";
  const auto listed = WindowPresence::appWindows(pid(safari));
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 2u);
  const std::uint32_t second = listed->back().id;
  animator().prepare(app(safari));
  advance(0.01s);  // the first window's capture is under way
  ASSERT_EQ(thumbnails_->picturesStored(), 0);
  thumbnails_->store(mac().windowPicture(second, 40, 30), second);
  advance(0.5s);
  EXPECT_EQ(thumbnails_->picturesStored(), 2);  // the first window's, and the one stored here
  EXPECT_TRUE(thumbnails_->cachedImage(listed->front().id, 2.0));
}

INSTANTIATE_TEST_SUITE_P(UpToEachLimit, PictureAgeTest,
                         testing::Values(AgeCase{"HideAt2_9s", Use::hide, 2.9, true},
                                         AgeCase{"HideAt3_1s", Use::hide, 3.1, false},
                                         AgeCase{"RiseAt1_9s", Use::rise, 1.9, true},
                                         AgeCase{"RiseAt2_1s", Use::rise, 2.1, false},
                                         AgeCase{"HoldAt9_9s", Use::hold, 9.9, true},
                                         AgeCase{"HoldAt10_1s", Use::hold, 10.1, false},
                                         AgeCase{"PrepareAt1_9s", Use::prepare, 1.9, true},
                                         AgeCase{"PrepareAt2_1s", Use::prepare, 2.1, false}),
                         [](const testing::TestParamInfo<AgeCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace strandle
