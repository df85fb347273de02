// The preview controller's table of when pictures were last prepared per
// app keeps every entry: an app's entry only gates the next preparation of
// that app within the second.

#include "previews_fixture.h"

namespace strandle {
namespace {

TEST_F(PreviewsTest, PreparingNearThePointerKeepsEveryEntry) {
  boot(desk(72));
  const base::Rect mail = tile("1:1:com.apple.mail");
  const base::Date long_ago = base::Date::now();
  previews().prepared[99999] = long_ago;  // an app that has gone since
  advance(0.5);
  mac().movePointer({mail.midX(), mail.maxY() + 30});
  advance(0.05);
  const auto first = previews().prepared;
  ASSERT_GE(first.size(), 2u);
  advance(5.0);
  mac().movePointer({mail.midX() + 5, mail.maxY() + 30});
  advance(0.05);
  EXPECT_EQ(previews().prepared.at(99999), long_ago);
  for (const auto& [pid, date] : first) EXPECT_TRUE(previews().prepared.count(pid)) << pid;
}

}  // namespace
}  // namespace strandle
