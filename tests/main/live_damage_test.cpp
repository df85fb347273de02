/*
 * Checks which part of each display must be drawn again after a change, and that painting that
 * part alone gives the same picture as a full drawing. The program runs on a simulated Mac in
 * virtual time; a look compares what the displays show with what the look before it found, and
 * returns an area for each display to be drawn. Most tests therefore take one look and drop it
 * before they change anything, as a first look reports every display whole. The last test needs no
 * simulation: it hands pairs of made-up looks straight to the comparison.
 */
#include "main/live_damage.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>

#include "app/app_delegate.h"
#include "app/morvane_app.h"
#include "base/scheduler.h"
#include "main/host_platform.h"
#include "main/snapshots.h"
#include "platform/platform.h"
#include "sim/mac.h"
#include "sim/scenario.h"
#include "ui/layer.h"
#include "ui/native_view.h"
#include "ui/window.h"

namespace strandle {
namespace {

// One display, one app with one window, nothing on the timeline.
constexpr const char* kQuietDesk = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "refresh": 120}],
  "apps": [{"bundle": "com.apple.finder", "name": "Finder", "icon": "#3D9BE9",
            "windows": [{"title": "Downloads", "frame": [160, 140, 720, 460]}]}]
})";

// The second display starts at x 1512, where the first ends, so a global place and a place on the
// display differ there.
constexpr const char* kTwoDisplays = R"({
  "displays": [{"id": 1, "frame": [0, 0, 1512, 982]},
               {"id": 2, "frame": [1512, 0, 1920, 1080], "scale": 1}],
  "apps": [{"bundle": "com.apple.finder", "name": "Finder", "icon": "#3D9BE9",
            "windows": [{"title": "Downloads", "frame": [160, 140, 720, 460]}]}]
})";

// The program on a simulated Mac as the runner starts it, virtual time.
class LiveDamageTest : public testing::Test {
 protected:
  // The order matters: the host refers to the Mac, the installed platform to the host, and the
  // program launches on the platform installed by then. The two seconds let the work of the launch
  // settle, so that it does not show up as damage in a test.
  void boot(const std::string& scenario) {
    mac_ = std::make_unique<sim::SimulatedMac>(sim::Scenario::parse(scenario));
    host_ = std::make_unique<HostPlatform>(*mac_);
    installed_.emplace(*host_);
    app_ = std::make_unique<MorvaneApp>();
    app_->delegate().applicationDidFinishLaunching();
    advance(2.0);
  }
  // Takes things down in the reverse of the order in boot, so that nothing outlives what it refers
  // to.
  void TearDown() override {
    app_.reset();
    installed_.reset();
    host_.reset();
    mac_.reset();
  }
  void advance(double seconds) { scheduler_.advanceBy(base::Seconds(seconds)); }
  // Each look is also the starting point of the next one, so damage is reported once and a dropped
  // result is not seen again.
  std::vector<LiveDamage::Damage> look() { return damage_.collect(*host_, ui::currentMediaTime()); }
  // The first visible window of the kind "bar", or null if there is none. The cast passes over
  // windows that are not the program's own.
  const ui::Window* bar() const {
    for (const auto& w : host_->visibleWindows())
      if (auto* window = dynamic_cast<const ui::Window*>(w.window);
          window && window->kind() == "bar")
        return window;
    return nullptr;
  }

  // Declared first, so the clock exists before anything that is booted on it and is destroyed
  // last.
  base::Scheduler scheduler_{base::Scheduler::Mode::virtualTime};
  std::unique_ptr<sim::SimulatedMac> mac_;
  std::unique_ptr<HostPlatform> host_;
  std::optional<platform::ScopedPlatform> installed_;
  std::unique_ptr<MorvaneApp> app_;
  LiveDamage damage_;
};

TEST_F(LiveDamageTest, FirstLookDrawsEveryDisplayWhole) {
  boot(kTwoDisplays);
  const auto first = look();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].area, (base::Rect{0, 0, 1512, 982}));
  // Areas count from the display's own corner: x is 0 here, not 1512.
  EXPECT_EQ(first[1].area, (base::Rect{0, 0, 1920, 1080}));
}

TEST_F(LiveDamageTest, QuietDeskNeedsNoDrawingWhileItsTimersRun) {
  boot(kQuietDesk);
  look();
  // The Space poll, the window tick and the diagnostics run all along.
  const std::uint64_t work = scheduler_.workRun();
  // 200 steps of 0.05 s make 10 s of idle time. The work count checked afterwards proves that
  // timers did run, so the empty looks are not due to a stopped clock.
  for (int i = 0; i < 200; ++i) {
    advance(0.05);
    EXPECT_TRUE(look().empty()) << "at step " << i;
    EXPECT_FALSE(damage_.animating());
  }
  EXPECT_GT(scheduler_.workRun(), work);
}

TEST_F(LiveDamageTest, MovedWindowDamagesItsOldAndNewPlaceOnItsDisplayOnly) {
  boot(kTwoDisplays);
  look();
  const auto number = mac_->findWindow("com.apple.finder", "Downloads");
  ASSERT_TRUE(number);
  mac_->moveWindow(*number, base::Rect{300, 200, 720, 460}, std::nullopt);
  advance(0.1);
  const auto changes = look();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].display, 1u);
  const base::Rect area = changes[0].area;
  // Window frames are y down from the top left already; both places, shadows included.
  EXPECT_TRUE(area.contains(base::Rect{160, 140, 720, 460}.unionWith({300, 200, 720, 460})));
  // The two places together span 860 by 520, about 447,000 square points. The limit is about
  // 891,000, which leaves room for shadows but fails a redraw of the whole display.
  EXPECT_LT(area.width() * area.height(), 1512.0 * 982 * 0.6);
}

TEST_F(LiveDamageTest, LayerAnimationKeepsLookingUntilItEnds) {
  boot(kQuietDesk);
  const ui::Window* window = bar();
  ASSERT_NE(window, nullptr);
  look();
  auto layer = window->contentView()->layer();
  layer->add(ui::BasicAnimation("opacity", 0.2, 1.0, 0.3), "fade");
  advance(0.01);
  const auto during = look();
  EXPECT_TRUE(damage_.animating());
  ASSERT_EQ(during.size(), 1u);
  const base::Rect frame = window->frame();
  // The fade may damage the bar and a margin around it, not the full width of a wider display.
  EXPECT_LT(during[0].area.width(), frame.width() + 200);
  advance(0.1);
  EXPECT_EQ(look().size(), 1u);  // drawn half way
  // 0.36 s in, past the 0.3 s of the fade. One more look is needed to draw the final value, and
  // after it nothing is animating.
  advance(0.25);
  look();  // the last frame, at the model value
  EXPECT_FALSE(damage_.animating());
  advance(0.05);
  EXPECT_TRUE(look().empty());
}

TEST_F(LiveDamageTest, DamagedPartPaintedOverTheLastPictureEqualsAWholeDrawing) {
  boot(kQuietDesk);
  const auto& display = mac_->displays().front();
  // Half size: 1512 by 982 points become 756 by 491 pixels.
  const double scale = 0.5;
  const int w = 756, h = 491;
  cairo_surface_t* kept = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  const base::Rect bounds{0, 0, double(w), double(h)};
  // Builds the scene anew on each call, so a drawing after the move shows the window in its new
  // place. The area is in the display's points; what comes back is the part painted, in pixels.
  auto paint = [&](cairo_surface_t* into, const base::Rect& area) {
    cairo_t* cr = cairo_create(into);
    const auto scene = sceneOfDisplay(*host_, display.id, scale);
    const auto painted = paintDamage(cr, *host_, display, *scene, {0, 0}, area, bounds);
    cairo_destroy(cr);
    cairo_surface_flush(into);
    return painted;
  };
  look();
  paint(kept, {0, 0, 1512, 982});
  const auto number = mac_->findWindow("com.apple.finder", "Downloads");
  ASSERT_TRUE(number);
  mac_->moveWindow(*number, base::Rect{420, 260, 720, 460}, std::nullopt);
  advance(0.1);
  const auto changes = look();
  ASSERT_EQ(changes.size(), 1u);
  // Goes over the old picture, so a damage area that is too small would leave remains of the
  // window at its former place.
  const auto painted = paint(kept, changes[0].area);
  ASSERT_TRUE(painted);
  EXPECT_LT(painted->width() * painted->height(), double(w) * h);

  cairo_surface_t* whole = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  paint(whole, {0, 0, 1512, 982});
  const int stride = cairo_image_surface_get_stride(kept);
  const unsigned char* a = cairo_image_surface_get_data(kept);
  const unsigned char* b = cairo_image_surface_get_data(whole);
  int differing = 0;
  // Compares every byte of both pictures and lets a channel differ by up to 2, to allow for
  // rounding at the edge of the painted part.
  for (int i = 0; i < stride * h; ++i) differing += std::abs(int(a[i]) - int(b[i])) > 2;
  EXPECT_EQ(differing, 0);
  cairo_surface_destroy(kept);
  cairo_surface_destroy(whole);
}

TEST_F(LiveDamageTest, DisplayIsDrawnAtMostOnceARefresh) {
  boot(R"({
    "displays": [{"id": 1, "frame": [0, 0, 1512, 982], "refresh": 120},
                 {"id": 2, "frame": [1512, 0, 1920, 1080], "scale": 1, "refresh": 60}],
    "apps": [{"bundle": "com.apple.finder", "name": "Finder", "icon": "#3D9BE9",
              "windows": [{"title": "Downloads", "frame": [160, 140, 720, 460]}]}]
  })");
  look();
  const auto number = mac_->findWindow("com.apple.finder", "Downloads");
  ASSERT_TRUE(number);
  // From the fast display to the slow one, a 120 Hz frame after both were drawn.
  mac_->moveWindow(*number, base::Rect{1700, 140, 720, 460}, std::nullopt);
  // One frame at 120 Hz is half a frame at 60 Hz: the fast display is due and the slow one is not,
  // so its damage is held back and not lost.
  advance(1.0 / 120);
  const auto fast = look();
  ASSERT_EQ(fast.size(), 1u);
  EXPECT_EQ(fast[0].display, 1u);
  EXPECT_TRUE(damage_.holdsBack());
  advance(1.0 / 120);
  const auto slow = look();
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_EQ(slow[0].display, 2u);
  // On the second display the window stands at 1700 - 1512 = 188.
  EXPECT_TRUE(slow[0].area.contains(base::Rect{1700 - 1512, 140, 720, 460}));
  EXPECT_FALSE(damage_.holdsBack());
}

// Looks made by hand: the rules that decide what is drawn again.
TEST(DamageBetween, Cases) {
  using Part = DisplayLook::Part;
  const base::Size size{1000, 800};
  const base::Rect whole{0, 0, 1000, 800};
  // Each part has an identity, an area and a value for its look. The same identity with another
  // look or area counts as changed.
  const Part a{1, {10, 10, 100, 100}, 7}, b{2, {300, 300, 50, 50}, 8}, c{3, {600, 0, 20, 20}, 9};
  // The ground stands for the wallpaper: 5 unless a case gives another.
  auto make = [](std::vector<Part> parts, std::uint64_t ground = 5) {
    DisplayLook look;
    look.ground = ground;
    look.parts = std::move(parts);
    return look;
  };
  struct Case {
    const char* what;
    DisplayLook before, after;
    std::optional<base::Rect> damage;
  };
  Part aChanged = a;
  aChanged.look = 70;
  Part bMoved = b;
  bMoved.area = {320, 300, 50, 50};
  // A bar whose glass shows what lies behind it, over the lower part of a.
  Part bar{5, {0, 80, 1000, 90}, 11};
  bar.seesThrough = true;
  Part opaqueBar = bar;
  opaqueBar.seesThrough = false;
  // Whole means the comparison cannot narrow the damage down: another ground, another order, or
  // one identity twice, even with nothing changed. A part that comes or goes leaves the order of
  // the others as it was and damages its own area alone. Under glass the bar's area is added: a
  // from y 10 and the bar to y 170 give {0, 10, 1000, 160}.
  const Case cases[] = {
      {"the same", make({a, b}), make({a, b}), std::nullopt},
      {"new wallpaper", make({a, b}), make({a, b}, 6), whole},
      {"one changed", make({a, b}), make({aChanged, b}), a.area},
      {"one moved", make({a, b}), make({a, bMoved}), b.area.unionWith(bMoved.area)},
      {"one came", make({a, b}), make({a, c, b}), c.area},
      {"one went", make({a, b, c}), make({a, c}), b.area},
      {"reordered", make({a, b}), make({b, a}), whole},
      {"twins", make({a, a}), make({a, a}), whole},
      {"outside the display", make({a}), make({a, Part{4, {2000, 0, 10, 10}, 1}}), std::nullopt},
      {"changed under glass", make({a, bar}), make({aChanged, bar}), a.area.unionWith(bar.area)},
      {"changed under an opaque bar", make({a, opaqueBar}), make({aChanged, opaqueBar}), a.area},
      {"changed beside glass", make({b, bar}), make({bMoved, bar}), b.area.unionWith(bMoved.area)},
  };
  for (const auto& c : cases) EXPECT_EQ(damageBetween(c.before, c.after, size), c.damage) << c.what;
}

}  // namespace
}  // namespace strandle
