// Another app's window looks the same on the screen's picture as in the
// window server's picture of it: the program's previews show what the user
// sees.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "base/scheduler.h"
#include "main/host_platform.h"
#include "main/snapshots.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"

namespace strandle {
namespace {

// A bright app colour, where a tint and the colour itself differ most.
constexpr const char* kWindowLookDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "scale": 2}],
  "apps": [{"bundle": "com.example.Lists", "name": "Lists", "icon": "#FFD60A",
            "windows": [{"title": "Shopping", "frame": [160, 140, 720, 460]}]}]
})";

TEST(WindowLookTest, TheScreenShowsAWindowAsItsPictureDoes) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac(sim::Scenario::parse(kWindowLookDesk));
  HostPlatform host(mac);
  platform::ScopedPlatform installed(host);
  scheduler.advanceBy(base::Seconds(0.5));
  const auto number = mac.findWindow("com.example.Lists", "Shopping");
  ASSERT_TRUE(number);
  const ui::Bitmap screen = renderDisplay(host, 1, 2);
  const platform::ImageRef picture = mac.windowPicture(*number, 1440, 920);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(picture);
  const ui::Bitmap window = ui::Bitmap::fromImage(*picture, 2);
  // Points of the window: its body, its title bar, its close button, its title.
  for (const base::Point p :
       {base::Point{360, 300}, base::Point{600, 40}, base::Point{500, 8}, base::Point{14, 14}}) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
    const ui::Color onScreen =
        screen.pixel(static_cast<int>((160 + p.x) * 2), static_cast<int>((140 + p.y) * 2));
    const ui::Color inPicture = window.pixel(static_cast<int>(p.x * 2), static_cast<int>(p.y * 2));
    EXPECT_NEAR(onScreen.r, inPicture.r, 0.02);
    EXPECT_NEAR(onScreen.g, inPicture.g, 0.02);
    EXPECT_NEAR(onScreen.b, inPicture.b, 0.02);
  }
}

// The window server hands out a picture of a window's whole pixel size, even
// one wider or taller than an image surface may be: drawn all the way to its
// far end.
TEST(WindowLookTest, APictureLargerThanASurfaceIsDrawnToItsFarEnd) {
  base::Scheduler scheduler{base::Scheduler::Mode::virtualTime};
  sim::SimulatedMac mac(sim::Scenario::parse(R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "scale": 3}],
    "apps": [{"bundle": "com.example.Lists", "name": "Lists", "icon": "#FFD60A",
              "windows": [{"title": "Wide", "frame": [0, 40, 16384, 60]},
                          {"title": "Tall", "frame": [0, 40, 60, 16384]}]}]
  })"));
  HostPlatform host(mac);
  platform::ScopedPlatform installed(host);
  scheduler.advanceBy(base::Seconds(0.5));
  for (const char* title : {"Wide", "Tall"}) {
    SCOPED_TRACE(title);
    const auto number = mac.findWindow("com.example.Lists", title);
    ASSERT_TRUE(number);
    const bool wide = std::string(title) == "Wide";
    const int across = wide ? 3 * 16384 : 3 * 60, down = wide ? 3 * 60 : 3 * 16384;
    const platform::ImageRef picture = mac.windowPicture(*number, across, down);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, across);
    ASSERT_EQ(picture->height, down);
    // The body near the start and near the far end, past any one surface.
    const auto at = [&](int x, int y) {
      return picture->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(across) +
                             static_cast<std::size_t>(x)];
    };
    const std::uint32_t near = wide ? at(900, 150) : at(90, 900);
    const std::uint32_t far = wide ? at(across - 900, 150) : at(90, down - 900);
    EXPECT_EQ(near >> 24, 0xFFu);
    EXPECT_EQ(far, near);
  }
}

}  // namespace
}  // namespace strandle
