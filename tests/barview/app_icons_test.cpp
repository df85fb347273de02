// The app icons' pictures: made once and shared while asked for, and let go
// once many newer ones were asked for (new artwork of the same icons would
// otherwise pile up over a long session).

#include "barview/app_icons.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/scheduler.h"

namespace strandle {
namespace {

platform::Icon artwork(std::uint32_t argb) {
  platform::Icon icon;
  icon.image = platform::Image::filled(128, 128, argb);
  return icon;
}

TEST(AppIcons, AnIconAskedForAgainIsTheSamePictureAndOneNotAskedForLatelyIsLetGo) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  std::weak_ptr<const platform::Image> firstImage;
  {
    const platform::Icon first = artwork(0xFF102030);
    firstImage = first.image;
    const ui::Bitmap made = appIconBitmap(first);
    EXPECT_EQ(appIconBitmap(first), made);
  }
  EXPECT_FALSE(firstImage.expired());  // the cache keeps it

  // Newer pictures of other icons; one icon is asked for all along.
  const platform::Icon often = artwork(0xFF405060);
  const ui::Bitmap oftenMade = appIconBitmap(often);
  for (std::uint32_t i = 0; i < kKeptAppIcons + 8; ++i) {
    appIconBitmap(artwork(0xFF000000 | i));
    appIconBitmap(often);
  }
  EXPECT_EQ(appIconBitmap(often), oftenMade);
  EXPECT_TRUE(firstImage.expired());
}

}  // namespace
}  // namespace strandle
