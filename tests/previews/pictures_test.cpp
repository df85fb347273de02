// Window pictures while an app's preview is up: taken at the hover and
// applied as they arrive, a small copy made for any reason reaching the
// preview, and late pictures of a tile no longer hovered dropped.

#include <stdexcept>
#include <string>

#include "flights/window_animator.h"
#include "model/dock_store.h"
#include "previews_fixture.h"
#include "system/thumbnail_service.h"

namespace strandle {
namespace {

const DockItem& itemOf(const DisplayGroup& group, const std::string& id) {
  for (const DockItem& item : group.items)
    if (item.id == id) return item;
  throw std::runtime_error("no tile " + id);
}

TEST_F(PreviewsTest, PicturesAreTakenAtTheHoverAndAppliedAsTheyArrive) {
  boot(desk(72));
  const DisplayGroup group = store().windowAppGroups->at(0);
  previews().iconHovered(tile("1:1:com.apple.mail"), itemOf(group, "com.apple.mail"), &group,
                         std::nullopt);
  ASSERT_EQ(previews().model().windows().size(), 1u);
  ASSERT_EQ(previews().model().windows()[0].window.title, "Inbox");
  EXPECT_FALSE(previews().model().windows()[0].image);
  advance(0.5);
  const platform::ImageRef picture = previews().model().windows()[0].image;
  ASSERT_TRUE(picture);
  EXPECT_LE(picture->width, ThumbnailService::kSmallWidth);
  EXPECT_TRUE(previews().capturing->isFinished());
}

TEST_F(PreviewsTest, ANewSmallCopyOfAShownWindowReachesThePreview) {
  boot(desk(72));
  mac().movePointer(tile("1:1:com.apple.mail").mid());
  advance(0.5);
  const WindowPreview shown = previews().model().windows().at(0);
  ThumbnailService& thumbnails = store().animator().thumbnails();
  thumbnails.store(platform::Image::filled(800, 500, 0xFF336699), shown.id());
  advance(0.5);
  EXPECT_NE(previews().model().windows().at(0).image, shown.image);

  // A copy of a window that is not in the preview changes nothing.
  int changes = 0;
  const base::Subscription watch = previews().model().observe([&] { ++changes; });
  previews().applyPicture(platform::Image::filled(8, 5, 0xFF000000), 999999);
  EXPECT_EQ(changes, 0);
}

TEST_F(PreviewsTest, AHoverMoreThanHalfASecondAfterTheLastPictureTakesItAgain) {
  boot(desk(72));
  const DisplayGroup group = store().windowAppGroups->at(0);
  const DockItem& mail = itemOf(group, "com.apple.mail");
  ThumbnailService& thumbnails = store().animator().thumbnails();
  const std::uint32_t inbox = *mac().findWindow("com.apple.mail", "Inbox");
  const auto hover = [&] {
    previews().dismiss();
    previews().iconHovered(tile("1:1:com.apple.mail"), mail, &group, std::nullopt);
  };
  const auto age = [&] {
    return base::Date::now().timeIntervalSince(thumbnails.cache().at(inbox).date).count();
  };
  hover();
  advance(0.2);
  ASSERT_TRUE(previews().model().windows().at(0).image);
  const base::Date first = thumbnails.cache().at(inbox).date;

  // At most half a second old, with its small copy: nothing is taken.
  advance(0.4 - age());
  hover();
  advance(0.1);
  EXPECT_EQ(thumbnails.cache().at(inbox).date, first);

  // Older, though Mail's window did not change: taken again.
  advance(0.6 - age());
  hover();
  advance(0.2);
  EXPECT_GT(thumbnails.cache().at(inbox).date, first);
}

TEST_F(PreviewsTest, ACancelledCaptureStillMakesTheSmallCopiesItAskedFor) {
  boot(desk(72));
  const DisplayGroup group = store().windowAppGroups->at(0);
  previews().iconHovered(tile("1:1:com.apple.mail"), itemOf(group, "com.apple.mail"), &group,
                         std::nullopt);
  previews().dismiss();  // before the picture is back
  ASSERT_TRUE(previews().capturing->isCancelled());
  ThumbnailService& thumbnails = store().animator().thumbnails();
  const std::uint32_t inbox = *mac().findWindow("com.apple.mail", "Inbox");
  advance(0.5);
  // The small copy is made all the same, and reaches the model's window (which
  // a dismissal leaves) through the service's callback alone.
  ASSERT_TRUE(thumbnails.small().count(inbox));
  EXPECT_EQ(previews().model().windows().at(0).image, thumbnails.small().at(inbox).image);
}

TEST_F(PreviewsTest, LatePicturesOfATileNoLongerHoveredAreDropped) {
  boot(desk(72));
  const DisplayGroup mailGroup = store().windowAppGroups->at(0);
  previews().iconHovered(tile("1:1:com.apple.mail"), itemOf(mailGroup, "com.apple.mail"),
                         &mailGroup, std::nullopt);
  ASSERT_TRUE(previews().capturing);
  const base::TaskHandle<void> mailCapture = *previews().capturing;
  // The pointer moves on to Safari's tile before Mail's picture is back.
  previews().iconHovered(tile("1:1:com.apple.Safari"), itemOf(mailGroup, "com.apple.Safari"),
                         &mailGroup, std::nullopt);
  EXPECT_TRUE(mailCapture.isCancelled());
  advance(0.5);
  ASSERT_EQ(previews().model().windows().size(), 1u);
  EXPECT_EQ(previews().model().windows()[0].window.title, "Start");
  EXPECT_TRUE(previews().model().windows()[0].image);
  EXPECT_EQ(previews().model().title(), "Safari");
}

}  // namespace
}  // namespace strandle
