// The preview controller's table of when pictures were last prepared per
// app keeps only the apps of the last second, so an app that quit long ago
// leaves no entry behind over a long session.

#include "previews_fixture.h"

namespace strandle {
namespace {

TEST_F(PreviewsTest, PreparingNearThePointerDropsEntriesPastTheInterval) {
  boot(desk(72));
  const base::Rect mail = tile("1:1:com.apple.mail");
  previews().prepared[99999] = base::Date::now();  // an app that has gone since
  advance(0.5);
  mac().movePointer({mail.midX(), mail.maxY() + 30});
  advance(0.05);
  EXPECT_TRUE(previews().prepared.count(99999));  // still within its second
  advance(1.0);
  mac().movePointer({mail.midX() + 5, mail.maxY() + 30});
  advance(0.05);
  EXPECT_FALSE(previews().prepared.count(99999));
  EXPECT_FALSE(previews().prepared.empty());
}

}  // namespace
}  // namespace strandle
